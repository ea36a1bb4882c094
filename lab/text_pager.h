// The text pager: a text file of the lab shown page by page in the window its header
// describes. Called by the start-up and closing of the lab, the information section and the
// data entry's help.
#ifndef KELVO_LAB_TEXT_PAGER_H
#define KELVO_LAB_TEXT_PAGER_H

#include <stdint.h>

enum {
    pager_line_size = 90,      // body lines are read with this limit: at most 89 characters
    pager_row_step = 16,       // pixels from one text row to the next
    pager_picture_name_max = 12,   // longest picture name an "@" line may give (8.3)
    pager_screen_right = 639,  // a header's window lies within the screen
    pager_screen_bottom = 349,
    pager_left = 125,          // result: the student left the text
    pager_missing = 1          // result: the file cannot be opened or its header is damaged
                               // (fewer than eight numbers, a window off the screen, a colour
                               // outside 0-15, a paging mode other than 0 and 1): nothing shown
};

// Shows the text file name. Result pager_left when the student left the text with Esc (or, in
// a single-page file, with any key), pager_missing when the file cannot be opened or is damaged.
int16_t text_pager(const char* name);

// Takes the picture of an "@" line (the text after the "@"): its name and the position of its
// top-left corner. Result 1, or 0 when the line does not give a name and two numbers, or the
// name is longer than pager_picture_name_max or is not a plain file name of the current
// directory (a path separator, "." or ".."). name must hold pager_picture_name_max + 1 bytes.
int16_t pager_picture_line(const char* line, char* name, int16_t* x, int16_t* y);

#endif
