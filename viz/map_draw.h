// Drawing of the decision maps: the pictures of the current layout with their frames, ticks,
// value labels and criterion names, and the slice polygons (made into pixels here from the
// slice geometry) in their colours and fill patterns. Called by the main loop, the help and the
// commands of gorix4m, and by chstool map.
#ifndef KELVO_VIZ_MAP_DRAW_H
#define KELVO_VIZ_MAP_DRAW_H

#include <stdint.h>

#include "viz/session.h"

enum {
    map_pattern_count = 52    // built-in 16 x 16 fill patterns
};

// Modes of draw_maps.
enum { draw_matrix = 1,   // the map pictures 0 .. map_count-1 of the current layout
       draw_large = 2 };  // the large map, picture 9

// Flags of draw_picture.
enum { picture_frame = 1, picture_objects = 2 };

// Results of the drawers besides 0.
enum : int16_t {
    draw_no_picture = -1,     // draw_picture: no such picture
    draw_no_list = -1,        // draw_slices: the object's slice list is missing
    draw_not_loaded = -2,     // draw_slices: the object's set is not loaded
    draw_no_system = -4,      // draw_slices: the half-plane system cannot be built
    draw_no_memory = -6,      // draw_slices: no slice point buffer
    draw_cancelled = -10      // draw_slices: Alt+Q between two slices
};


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

// The pixel form of a slice polygon: count + 1 pixel pairs, the first repeated at the end.
struct pixel_poly {
    int16_t count;   // vertices (without the repeated one)
    int16_t* xy;     // 2*(count+1) words, owned (malloc)
};

// Releases a pixel polygon and clears it.
void pixel_poly_free(pixel_poly* p);

// The slice at point z (x and y entries 0) of picture p's object k: its polygon in the object's
// view into *poly and its pixel form into *pixels (each vertex outside the object's pixel area
// put on its edge); both freed first. Result: vertex count, 0 empty, -1 no such picture or
// object or set, -4 the half-plane system cannot be built.
int16_t slice_polygon(const float* z, int16_t p, int16_t k, slice_poly* poly, pixel_poly* pixels);

// Draws pixel polygon q: filled with pattern id (none when pattern < 0) in colour on background
// with the write mode, then its outline in colour.
void draw_polygon(const pixel_poly* q, int16_t pattern, int16_t colour, int16_t background,
                  int16_t write_mode);


// Ticks between a and b (a <= b) at a round step: begin, then next until it returns 0. *kind
// is 3 at major ticks, 2 at medium ticks, 1 at the others.
void nice_ticks_begin(float a, float b);
int16_t nice_ticks_next(float* value, int16_t* kind);

// The characters of text with char_at from (x, y) upwards, 8 pixels apart (the vertical font).
void draw_vertical_text(int16_t x, int16_t y, const char* text);


#endif
