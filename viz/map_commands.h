// Commands on the large map that change what it shows: the trade-off line through the marker,
// the turning of the axes, the matrix of maps over the large map and the next layout of 1, 3 or
// 9 maps. Called by the main loop.
#ifndef KELVO_VIZ_MAP_COMMANDS_H
#define KELVO_VIZ_MAP_COMMANDS_H

#include <stdint.h>

#include "viz/session.h"

// F6: draws the trade-off line through the marker; again, erases the line that was drawn.
void trade_off_line(void);

// F2: x, y and the slice criterion turn one place (x and y change places with two criteria);
// the maps are prepared anew.
void rotate_axes(void);

// The maps of the current layout over the large map's place, until a key or a click.
void show_matrix(void);

// F8: the next layout the set allows, shown as the matrix. Result 1 when it changed, else 0
// (a beep when there is no other layout).
int next_layout(void);

#endif
