// Splitting of polylines and filled polygons that have more points than one request block
// carries into pieces that draw the same picture. Called by gr_poly of the graphics kernel.
#ifndef KELVO_SCREEN_GR_SPLIT_H
#define KELVO_SCREEN_GR_SPLIT_H

#include <stdint.h>

// Kinds of piece handed to a split_sink.
enum {
    piece_polyline = 0,   // an open polyline of n points
    piece_polygon = 1,    // a filled polygon of n points
    piece_span = 2        // a filled one-pixel row: xy = x1, y, x2, y (n = 2)
};

// Results of split_fill: which decomposition was used.
enum {
    split_whole = 0,      // few enough points: one piece, the polygon itself
    split_fan = 1,        // convex: a fan of pieces sharing the first vertex
    split_ears = 2,       // simple but not convex: triangles cut off as ears
    split_spans = 3       // self-intersecting: even-odd rows of pixels
};

// Receives one piece: kind (piece_*), n points xy[0 .. 2n-1].
typedef void (*split_sink)(int kind, const int16_t* xy, int n, void* ctx);

// Cuts an open polyline of n points into runs of at most max_points (>= 2) that share their end
// points. Result: the number of pieces.
int split_polyline(const int16_t* xy, int n, int max_points, split_sink sink, void* ctx);

// Cuts a filled polygon of n points into pieces of at most max_points (>= 3) whose union is the
// polygon (split_* result). Repeated consecutive points are dropped first.
int split_fill(const int16_t* xy, int n, int max_points, split_sink sink, void* ctx);

// 1 when the closed polygon is convex (collinear and repeated points allowed), else 0.
int split_is_convex(const int16_t* xy, int n);

// 1 when two edges of the closed polygon that are not neighbours touch or cross, else 0.
int split_self_intersects(const int16_t* xy, int n);

#endif
