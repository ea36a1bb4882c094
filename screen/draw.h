// Drawing helpers on top of the graphics kernel: boxes, frames, texts at a position and the
// press-any-key message. Called by the menus, the lab's screens, the line editor and the
// visualizer. Each helper sets what it needs and leaves the colours it set in force.
#ifndef KELVO_SCREEN_DRAW_H
#define KELVO_SCREEN_DRAW_H

#include <stdint.h>

// Longest text text_part_at draws (its static buffer holds this plus the terminator).
enum { text_part_max = 147 };

// Filled box (x1, y1)-(x2, y2) in colour.
void fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// Outline two pixels outside the box; a second one four pixels outside when twice is 1.
void frame_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t twice, int16_t colour);
// Text with the top-left corner of its first cell at (x, y).
void text_at(int16_t x, int16_t y, const char* text);
// One character at (x, y).
void char_at(int16_t x, int16_t y, char ch);
// text_at, except that a null or empty text draws nothing.
void text_at_nonempty(int16_t x, int16_t y, const char* text);
// Characters start .. start+len-1 of text (fewer at its end) at (x, y); nothing for a null or
// empty text, start < 0, start past the end or len < 1. At most text_part_max are drawn.
void text_part_at(int16_t x, int16_t y, const char* text, int16_t start, int16_t len);
// The largest length among strings[0 .. n-1] (null strings count 0); 0 when n <= 0.
int16_t longest_text(const char* const* strings, int16_t n);
// Writes message and "  Press any key ..." to standard output and waits for a key.
// Result: the key's code (key_read).
int16_t press_any_key(const char* message);

#endif
