// The mouse driver's inner side: what the window and the key script feed it, and what the
// window presenter needs to draw the pointer. Used only inside platform/.
#ifndef KELVO_PLATFORM_MOUSE_CORE_H
#define KELVO_PLATFORM_MOUSE_CORE_H

#include <stdint.h>

// The mouse answers function 00h as present (1) or absent (0).
void mouse_set_present(int present);

// The window's pointer moved to screen pixel (x, y) / button 0 (left) or 1 (right) changed.
// mouse_feed_move gives 1 when (x, y) lies outside the limits and the pointer was held at
// their edge, else 0.
int mouse_feed_move(int x, int y);
void mouse_feed_button(int button, int down);

// Starts a scripted mouse action: button (0 left, 1 right) pressed at (x1, y1) at once; the
// move to (x2, y2) and the release follow as later steps.
void mouse_script_start(int button, int x1, int y1, int x2, int y2);

// Applies the next step of a scripted action. Result 1 when there was one.
int mouse_script_step(void);

// The pointer for drawing: 1 when shown, with its hot-spot position, hot spot and masks
// (16 words screen mask, 16 words pointer mask, bit 15 leftmost).
int mouse_pointer(int* x, int* y, int* hot_x, int* hot_y, const uint16_t** masks);

// Draws the pointer into a composed 640 x 350 screen of palette indexes (screen mask AND,
// pointer mask XOR with colour 15), as the driver shows it. Result 1 when it is shown, with the
// top-left corner of its 16 x 16 cell in *left, *top (either may be null); 0 when hidden.
int mouse_pointer_draw(uint8_t* screen, int* left, int* top);

// Back to the state at start-up (absent, no counts, nothing pending).
void mouse_reset_all(void);

// The driver's whole state (presence, position, limits, sprite, counts, pending steps), kept
// while another program of the system runs in this process.
struct mouse_kept;
// Copies the driver's state into a new record. Result: the record, null without memory.
mouse_kept* mouse_keep(void);
// Puts the driver back to the kept state and frees the record (null: nothing happens).
void mouse_put_back(mouse_kept* kept);

#endif
