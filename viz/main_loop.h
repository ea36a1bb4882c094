// gorix4m's main loop: the screen of the large map with its buttons, point panel, status line
// and colour legend, and the command loop that reads keys and clicks and runs the commands
// (marker moves, slices, axes, help, the matrix, layouts, the goal). Called by gorix_main; the
// tests call its pieces.
#ifndef KELVO_VIZ_MAIN_LOOP_H
#define KELVO_VIZ_MAIN_LOOP_H

#include <stdint.h>

#include "viz/session.h"

enum {
    fast_repeat_ticks = 4,      // a key repeated within fewer timer ticks moves 5 pixels
    mouse_ratio_max = 256,
    cmd_apply_slice = 126       // "~": the legend's command
};

// Results of interact and map_loop.
enum : int16_t {
    loop_redraw = -60,          // axes or layout changed: draw everything anew
    loop_end = 0,               // the run ends (goal fixed under /x, Esc, no slices)
    loop_no_picture = -1,       // the large map does not exist
    viewer_no_pictures = -8     // run_viewer: the pictures cannot be created
};

// The whole main loop for set record 0. Result 0, or viewer_no_pictures ("MEM-34!!!").
int16_t run_viewer(void);

// Draws the screen and runs the command loop until it returns anything but loop_redraw.
int16_t map_loop(void);

// The command loop. Result: loop_redraw, loop_end or loop_no_picture.
int16_t interact(void);

#endif
