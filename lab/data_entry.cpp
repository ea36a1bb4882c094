// The land-use data entry: the region's map with the two area fields of an entry menu, driven
// by its own key loop; a digit opens the line editor on the field. Run by main_dispatch for
// main menu item 1.
#include "lab/data_entry.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lab/info_section.h"
#include "lab/lab.h"
#include "lab/lang.h"
#include "lab/picture.h"
#include "platform/bios.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/line_edit.h"
#include "screen/video.h"
#include "base/cp866.h"

static const int16_t field_x[entry_fields] = {500, 170};
static const int16_t field_y[entry_fields] = {70, 240};
static amenu entry_menu;

static const char* entry_hint(void)
{
    return cp866(lang_text("Enter=Вычисления; Tab=Выбор окна; <Число>=Ввод; F1=Помощь"));
}

// Rounds to one decimal: 12.34 becomes " 12.3  ", seven characters. As the areas are read back
// from these texts, an ending key stores 12.3 even if the field was never edited.
static void format_field(int16_t field, float value)
{
    snprintf(lab.entry_texts[field], entry_text_size, " %-5.1f ", (double)value);
}

int16_t entry_parse(const char* text, float* value)
{
    const char* p = text;
    while (*p == ' ') p++;
    // Decimal numbers only: strtof alone would also take hexadecimal, "nan" and "inf".
    for (const char* q = p; *q && *q != ' '; q++)
        if (!strchr("0123456789+-.eE", *q)) return 0;
    char* end;
    float v = strtof(p, &end);
    if (end == p) return 0;
    while (*end == ' ') end++;
    // Rejects leftovers such as the 3 of "12 3", and overflow: "1e99" passes the character check
    // but strtof makes it infinite.
    if (*end || !isfinite(v)) return 0;
    *value = v;
    return 1;
}

// The labels left of the fields.
static void labels(void)
{
    select_font(lab.font);
    gr_setcolor(1);
    gr_setbkcolor(7);
    text_at(430, 70, cp866(lang_text("Площадь:")));
    text_at(100, 240, cp866(lang_text("Площадь:")));
}

// Edits the field that the digit key was typed in.
static void edit_field(int16_t field, char digit)
{
    char* text = lab.entry_texts[field];
    // The fallback if the typed text is not a number: the field's last shown value, or the
    // session's area should that text not parse. It relies on entry_parse leaving its target alone
    // on failure.
    float previous = field == 0 ? lab.area_upper : lab.area_lower;
    entry_parse(text, &previous);
    // Overwrites with blanks up to the terminator, so the text keeps its length and no old digit
    // stays behind the new one.
    for (char* p = text; *p; p++) *p = ' ';
    text[0] = digit;
    hint_bar(cp866(lang_text("Введите новое значение и нажмите ENTER")));
    line_edit(text, entry_edit_size, field_x[field], field_y[field],
              (int16_t)(field_x[field] + entry_width), 1, lab.font, blink_cursor, 12, 15, 10,
              edit_end_enter);
    float value = previous;
    entry_parse(text, &value);
    if (value < area_min) {
        value = area_min;
        beep(3000, 50);
    } else if (value > area_max) {
        value = area_max;
        beep(3000, 50);
    }
    format_field(field, value);
    hint_bar(entry_hint());
}

int16_t entry_link(int16_t field, int16_t key)
{
    if (key >= '0' && key <= '9') {
        edit_field(field, (char)key);
        return menu_answer_go_on;
    }
    switch (key) {
    case key_enter:
    case 'C':
    case 'M':
    case 'c':
    case 'm':
        // All five keys store alike; they differ only in the key that entry_loop returns.
        entry_parse(lab.entry_texts[0], &lab.area_upper);
        entry_parse(lab.entry_texts[1], &lab.area_lower);
        return menu_answer_end;
    case key_f1:
        info_link(info_help_item, key_enter);
        show_picture("zq1011", 0, 0);
        hint_bar(entry_hint());
        amenu_draw(&entry_menu);
        labels();
        return menu_answer_go_on;
    default:
        return menu_answer_go_on;
    }
}

// Waits entry_blink_ms of the program's time. Result 1 when a key is waiting.
static int key_within(int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (!no_key_waiting()) return 1;
        pc_delay(10);
    }
    // Catches a key that arrived during the last 10 ms step.
    return !no_key_waiting();
}

int16_t entry_loop(amenu* menu)
{
    int16_t field = 0, key = -1;
    for (;;) {
        // The first call passes key -1, which entry_link ignores. After Tab the callback already
        // gets the new field.
        if (menu->callback(field, key) == menu_answer_end) return key;
        amenu_draw_item(menu, field, 1);
        int16_t x = menu->xs[field], y = menu->ys[field];
        gr_setrop(rop_xor);
        gr_setcolor(12);
        while (!key_within(entry_blink_ms)) {
            gr_setrop(rop_xor);
            gr_setcolor(12);
            // Under XOR a second identical box erases the first, which makes the blink without
            // redrawing the field.
            gr_box(x, y, (int16_t)(x + 54), (int16_t)(y + 13), 0);
        }
        // Without this, later drawing would still be XORed onto the screen.
        gr_setrop(rop_replace);
        key = key_read();
        key_flush();
        if (key == '\t') {
            amenu_draw_item(menu, field, 0);
            field = (int16_t)(1 - field);
        }
    }
}

void data_entry(void)
{
    picture_mode();
    show_picture("zq1011", 0, 0);
    hint_bar(entry_hint());
    format_field(0, lab.area_upper);
    format_field(1, lab.area_lower);
    static const char* texts[entry_fields] = {lab.entry_texts[0], lab.entry_texts[1]};
    entry_menu = amenu{};
    if (!amenu_init(&entry_menu, field_x, field_y, entry_fields, 0, texts, lab.font, entry_link)) {
        // With no menu the entry ends as if M had been pressed, but the areas stay unchanged.
        lab.entry_last_key = 'M';
        return;
    }
    menu_colors(&entry_menu, 7, 0, 12, 15);
    menu_return_keys(&entry_menu, 1);
    amenu_draw(&entry_menu);
    labels();
    lab.entry_last_key = entry_loop(&entry_menu);
    gr_clear();
}
