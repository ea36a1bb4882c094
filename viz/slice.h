// Slices of a loaded set: the half-plane system of one (x, y) pair cached per set record, the
// incremental update of its right-hand sides to a slice point, the angular sweep that
// intersects the half-planes within a box, and the polygon of one slice in criterion values.
// Geometry only: pixels are made from these polygons by the map drawing. A set of 1,000 facets
// or more also gets each facet's range in every criterion (once, from its points) and, per
// pair, its facets by range, so that a slice sweeps only the facets whose range holds its value
// (the others cannot bound it). Called by the map drawing, the frontier of the large map,
// chstool and the benchmark.
#ifndef KELVO_VIZ_SLICE_H
#define KELVO_VIZ_SLICE_H

#include <stdint.h>

#include "viz/session.h"

// Bits of a half-plane's code.
enum { code_dom_y = 1,       // the dominant coordinate is y (else x)
       code_negative = 2 };  // the dominant coefficient is negative

// Thresholds of the sweep relative to the box size S (formed on bit patterns, base/scaled.h).
extern const float tol_on_line;      // 1e-4: a vertex this close to a line lies on it
extern const float tol_degenerate;   // 1e-5: a facet whose x and y coefficients are below it
extern const float tol_far;          // 2: intersections this far along the previous line
extern const float tol_parallel;     // 5e-5 (absolute): crossing rates below it are parallel

// Results of slice_compute besides the vertex count.
enum : int16_t {
    slice_no_set = -1,      // the set is not loaded
    slice_no_system = -4    // the half-plane system cannot be built (or the pair is outside
                            // the set's criteria)
};

// Builds the half-plane system of set record set for criteria x and y (replacing another), for
// a large set with its facets by range (viz.slice_ranges 0 leaves them out).
// Result 0; 1 when memory runs out (nothing is kept); 2 for a set that is not loaded or a pair
// outside its criteria or x == y.
int16_t prepare_projection(int16_t set, int16_t x, int16_t y);

// Makes sure set record set has its system for (x, y), building it when needed. Result as
// prepare_projection.
int16_t use_projection(int16_t set, int16_t x, int16_t y);

// Releases the half-plane system of set record set (the record's projection becomes invalid).
void free_projection(int16_t set);

// Updates the right-hand sides of set record set's system to slice point z (n floats; the
// entries of x and y are ignored), one term per criterion whose value changed.
void shift_slice_point(int16_t set, const float* z);

// Sets the box sides of set record set's system to x_lo <= x <= x_hi, y_lo <= y <= y_hi.
void set_slice_box(int16_t set, float x_lo, float x_hi, float y_lo, float y_hi);

// The sweep: intersects the box with every facet half-plane of set record set's system at its
// applied point. *out (freed first) receives the polygon. Result: its vertex count, 0 when the
// slice is empty (or the buffers cannot be had).
int16_t intersect_halfplanes(int16_t set, slice_poly* out);

// Computes the slice at point z (n floats; the x and y entries are ignored) of set record set
// for criteria x and y within the box x_lo <= x <= x_hi, y_lo <= y <= y_hi into *out (freed
// first). Builds the system when needed. Result: vertex count, 0 empty, slice_no_set or
// slice_no_system.
int16_t slice_compute(int16_t set, int16_t x, int16_t y, const float* z, float x_lo, float x_hi,
                      float y_lo, float y_hi, slice_poly* out);

// Frontier edges of a polygon: first, last and count of the run of edges pointing along the
// frontier for the better signs bx, by ('+' larger is better). A polygon with no frontier edge
// gets its single best vertex (count 1); an empty one count 0. Result: the count.
int16_t slice_frontier_scan(const slice_poly* p, char bx, char by, int16_t* first,
                            int16_t* last);

#endif
