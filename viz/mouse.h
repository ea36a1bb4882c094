// The visualizer's mouse: thin wrappers over the mouse driver (interrupt 33h) that do nothing
// while no driver answered or after mouse_off, and the waits for a click or a key. Called by the
// main loop, the goal fixing, the help and the matrix.
#ifndef KELVO_VIZ_MOUSE_H
#define KELVO_VIZ_MOUSE_H

#include <stdint.h>

#include "viz/session.h"


// Resets the driver and, when it answers, sets the ratio, the double-speed threshold and the
// arrow pointer. Result 1 when a mouse is present, else 0.
int16_t mouse_init(void);
// Shows / hides the pointer.
void mouse_show(void);
void mouse_hide(void);
// The buttons (bit 0 left, bit 1 right) and the pointer position.
void mouse_position(int16_t* buttons, int16_t* x, int16_t* y);
// Moves the pointer.
void mouse_move_to(int16_t x, int16_t y);
// Presses of *button (0 left, 1 right) since the last call; *button then holds the current
// button state, *x, *y the last press position. Without a mouse: 0, arguments unchanged.
int16_t mouse_presses(int16_t* button, int16_t* x, int16_t* y);
// Where the pointer itself was at the last press of button (0 left, 1 right), before the
// limits held it at their edge. Result 1 with *x, *y; 0 without a mouse or such a press.
int16_t mouse_press_own(int16_t button, int16_t* x, int16_t* y);
// Limits the pointer to the rectangle.
void mouse_limits(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max);
// Mickeys per 8 pixels horizontally and vertically.
void mouse_set_ratio(int16_t horizontal, int16_t vertical);
// Hides the pointer and ends every mouse operation until the next mouse_init.
void mouse_off(void);

// Waits for a click or a key: 0 for a left or right press (*button the button state of that
// query, *x, *y the press position), else the key code.
int16_t wait_click_or_key(int16_t* button, int16_t* x, int16_t* y);

// After a click that closed a page (help, the matrix): waits until the buttons are released,
// so that the click does not go on to drag the marker.
void wait_buttons_released(void);

#endif
