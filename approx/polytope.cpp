// The polytope store: records, identifiers and release of the inner approximation.
// Used by the refinement driver, the hull update and the set-file reader and writer.
#include "approx/polytope.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/bitcount.h"
#include "base/scaled.h"

int16_t crit_count = 0;
int16_t crit_columns[approx_max_criteria];
float approx_direction[approx_max_criteria];
float approx_point[approx_max_criteria];

float axis_marker_cell[1];

// Everything not named here starts as zero or null.
polytope_store polytope = [] {
    polytope_store p = {};
    p.last_word = -1;
    p.max_inconsistency = tol_on_facet;
    p.min_extent = estimate_start;
    p.approx_language = 0;
    p.progress_level = 1;
    p.facet_check = 1;
    p.free_spares = 0;
    p.ridge_test = 1;
    p.hull_walk = 1;
    p.check_local = 1;
    p.precision = 0.001f;
    p.vertex_limit = 0;
    p.count_limit = approx_file_limit;
    p.distance_tolerance = tol_relative;
    return p;
}();

// Sum in double of single-precision products; a result lost in the cancellation of its largest
// term is exactly 0, so that vertices computed from the same data land on their facets.
double facet_distance(const float* coef, const float* x)
{
    return facet_distance_inline(coef, x);
}

int16_t facet_new(facet** list)
{
    // the hyperplane lives right behind the record: the walks over every facet read both, and
    // one block keeps them on neighbouring cache lines (the incidence grows, so it stands apart)
    size_t coef_bytes = polytope.coef_bytes > 0 ? (size_t)polytope.coef_bytes : sizeof(float);
    facet* f = (facet*)malloc(sizeof(facet) + coef_bytes);
    if (!f) return approx_no_memory;
    f->coef = (float*)(f + 1);
    f->incidence = polytope.incidence_bytes > 0 ? (uint32_t*)malloc(polytope.incidence_bytes) : 0;
    if (polytope.incidence_bytes > 0 && !f->incidence) {
        free(f);
        return approx_no_memory;
    }
    f->key = 0.0;
    f->point = 0;
    f->walk_mark = 0;
    f->walk_group = 0;
    f->next = *list;
    *list = f;
    return approx_ok;
}

// True when p is the coordinate array of a vertex already in vertex_list: such an array is the
// vertex's, not the facet's, even if a facet still points at it.
static bool point_owned_by_vertex(const float* p)
{
    return polytope.new_vertex && !polytope.id_pending && polytope.new_vertex->coords == p;
}

void facet_free_chain(facet** list)
{
    facet* f = *list;
    while (f) {
        facet* next = f->next;
        if (facet_has_support(f) && !point_owned_by_vertex(f->point)) free(f->point);
        free(f->incidence);
        free(f);
        f = next;
    }
    *list = 0;
}

void facet_free_spare_chain()
{
    if (polytope.spare_facet) facet_free_chain(&polytope.spare_facet->next);
}

void vertex_free_list()
{
    polytope.vertex_generation++;
    vertex* v = polytope.vertex_list;
    while (v) {
        vertex* next = v->next;
        free(v->coords);
        free(v);
        v = next;
    }
    polytope.vertex_list = 0;
}

float* point_new()
{
    return (float*)malloc(polytope.point_bytes > 0 ? polytope.point_bytes : 4);
}

int16_t vertex_new(float* coords)
{
    vertex* v = (vertex*)malloc(sizeof(vertex));
    if (!v) return approx_no_memory;
    v->coords = coords;
    v->next = polytope.vertex_list;
    polytope.vertex_list = v;
    return approx_ok;
}

void facet_drop_point(facet* f)
{
    if (!facet_has_support(f)) return;
    if (!(polytope.new_vertex && polytope.new_vertex->coords == f->point)) free(f->point);
    f->point = 0;
    polytope.estimated_count -= 1;
}

void facet_move_point(facet* to, facet* from)
{
    if (to == from || !(to->coef[0] >= min_estimate)) return;
    to->point = from->point;
    from->point = 0;
}

