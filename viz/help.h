// The help page of gorix4m: the help file of the interface language shown over the large map
// until a key or a click. Called by the main loop's help command.
#ifndef KELVO_VIZ_HELP_H
#define KELVO_VIZ_HELP_H

#include <stdint.h>
#include <stdio.h>

enum {
    help_text_indent = 25,   // text starts this far right of the help window's left edge
    help_first_row = 10,     // offset of the first row below the window's top
    help_row_ru = 10,        // row spacing of the Russian page (8 x 8 font)
    help_row_en = 14,        // and of the English page (8 x 14 font)
    help_cut = 81,           // longest row the file's lines are read in
    help_rows_max = 31       // rows a page may have at all
};

// The help window: the large map's rectangle less 2 pixels on each side.
struct help_window {
    int16_t x0, y0, x1, y1;
};

// The rows of one help page.
struct help_page {
    int16_t count;                          // rows
    char rows[help_rows_max][help_cut + 1]; // each at most `width` characters
};

// Reads the rows of a help file for a window: lines cut at their line break (LF or CR LF),
// longer ones split at the width that fits the window, as many rows as fit its height with
// the given font height and spacing. Result: the row count.
int16_t help_read(FILE* f, const help_window* w, int16_t font_h, int16_t spacing, help_page* page);

// The help command: the page of the current language over the map, a wait for a key or a
// click, then the map again. A missing file shows nothing.
void show_help(void);

#endif
