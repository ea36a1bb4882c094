// Drawing of the decision maps: the pictures of the current layout with their frames, ticks,
// value labels and criterion names, the slice polygons in their colours and fill patterns, the
// colour legend of the slice criterion and the panel of the current point's values. Called by
// the main loop, the goal question and the help of gorix4m, and by chstool map.
#ifndef KELVO_VIZ_MAP_DRAW_H
#define KELVO_VIZ_MAP_DRAW_H

#include <stdint.h>

enum {
    map_pattern_count = 52,   // built-in 16 x 16 fill patterns
    tick_max = 12,            // ticks nice_ticks_begin may deliver (at most 10 by its rule)
    drawn_max = 12,           // slices of one slice object (the point slots of a slice list)
    legend_row = 339,         // the colour legend's row
    legend_x = 140,           // left of the legend's first cell
    legend_cell = 45,         // width of one legend cell with its gap
    panel_left = 2, panel_right = 121, panel_top = 218   // the point panel
};

// Modes of draw_maps.
enum { draw_matrix = 1,   // the map pictures 0 .. map_count-1 of the current layout
       draw_large = 2 };  // the large map, picture 9

// Flags of draw_picture.
enum { picture_frame = 1, picture_objects = 2 };

// Results of the drawers besides 0.
enum : int16_t {
    draw_no_picture = -1,     // draw_picture: no such picture; legend: missing picture
    draw_no_list = -1,        // draw_slices: the object's slice list is missing
    legend_no_list = -2,      // draw_colour_legend: missing slice list
    draw_not_loaded = -2,     // draw_slices: the object's set is not loaded
    draw_no_system = -4,      // draw_slices: the half-plane system cannot be built
    draw_no_memory = -6,      // draw_slices: no slice point buffer
    draw_cancelled = -10      // draw_slices: Alt+Q between two slices
};

// The drawing state other modules read.
// Slices drawn by the last slice object drawn, or its negative result.
extern int16_t slices_drawn;
// drawn_vertices[0 .. drawn_max-1]: the vertex count of each slice of the last slice drawing,
// indexed by drawing position (slice i at s-1-i when reverse_slices is set); 0 beyond.
extern int16_t drawn_vertices[drawn_max];
// tick_px[0 .. tick_px_count-1]: the pixel x of each x tick of the last axes drawing.
extern int16_t tick_px[tick_max];
extern int16_t tick_px_count;

// The pattern rows of built-in pattern index 0 .. 51, or null outside.
const uint16_t* map_pattern(int16_t index);
// The built-in pattern an id selects (0, 1, 2; 101 .. 116; 201 .. 216; 301 .. 316), or -1.
int16_t pattern_index(int16_t id);
// Sends the pattern of id to the kernel. Result 0, or -1 for any other id (nothing changes).
int16_t set_fill_pattern(int16_t id);

// Draws the maps: mode draw_matrix the pictures of the current layout, draw_large picture 9.
// Esc waiting between two pictures or a right-button press stops it; pictures drawn so far
// stay. Result 0.
int16_t draw_maps(int16_t mode);

// Draws picture p: its grey outline (flags & picture_frame) and its visible objects in order
// (flags & picture_objects). Result: the last object's result, 0 with no object drawn, or
// draw_no_picture.
int16_t draw_picture(int16_t p, int16_t flags);

// The object drawers of picture p, object k. Result 0 unless stated.
int16_t draw_background(int16_t p, int16_t k);
// Map axes of the matrix (frame lines past the corners, grid dots).
int16_t draw_map_axes(int16_t p, int16_t k);
// The large map's axes (full names with units).
int16_t draw_large_map_axes(int16_t p, int16_t k);
// Slice polygons: 0, or draw_no_list ... draw_cancelled. Sets slices_drawn and drawn_vertices.
int16_t draw_slices(int16_t p, int16_t k);

// Draws the pixel polygon of the last slice_polygon: filled with pattern id (none when
// pattern < 0) in colour on background with the write mode, then its outline in colour.
void draw_polygon(int16_t pattern, int16_t colour, int16_t background, int16_t write_mode);

// The colour legend of slice list s in the colours of picture p's slice object, on the row
// y = 339 (only with 3 criteria or more). Result 0, draw_no_picture or legend_no_list.
int16_t draw_colour_legend(int16_t p, int16_t s);

// The panel of set record set's current point: c < 0 the whole panel, else criterion c's line.
// Result 0, or -1 when the set is not loaded.
int16_t draw_point_panel(int16_t set, int16_t c);

// Ticks between a and b (a <= b) at a round step: begin, then next until it returns 0. *kind
// is 3 at major ticks, 2 at medium ticks, 1 at the others.
void nice_ticks_begin(float a, float b);
int16_t nice_ticks_next(float* value, int16_t* kind);

// The characters of text with char_at from (x, y) upwards, 8 pixels apart (the vertical font).
void draw_vertical_text(int16_t x, int16_t y, const char* text);

// Waits for a click or a key: 0 for a left or right press (*button the button state of that
// query, *x, *y the press position), else the key code.
int16_t wait_click_or_key(int16_t* button, int16_t* x, int16_t* y);

// The slice value of criterion c as the legend shows it: value * F with the criterion's
// decimals (%.*f) into out[0 .. cap-1], cut to at most 5 characters; a value whose integer
// part does not fit is written as a power of ten ("1.2e6", "-1e6") rather than cut.
void legend_value_text(int16_t c, float value, char* out, int cap);

#endif
