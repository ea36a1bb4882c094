// The half-plane system, the sweep and the frontier.
#include "viz/slice.h"

const float tol_on_line = 1e-4f, tol_degenerate = 1e-5f, tol_far = 2.0f, tol_parallel = 5e-5f;
slice_poly slice_last;
pixel_poly slice_last_pixels;
frontier_result frontier;

void slice_poly_free(slice_poly*) {}
void pixel_poly_free(pixel_poly*) {}
int16_t prepare_projection(int16_t, int16_t, int16_t) { return 2; }
int16_t use_projection(int16_t, int16_t, int16_t) { return 2; }
void free_projection(int16_t) {}
void shift_slice_point(int16_t, const float*) {}
void set_slice_box(int16_t, float, float, float, float) {}
int16_t intersect_halfplanes(int16_t, slice_poly*) { return 0; }
int16_t slice_polygon(const float*, int16_t, int16_t) { return -1; }
int16_t slice_frontier_scan(const slice_poly*, char, char, int16_t*, int16_t*) { return 0; }
int16_t slice_frontier(int16_t) { return frontier_no_system; }
