// The status line of the visualizer's screen (the wait and key messages, the frontier message
// with the current slice's colour) and the slice mark above the colour legend, in the language
// of ui_russian. Called by the main loop, the goal question and chstool map.
#ifndef KELVO_VIZ_MAP_STATUS_H
#define KELVO_VIZ_MAP_STATUS_H

#include <stdint.h>

#include "viz/session.h"


// Modes of status_line.
enum { status_clear = 0, status_wait = 1, status_press_key = 3 };

enum {
    status_x0 = 127, status_y0 = 2, status_x1 = 637, status_y1 = 16,  // the grey line
    mark_row = 331,              // the slice mark's row, above the legend
    mark_char = 31               // a down-pointing triangle in the screen fonts
};

// Mode 1 "Please, wait", mode 3 "To continue press any key" on the grey line; any other mode
// clears the line's strip (125, 0)-(639, 18) to black.
void status_line(int16_t mode);

// The frontier message: the grey line, its text and a square in colour (the current slice's
// colour, low 4 bits); in Russian also the slice criterion's name and the current point's
// shown value of it (set record 0, with three criteria or more).
void frontier_message(int16_t colour);

// Clears the slice mark's row and, for slice > 0, marks the 1-based legend cell slice.
void draw_slice_mark(int16_t slice);

#endif
