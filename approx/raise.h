// The dimension-raising step of the refinement: turns the facets set aside while an axis pair is
// open so that they pass through the new vertex. Called by the refinement driver.
#ifndef KELVO_APPROX_RAISE_H
#define KELVO_APPROX_RAISE_H

#include <stdint.h>

#include "approx/polytope.h"

// Dimension-raising step: spare_facet holds the new vertex's support point, axis_facet is the
// other facet of the pair; every detached facet is turned to pass through new_vertex and the
// list becomes axis_facet followed by them. Result 0, -3 or -5; on failure the axis pair and the
// detached facets are as they were.
int16_t approx_raise();

#endif
