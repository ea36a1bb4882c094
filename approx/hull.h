// The hull update: adds new_vertex to the polytope of the store by a beneath-beyond step on the
// incidence bit sets (the general phase; approx/raise.h has the step of the raising phase).
// Called by the refinement driver.
#ifndef KELVO_APPROX_HULL_H
#define KELVO_APPROX_HULL_H

#include <stdint.h>

#include "approx/polytope.h"

// Orders facet_list into the visible, on and beneath groups for new_vertex (each group keeps
// its order) and sets the key of every facet the update uses to its |distance| from new_vertex.
// With hull_walk on and best_facet (whose point is new_vertex) seeing the vertex, the groups
// come from a walk over the facets sharing vertices with the visible ones; otherwise from a
// scan of every facet.
void hull_classify();

// What the walk did, summed over the updates since the caller last cleared it.
struct hull_walk_counts {
    int32_t walks;       // classifications made by the walk
    int32_t scans;       // classifications made by the scan (walk off, or not possible)
    int32_t mismatches;  // hull_walk 2: facets whose group from the walk differed from the scan's
                         // (0 when the walk finds what the scan finds)
    int32_t missed;      // facets the walk did not reach that the pass over the list found on
                         // the new vertex, or visible (the update then went back to the scan)
};
extern hull_walk_counts hull_walk_stats;

// Replaces the facets that see new_vertex (after hull_classify) by the facets through
// new_vertex and their ridges with the kept facets. Result 0; -2 (the new list would hold more
// facets than a set file can: file_limit is set); -3 (the facet check failed or a rotation lost
// its normal); -5 (memory). On failure facet_list is still the old polytope.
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

// True when visible facet v and kept facet f are not adjacent along r = v & f (incidence words),
// judged from the groups of the last hull_classify (or of the update running).
bool ridge_test_fails(const facet* v, const facet* f, const uint32_t* r);

#endif
