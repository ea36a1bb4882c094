// gorix4m's main loop: the screen of the large map with its buttons, point panel, status line
// and colour legend, and the command loop that moves the marker along the frontier of the
// current slice, changes slices and axes, shows the help and the maps of the matrix, and
// fixes the goal. Called by gorix4m's start-up; the tests call its pieces.
#ifndef KELVO_VIZ_MAIN_LOOP_H
#define KELVO_VIZ_MAIN_LOOP_H

#include <stdint.h>

// A screen rectangle, corners inclusive.
struct screen_rect {
    int16_t x0, y0, x1, y1;
};

enum {
    pointer_x_max = 631, pointer_y_max = 343,   // the pointer's limits outside drags and questions
    buttons_count = 6,
    fast_repeat_ticks = 4,      // a key repeated within fewer timer ticks moves 5 pixels
    marker_step = 1, marker_fast_step = 5,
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

// The buttons' rectangles (button 1 help ... 6 marker moving) and the column they stand in.
extern const screen_rect button_rects[buttons_count];
extern const screen_rect button_column;

// State of the main loop.
extern int16_t current_slice;             // 1-based slice of the marker, 0 none
extern int16_t slice_total;               // slices of the large map
extern int16_t slice_counts[11];          // vertex count of each slice (0 empty), by slice

// 1 when x0 <= x <= x1 and y0 <= y <= y1.
int16_t point_in_rect(int16_t x, int16_t y, const screen_rect* r);

// Replaces the criterion values (x, y) by the nearest point of the current slice's frontier
// (the frontier left by slice_frontier). An empty frontier leaves them. Result 0.
int16_t snap_to_frontier(float* x, float* y);

// After a click that closed a page (help, the matrix): waits until the buttons are released,
// so that the click does not go on to drag the marker.
void wait_buttons_released(void);

// The six buttons in the current language.
void draw_button_bar(void);

// The whole main loop for set record 0. Result 0, or viewer_no_pictures ("MEM-34!!!").
int16_t run_viewer(void);

// Draws the screen and runs the command loop until it returns anything but loop_redraw.
int16_t map_loop(void);

// The command loop. Result: loop_redraw, loop_end or loop_no_picture.
int16_t interact(void);

#endif
