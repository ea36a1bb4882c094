// The dimension-raising step: while an axis pair is open, every facet set aside is turned about
// its intersection with the pair so that it passes through the new vertex. Called by the
// refinement driver.
#include "approx/raise.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "approx/plane.h"
#include "approx/progress.h"

int16_t approx_raise()
{
    // Every detached facet is turned into scratch first and the polytope changes only when all
    // of them succeed: a failed step (the facet check, a vanishing normal) leaves the axis pair
    // and the detached facets as they were, without the pending vertex's bit.
    facet* detached = polytope.detached_list;
    int count = 0;
    for (facet* g = detached; g; g = g->next) count++;
    size_t coef_floats = (size_t)polytope.coef_bytes / sizeof(float);
    size_t words = (size_t)polytope.incidence_bytes / sizeof(uint32_t);
    size_t slots = count > 0 ? count : 1;
    facet* turned = (facet*)calloc(slots, sizeof(facet));
    float* coefs = (float*)malloc(slots * coef_floats * sizeof(float));
    uint32_t* bits = (uint32_t*)malloc(slots * (words > 0 ? words : 1) * sizeof(uint32_t));
    if (!turned || !coefs || !bits) {
        free(turned);
        free(coefs);
        free(bits);
        return approx_no_memory;
    }
    float w = polytope.spare_facet->coef[0];
    polytope.axis_facet->key = w;
    polytope.spare_facet->key = w;
    int16_t rc = approx_ok;
    int t = 0;
    for (facet* g = detached; g && rc == approx_ok; g = g->next, t++) {
        facet* n = &turned[t];
        n->coef = coefs + t * coef_floats;
        n->incidence = bits + t * words;
        memcpy(n->coef, g->coef, polytope.coef_bytes);
        memcpy(n->incidence, g->incidence, polytope.incidence_bytes);
        incidence_set_new(n->incidence);
        double c = facet_distance(g->coef, polytope.new_vertex->coords);
        g->key = fabs(c);
        n->key = g->key;
        if ((float)fabs(c) > tol_on_facet) {
            rc = facet_rotate(c > 0 ? polytope.axis_facet : polytope.spare_facet, g, n);
            if (rc == approx_ok) rc = hull_check_facet(n);
            n->next = n;   // marks a turned facet for the commit below
        }
    }
    if (rc == approx_ok) {
        // once linked behind the axis facet the detached facets belong to the list again
        polytope.axis_facet->next = detached;
        polytope.detached_list = 0;
        t = 0;
        for (facet* g = detached; g; g = g->next, t++) {
            facet* n = &turned[t];
            memcpy(g->coef, n->coef, polytope.coef_bytes);
            memcpy(g->incidence, n->incidence, polytope.incidence_bytes);
            if (n->next) {
                facet_name_vertices(g);
                polytope.all_facets += 1;
            }
            facet_drop_point(g);
        }
        polytope.spare_facet->point = 0;
        polytope.spare_facet->next = 0;
        polytope.estimated_count -= 1;
        if (polytope.progress_level > 1)
            approx_progress(progress_facets | progress_estimated | progress_all_facets);
    }
    free(turned);
    free(coefs);
    free(bits);
    return rc;
}