// Enlarges the incidence of every record of a chain to `bytes`, zeroing the words past `old`.
static bool grow_chain(facet* f, int32_t old, int32_t bytes)
{
    for (; f; f = f->next) {
        uint32_t* w = (uint32_t*)realloc(f->incidence, bytes);
        if (!w) return false;
        memset((char*)w + old, 0, bytes - old);
        f->incidence = w;
    }
    return true;
}

// A new word is opened only once every set has grown, so a failure leaves the old width intact.
int16_t incidence_new_id()
{
    if (polytope.id_mask > 1) {
        polytope.id_mask >>= 1;
        return approx_ok;
    }
    int32_t old = polytope.incidence_bytes;
    int32_t bytes = old + 4;
    facet_free_spare_chain();
    uint32_t* u = (uint32_t*)realloc(polytope.union_words, bytes);
    if (!u) return approx_no_memory;
    polytope.union_words = u;
    if (!grow_chain(polytope.facet_list, old, bytes)) return approx_no_memory;
    // the axis pair's list reaches the spare; the detached facets are outside it meanwhile
    const bool pair_reaches_spare =
        polytope.facet_list && polytope.facet_list->next == polytope.spare_facet;
    if (!pair_reaches_spare && polytope.spare_facet && !grow_chain(polytope.spare_facet, old, bytes))
        return approx_no_memory;
    if (!grow_chain(polytope.detached_list, old, bytes)) return approx_no_memory;
    polytope.id_mask = 0x80000000u;
    polytope.last_word += 1;
    polytope.incidence_bytes = bytes;
    return approx_ok;
}

int incidence_size(const facet* f)
{
    return bit_count(f->incidence, polytope.last_word + 1);
}

static bool in_axis_pair_state()
{
    return polytope.axis_facet && polytope.facet_list &&
           polytope.facet_list->next == polytope.spare_facet && polytope.spare_facet;
}

void approx_reconnect()
{
    if (!in_axis_pair_state()) return;
    // the opposite facet was only a probe of the axis: it goes back to being the spare
    facet_drop_point(polytope.spare_facet);
    polytope.spare_facet->next = 0;
    polytope.facet_list->next = polytope.detached_list;
    polytope.axis_facet = 0;
    polytope.detached_list = 0;
    int n = 0;
    for (facet* f = polytope.facet_list; f; f = f->next) n++;
    polytope.facet_count = n;
}

void approx_free()
{
    polytope.facet_index_valid = 0;
    if (in_axis_pair_state()) {
        polytope.facet_list->next = polytope.detached_list;
        polytope.spare_facet->next = 0;
    } else if (polytope.detached_list) {
        facet_free_chain(&polytope.detached_list);
    }
    polytope.axis_facet = 0;
    polytope.detached_list = 0;
    // a vertex record still waiting for its identifier's update was never pushed
    if (polytope.new_vertex && polytope.id_pending) free(polytope.new_vertex);
    facet_free_chain(&polytope.facet_list);
    if (polytope.spare_facet) facet_free_chain(&polytope.spare_facet);
    polytope.new_vertex = 0;
    vertex_free_list();
    polytope.id_pending = 0;
    polytope.best_facet = 0;
    polytope.chosen_facet = 0;
    polytope.bounded_mode = 0;
}

int16_t approx_reset(int16_t k)
{
    if (k < 1 || k > approx_max_criteria) return approx_bad_k;
    approx_free();
    double* c = (double*)realloc(polytope.combo, sizeof(double) * (k + 2));
    if (!c) return approx_no_memory;
    polytope.combo = c;
    free(polytope.union_words);
    polytope.union_words = 0;
    crit_count = k;
    polytope.facet_count = 0;
    polytope.top_count = 0;
    polytope.estimated_count = 0;
    polytope.all_est = 0;
    polytope.all_facets = 0;
    polytope.discrepancy = 0.0f;
    polytope.max_inconsistency = tol_on_facet;
    polytope.min_extent = estimate_start;
    polytope.id_pending = 0;
    polytope.id_mask = 0;
    polytope.last_word = -1;
    polytope.incidence_bytes = 0;
    polytope.point_bytes = 4 * k;
    polytope.coef_bytes = 4 * (k + 2);
    polytope.ridge_size = k;
    return approx_ok;
}
