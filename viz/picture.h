// Pictures of the visualizer's screen: plot windows with margins and an ordered list of drawable
// objects, the slice lists of the maps, the layouts of 1, 3 or 9 maps plus the large map, the
// slice palettes and the conversions between criterion values and pixels.
// Called by the main loop, the map preparation, the slice computation and the map drawing.
#ifndef KELVO_VIZ_PICTURE_H
#define KELVO_VIZ_PICTURE_H

#include <stdint.h>

#include "viz/session.h"


// Object types.
enum { obj_background = 0, obj_hidden = 1, obj_slices = 2, obj_large_axes = 3, obj_map_axes = 4 };

// Objects of a standard map picture.
enum { obj_index_background = 0, obj_index_axes = 1, obj_index_slices = 2, obj_index_hidden = 3 };

// Out-of-view flags of the value-to-pixel conversions.
enum { out_left = 1, out_right = 2, out_above = 4, out_below = 8 };

// Results of the creation operations.
enum : int16_t {
    picture_ok = 0,
    picture_bad_index = -1,    // n outside the table (or a bad style, or no loaded set)
    picture_missing = -2,      // no such picture / no memory for new_picture and new_slice_list
    picture_bad_object = -3,   // k outside the object list / create_pictures: creation failed
    picture_no_memory = -4     // new_picture_object: no memory
};





// The palette for a palette number: 1 and 2 those palettes, any other number palette 0.
const int16_t* palette_colours(int16_t number);

// The frame and the plot area of a picture.
struct picture_area {
    int16_t left, top, right, bottom;   // frame: x + ml, y + mt, x + w - mr, y + h - mb
    int16_t x1, y1, x2, y2;             // plot area: the frame shrunk by one pixel
};
void picture_geometry(const picture* p, picture_area* a);

// The view of an object in picture p: its ranges narrowed by the picture's view fractions.
void object_view(const picture* p, const picture_object* o, float* x_lo, float* x_hi,
                 float* y_lo, float* y_hi);

// Value to pixel in the plot area of picture p for object o. Result: out_* flags.
int16_t value_to_pixel(int16_t p, int16_t o, float vx, float vy, int16_t* px, int16_t* py);
// The same in the object's sub-area of the plot area.
int16_t value_to_object_pixel(int16_t p, int16_t o, float vx, float vy, int16_t* px,
                              int16_t* py);
// The object's pixel area (its sub-area of the plot area) as value_to_object_pixel uses it.
// Result 0, -1 for a missing picture or object.
int16_t object_pixel_area(int16_t p, int16_t o, int16_t* left, int16_t* right, int16_t* top,
                          int16_t* bottom);
// Pixel of the plot area to values. Result 0 (-1 for a missing picture or object).
int16_t pixel_to_value(int16_t p, int16_t o, int16_t px, int16_t py, float* vx, float* vy);

// Frees every picture and slice list (the tables become empty).
void pictures_reset(void);

// Creates the map pictures, the large map and the slice lists for set record s. Result 0; -1 set
// record s missing or not loaded; -3 a picture or slice list cannot be created.
int16_t create_pictures(int16_t s);

// Creates picture n (replacing it) with the defaults, an object list of capacity entries and
// object 0; style 1 adds the standard map objects. title null gives "Pict %d" with n + 1.
// Result 0; -1 n outside the table; -2 no memory; new_picture_object's result - 10.
int16_t new_picture(int16_t n, int16_t x, int16_t y, int16_t width, int16_t height,
                    const char* title, int16_t capacity, int16_t style);

// Creates object k of picture n when absent and (re)sets all its fields to the defaults.
// Result 0; -1 bad picture number; -2 no such picture; -3 k outside the list; -4 no memory.
int16_t new_picture_object(int16_t n, int16_t k, int16_t type, int16_t slice_list,
                           int16_t set);

// Builds the standard map objects of picture n for style 1. Result 0; -1 bad picture number or
// style; -2 no such picture.
int16_t set_picture_objects(int16_t n, int16_t style);

// Creates slice list n (replacing it) for set record set: count slices of points of the larger
// of requested_n and the set's criteria (zeros). Result 0; -1 n outside the table; -2 no memory.
int16_t new_slice_list(int16_t n, int16_t set, int16_t requested_n, int16_t count,
                       int16_t unused);

// Chooses the layout from the criteria kinds (4 or more criteria), moving three-level criteria
// forward in the axis order. Result 0.
int16_t choose_map_layout(void);

// Places the pictures for layout 1, 3 or 9 and sets map_count and main_map. Result 0; -1 (with a
// beep) when k exceeds max_layout or is no layout.
int16_t set_map_layout(int16_t k);

#endif
