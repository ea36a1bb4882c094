// The hull update: adds new_vertex to the polytope of the store, by a beneath-beyond step on the
// incidence bit sets in the general phase, or by rotating the detached facets about the current
// axis pair while the dimension is being raised. Called by the refinement driver.
#ifndef KELVO_APPROX_HULL_H
#define KELVO_APPROX_HULL_H

#include <stdint.h>

#include "approx/polytope.h"

// Orders facet_list into the visible, on and beneath groups for new_vertex (each group keeps
// its order) and sets every facet's key to its |distance| from new_vertex.
void hull_classify();

// Replaces the facets that see new_vertex (after hull_classify) by the facets through
// new_vertex and their ridges with the kept facets. Result 0; -3 (the facet check failed or a
// rotation lost its normal); -5 (memory). On failure facet_list is still the old polytope.
int16_t hull_add_vertex();

// What the last successful hull_add_vertex saw of its far group (the beneath facets without a
// ridge with the visible ones, the tail of facet_list, unchanged by the update), so that the
// driver's refresh need not walk them again: first is the group's first facet (null when the
// group is empty); top the largest estimate (any is false when the group is empty); best the
// first facet holding a point with the largest estimate; open the facets without a point that
// beat every earlier best, in list order. valid is cleared by the driver once read.
struct hull_far_summary {
    bool valid;
    facet* first;
    bool any;
    float top;
    facet* best;
    facet** open;
    int open_count;
};
extern hull_far_summary hull_far;

// True when visible facet v and kept facet f are not adjacent along r = v & f (incidence words).
bool ridge_test_fails(const facet* v, const facet* f, const uint32_t* r);

// Writes into n the facet through new_vertex and the ridge of a and b, from their keys (the
// |distances| of new_vertex, which lies beyond one and beneath the other); n may be b.
// Result 0, or -3 when the combined normal vanishes in the cone form.
int16_t facet_rotate(facet* a, facet* b, facet* n);

// Dimension-raising step: spare_facet holds the new vertex's support point, axis_facet is the
// other facet of the pair; every detached facet is turned to pass through new_vertex and the
// list becomes axis_facet followed by them. Result 0, -3 or -5.
int16_t approx_raise();

// Centres facet n on its vertices: moves its offset to the middle between the vertex farthest
// out and the named vertex farthest in, and raises max_inconsistency to the half-spread, so that
// offsets do not drift from their vertices over generations of rotations. Called for every new
// facet. Result 0, or -3 when the facet_check setting is on and the half-spread exceeds
// check_limit (with it off the spread is only recorded).
int16_t hull_check_facet(facet* n);

#endif
