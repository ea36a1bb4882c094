// The plane fit: builds and cleans the hyperplane of a new facet. The rotation through the new
// vertex and a ridge, the refit to the vertices the facet names, the facet check that centres it
// and the naming of the vertices lying on it. Used by the hull update and the raising step.
#ifndef KELVO_APPROX_PLANE_H
#define KELVO_APPROX_PLANE_H

#include <stdint.h>

#include "approx/polytope.h"

// Writes into n the facet through new_vertex and the ridge of a and b, from their keys (the
// |distances| of new_vertex, which lies beyond one and beneath the other); n may be b.
// Result 0, or -3 when the combined normal vanishes in the cone form.
int16_t facet_rotate(facet* a, facet* b, facet* n);

// Refits facet n's normal and offset, in double precision, to the vertices it names where the
// rotation left some of them off its hyperplane by more than tol_on_facet (see plane.cpp);
// nothing changes otherwise. No result: a refit that would turn the normal far is not made.
void facet_fit_to_vertices(facet* n);

// Centres facet n on its vertices: moves its offset to the middle between the vertex farthest
// out and the named vertex farthest in, and raises max_inconsistency to the half-spread, so that
// offsets do not drift from their vertices over generations of rotations. Called for every new
// facet. Result 0, or -3 when the facet_check setting is on and the half-spread exceeds
// check_limit (with it off the spread is only recorded). Within a hull update (check_local on)
// it measures only the vertices a bound does not rule out, with the same result.
int16_t hull_check_facet(facet* n);

// What the facet check measured with check_local on, summed since the caller last cleared it.
struct plane_check_counts {
    int32_t checks;          // facet checks made over the vertices near the new vertex
    int64_t vertices;        // vertices the full walk would have measured for them
    int64_t measured;        // vertices they measured
    int32_t judged_again;    // checks whose vertices were judged again for the final move of
                             // the offset
    int32_t bound_failures;  // checks that met a distance their bounds had ruled out (0 unless
                             // the bounds are wrong; the full walk then stood in)
};
extern plane_check_counts plane_check_stats;

// Names on facet n every older vertex that lies on it within tol_on_facet, as the
// classification would judge it. Call right after hull_check_facet(n).
void facet_name_vertices(facet* n);

// Brackets one hull update: the walks over every vertex read a table of their coordinates kept
// in step with vertex_list (or the list itself when the table cannot grow) between begin and end.
void vertex_table_begin();
void vertex_table_end();

#endif
