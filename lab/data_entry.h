// The land-use data entry: the two zones' areas typed into two fields on the region's map.
// Run by main_dispatch for main menu item 1.
#ifndef KELVO_LAB_DATA_ENTRY_H
#define KELVO_LAB_DATA_ENTRY_H

#include <stdint.h>

#include "lab/lab.h"
#include "menu/amenu.h"

enum {
    entry_fields = lab_entry_fields,
    entry_text_size = lab_entry_text_size,   // bytes of a field text
    entry_edit_size = 7,    // bytes the line editor works in: at most 6 characters
    entry_width = 55,       // pixels of a field right of its x (7 characters of 8, less one)
    entry_blink_ms = 300    // the current field's outline toggles this often
};

// Lets the student set lab.area_upper and lab.area_lower (through the field texts
// lab.entry_texts) and keeps the ending key in lab.entry_last_key.
void data_entry(void);
// Runs the entry's key loop over menu: the current field blinks, Tab moves to the other one,
// every key goes to entry_link. Result: the key that ended the entry.
int16_t entry_loop(amenu* menu);
// The entry menu's link: a digit edits the field, Enter, C, M, c or m store both fields in the
// session's areas and answer 125, F1 shows the help and redraws; everything else answers 1.
int16_t entry_link(int16_t field, int16_t key);

// Reads an area from a field text: a decimal number with blanks round it and nothing else.
// Result 1 with *value set; 0 (and *value unchanged) for anything else, "nan" and "inf"
// included.
int16_t entry_parse(const char* text, float* value);

#endif
