// The marker on the large map: its sprite, its limits in picture 9's plot area, its place from
// criterion values and back, and its moves by keys and by the mouse, always onto the frontier
// of the current slice. Called by the main loop and the commands on the large map.
#ifndef KELVO_VIZ_MARKER_H
#define KELVO_VIZ_MARKER_H

#include <stdint.h>

#include "viz/session.h"

enum {
    marker_step = 1, marker_fast_step = 5   // pixels of a key move, of a fast repeated one
};

// Makes the marker's cross the graphics cursor's shape.
void marker_sprite_select(void);

// Takes the marker's limits and the plot area from picture 9 (viz.marker).
void marker_limits(void);

// The marker's screen position.
int16_t marker_screen_x(void);
int16_t marker_screen_y(void);

// Puts the marker at the pixel of the values (vx, vy) of the large map.
void values_to_marker(float vx, float vy);

// Puts the marker at the current point's x and y values.
void place_marker(void);

// Shows the marker's sprite at its place.
void show_sprite(void);

// The marker at screen pixel (sx, sy) moves onto the frontier; the point and the panel follow.
void marker_to_pixel(int16_t sx, int16_t sy);

// One arrow key's move (key_left ... key_down), 5 pixels when fast and well inside the limits;
// a move past a limit beeps instead.
void move_marker(int16_t key, int fast);

#endif
