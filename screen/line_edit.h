// The one-line editor: edits a short text in place on the graphics screen, in a field with a
// horizontally scrolling view, a blinking cursor, insert and overwrite mode and the switch
// between the Latin and the Cyrillic layout. Called by the lab's data entry.
#ifndef KELVO_SCREEN_LINE_EDIT_H
#define KELVO_SCREEN_LINE_EDIT_H

#include <stdint.h>

// Which keys end the editing besides Enter.
enum {
    edit_end_enter = 0,      // Enter only
    edit_end_esc = 1,        // Enter or Esc
    edit_end_up_down = 2     // Enter, Esc, Up or Down
};

enum {
    edit_refuse_frequency = 468, edit_refuse_duration = 20,   // the refusal tone
    blink_cursor_height = 2,     // cursor height with blink_cursor (others get the font height)
    blink_ticks = 4              // timer ticks the cursor stays on, and off
};

// Shows a cursor over the character cell (x .. x+width-1, y_bottom-height+1 .. y_bottom) until a
// key arrives. Result: the key's code.
typedef int16_t (*edit_cursor)(int16_t x, int16_t y_bottom, int16_t width, int16_t height,
                               int16_t colour);

// The library's cursor: a filled rectangle drawn by XOR, on and off every 4 timer ticks; it is
// off again when the key is returned. Result: the key's code.
int16_t blink_cursor(int16_t x, int16_t y_bottom, int16_t width, int16_t height, int16_t colour);

// Edits text[0 .. size-1] (the characters before the first zero byte; the bytes behind it become
// blanks) in the field x_left .. x_right at y_top, with the cursor first at cursor_index,
// drawn in font with text_colour on background_colour and a cursor of cursor_colour.
// Result: the key that ended the editing (edit_end_*), or 0 when nothing can be edited (no
// buffer, size below 2, or a field narrower than one character).
int16_t line_edit(char* text, int16_t size, int16_t x_left, int16_t y_top, int16_t x_right,
                  int16_t cursor_index, const void* font, edit_cursor cursor,
                  int16_t text_colour, int16_t background_colour, int16_t cursor_colour,
                  int16_t end_mode);

#endif
