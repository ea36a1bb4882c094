// Slices of a loaded set: the half-plane system of one (x, y) pair cached per set record, the
// incremental update of its right-hand sides to a slice point, the angular sweep that
// intersects the half-planes within a box, the pixel polygon of one slice and the frontier of a
// slice of the large map. Called by the map drawing, the main loop and chstool.
#ifndef KELVO_VIZ_SLICE_H
#define KELVO_VIZ_SLICE_H

#include <stdint.h>

// Box sides: half-planes 0 .. 3 of every system; facet j is half-plane 4 + j.
enum { side_x_hi = 0, side_y_hi = 1, side_x_lo = 2, side_y_lo = 3, box_sides = 4 };

// Bits of a half-plane's code.
enum { code_dom_y = 1,       // the dominant coordinate is y (else x)
       code_negative = 2 };  // the dominant coefficient is negative

// Thresholds of the sweep relative to the box size S (formed on bit patterns, base/scaled.h).
extern const float tol_on_line;      // 1e-4: a vertex this close to a line lies on it
extern const float tol_degenerate;   // 1e-5: a facet whose x and y coefficients are below it
extern const float tol_far;          // 2: intersections this far along the previous line
extern const float tol_parallel;     // 5e-5 (absolute): crossing rates below it are parallel

// One half-plane in normalised form: it holds p with p[dom] + slope*p[other] + rhs*scale <= 0,
// the inequality flipped when code has code_negative.
struct halfplane {
    uint8_t code;   // code_dom_y | code_negative
    float scale;    // 1 / D, D the dominant coefficient
    float slope;    // O / D, O the other coefficient
    float rhs;      // facet j: c_j + sum over the other criteria of a_kj * applied_k; box: below
    float ux, uy, us;   // the same violation as ux*x + uy*y + us*rhs (signs folded in, exact)
};

// The half-plane system of one set for one (x, y) pair.
struct halfplane_system {
    int16_t n;            // criteria of the set
    int16_t m;            // facets
    int16_t x, y;         // the pair it is built for
    halfplane* planes;    // planes[0 .. m+3] in sweep order: the active half-planes by angle
                          // (box side 0 first), then the degenerate facets
    int16_t* order;       // order[0 .. m+3]: the half-plane at each sweep position: box side
                          // 0 ... 3, or 4 + j for facet j
    int16_t side_at[box_sides];   // sweep position of each box side
    float* coef;          // coef[i*(m+4) + q]: coefficient of criterion i of the half-plane
                          // at sweep position q (0 for the box sides)
    int16_t active;       // active half-planes (positions 0 .. active-1)
    float* applied;       // applied[0 .. n-1]: the point folded into the right-hand sides
    float box_size;       // S of the last sweep
};

// A slice polygon in criterion values: vertices counter-clockwise (x right, y up), none
// repeated; one or two vertices when the slice degenerates. xy[2i], xy[2i+1] is vertex i.
struct slice_poly {
    int16_t count;   // vertices; 0 empty
    float* xy;       // 2*count floats, owned (malloc)
};

// The pixel form of a slice polygon: count + 1 pixel pairs, the first repeated at the end.
struct pixel_poly {
    int16_t count;   // vertices (without the repeated one)
    int16_t* xy;     // 2*(count+1) words, owned (malloc)
};

// The last slice of slice_polygon, kept for the drawing that follows it.
extern slice_poly slice_last;
extern pixel_poly slice_last_pixels;

// The frontier of the slice of the large map computed by slice_frontier.
struct frontier_result {
    slice_poly poly;        // the slice in criterion values
    pixel_poly pixels;      // and in pixels of picture 9's slice object
    int16_t first, last;    // first and last frontier vertex (indexes into poly)
    int16_t count;          // frontier vertices, wrapping from the end to the start; 0 none
};
extern frontier_result frontier;

// Results of slice_frontier.
enum : int16_t {
    frontier_ok = 0,
    frontier_no_system = -4,   // the half-plane system cannot be built ("Плохо order")
    frontier_memory = -6,      // no slice point or no memory for the polygon
    frontier_bad_slice = -10   // k < 0 (or beyond the slice list)
};

// Releases a polygon and clears it.
void slice_poly_free(slice_poly* p);
void pixel_poly_free(pixel_poly* p);

// Builds the half-plane system of set record set for criteria x and y (replacing another).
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

// Computes the slice at point z (x and y entries 0) of the object's set in the object's view
// of the picture, into slice_last and its pixel form slice_last_pixels (each vertex outside the
// object's pixel area put on its edge). Builds the system when needed. Result: vertex count,
// 0 empty, -1 no such picture or object or set, -4 the system cannot be built.
int16_t slice_polygon(const float* z, int16_t picture, int16_t object);

// Frontier edges of a polygon: first, last and count of the run of edges pointing along the
// frontier for the better signs bx, by ('+' larger is better). A polygon with no frontier edge
// gets its single best vertex (count 1); an empty one count 0. Result: the count.
int16_t slice_frontier_scan(const slice_poly* p, char bx, char by, int16_t* first,
                            int16_t* last);

// Computes slice k of the large map (picture 9, its slice object and slice list) into frontier.
// Result: frontier_ok ... frontier_bad_slice (above).
int16_t slice_frontier(int16_t k);

#endif
