// The lab's language: Russian, as it has always been, or English for classes that do not read
// Russian (KELVO_LANG=en; the launcher's --lang en sets it). Every text the lab shows is written
// in Russian in the code and passed through lang_text, which gives its English form from one
// table; the lab's data files have English forms under names of their own (lang_file).
// Called by every screen of the lab, the report and the protocol.
#ifndef KELVO_LAB_LANG_H
#define KELVO_LAB_LANG_H

#include <stdint.h>

// 1 when the lab runs in English; 0 (Russian) at start and unless lang_init finds KELVO_LANG=en.
extern int16_t lab_english;

// One text in both languages.
struct lang_pair {
    const char* ru;
    const char* en;
};

// Every text of the lab with its English form (UTF-8), lang_table_count of them.
extern const lang_pair lang_table[];
extern const int lang_table_count;

// Reads KELVO_LANG: "en" chooses English; anything else, or nothing, Russian.
void lang_init(void);

// The text to show for the Russian UTF-8 text ru: ru itself in Russian, its English form in
// English (ru itself when the table has none, so that a missing entry never loses a text).
// Formats keep their conversions in both forms.
const char* lang_text(const char* ru);

// The data file to use for the Russian lab's file name: in English the texts kelvo_r*.txt
// become kelvo_e*.txt, the input set inlabr9.chs inlabe9.chs, the description template
// outputr9.mc0 outpute9.mc0 and the description outputr9.mcd outpute9.mcd (English criterion
// names; the English input set names that description); other names, and every name in
// Russian, stay. The result is a static text or name itself.
const char* lang_file(const char* name);

#endif
