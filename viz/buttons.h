// The button strip of the visualizer's screen: the six buttons' rectangles and their drawing in
// the current language, and the pointer's limits outside drags and questions. Called by the
// main loop and the goal question.
#ifndef KELVO_VIZ_BUTTONS_H
#define KELVO_VIZ_BUTTONS_H

#include <stdint.h>

#include "viz/session.h"

enum {
    pointer_x_max = 631, pointer_y_max = 343,   // the pointer's limits outside drags and questions
    buttons_count = 6
};

// The buttons' rectangles (button 1 help ... 6 marker moving) and the column they stand in.
extern const screen_rect button_rects[buttons_count];
extern const screen_rect button_column;

// 1 when x0 <= x <= x1 and y0 <= y <= y1.
int16_t point_in_rect(int16_t x, int16_t y, const screen_rect* r);

// The six buttons in the current language.
void draw_button_bar(void);

#endif
