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
int16_t crit_sign[approx_max_criteria];

float axis_marker_cell[1];

facet* facet_list = 0;
facet* spare_facet = 0;
facet* axis_facet = 0;
facet* detached_list = 0;
vertex* vertex_list = 0;
uint32_t vertex_generation = 0;
facet* best_facet = 0;
facet* chosen_facet = 0;
vertex* new_vertex = 0;
int16_t ridge_size = 0;
int16_t bounded_mode = 0;
uint32_t id_mask = 0;
int16_t last_word = -1;
int32_t incidence_bytes = 0;
int32_t coef_bytes = 0;
int32_t point_bytes = 0;
int16_t id_pending = 0;
uint32_t* union_words = 0;
double* combo = 0;

int32_t facet_count = 0;
int32_t top_count = 0;
int32_t estimated_count = 0;
int32_t all_est = 0;
int32_t all_facets = 0;
float discrepancy = 0.0f;

float max_inconsistency = tol_on_facet;
float min_extent = estimate_start;

int16_t approx_language = 0;
int16_t progress_level = 1;
int16_t facet_check = 1;
int16_t free_spares = 0;
int16_t ridge_test = 1;
float precision = 0.001f;
int32_t vertex_limit = 0;

// Sum in double of single-precision products; a result lost in the cancellation of its largest
// term is exactly 0, so that vertices computed from the same data land on their facets.
double facet_distance(const float* coef, const float* x)
{
    return facet_distance_inline(coef, x);
}

int16_t facet_new(facet** list)
{
    facet* f = (facet*)malloc(sizeof(facet));
    if (!f) return approx_no_memory;
    f->coef = (float*)malloc(coef_bytes > 0 ? coef_bytes : 4);
    f->incidence = incidence_bytes > 0 ? (uint32_t*)malloc(incidence_bytes) : 0;
    if (!f->coef || (incidence_bytes > 0 && !f->incidence)) {
        free(f->coef);
        free(f->incidence);
        free(f);
        return approx_no_memory;
    }
    f->key = 0.0;
    f->point = 0;
    f->next = *list;
    *list = f;
    return approx_ok;
}

// True when p is the coordinate array of a vertex already in vertex_list: such an array is the
// vertex's, not the facet's, even if a facet still points at it.
static bool point_owned_by_vertex(const float* p)
{
    return new_vertex && !id_pending && new_vertex->coords == p;
}

void facet_free_chain(facet** list)
{
    facet* f = *list;
    while (f) {
        facet* next = f->next;
        if (facet_has_support(f) && !point_owned_by_vertex(f->point)) free(f->point);
        free(f->coef);
        free(f->incidence);
        free(f);
        f = next;
    }
    *list = 0;
}

void facet_free_spare_chain()
{
    if (spare_facet) facet_free_chain(&spare_facet->next);
}

void vertex_free_list()
{
    vertex_generation++;
    vertex* v = vertex_list;
    while (v) {
        vertex* next = v->next;
        free(v->coords);
        free(v);
        v = next;
    }
    vertex_list = 0;
}

float* point_new()
{
    return (float*)malloc(point_bytes > 0 ? point_bytes : 4);
}

int16_t vertex_new(float* coords)
{
    vertex* v = (vertex*)malloc(sizeof(vertex));
    if (!v) return approx_no_memory;
    v->coords = coords;
    v->next = vertex_list;
    vertex_list = v;
    return approx_ok;
}

void facet_drop_point(facet* f)
{
    if (!facet_has_support(f)) return;
    if (!(new_vertex && new_vertex->coords == f->point)) free(f->point);
    f->point = 0;
    estimated_count -= 1;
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
    if (id_mask > 1) {
        id_mask >>= 1;
        return approx_ok;
    }
    int32_t old = incidence_bytes;
    int32_t bytes = old + 4;
    facet_free_spare_chain();
    uint32_t* u = (uint32_t*)realloc(union_words, bytes);
    if (!u) return approx_no_memory;
    union_words = u;
    if (!grow_chain(facet_list, old, bytes)) return approx_no_memory;
    // the axis pair's list reaches the spare; the detached facets are outside it meanwhile
    if (!(facet_list && facet_list->next == spare_facet) && spare_facet &&
        !grow_chain(spare_facet, old, bytes))
        return approx_no_memory;
    if (!grow_chain(detached_list, old, bytes)) return approx_no_memory;
    id_mask = 0x80000000u;
    last_word += 1;
    incidence_bytes = bytes;
    return approx_ok;
}

int incidence_size(const facet* f)
{
    return bit_count(f->incidence, last_word + 1);
}

static bool in_axis_pair_state()
{
    return axis_facet && facet_list && facet_list->next == spare_facet && spare_facet;
}

void approx_reconnect()
{
    if (!in_axis_pair_state()) return;
    // the opposite facet was only a probe of the axis: it goes back to being the spare
    facet_drop_point(spare_facet);
    spare_facet->next = 0;
    facet_list->next = detached_list;
    axis_facet = 0;
    detached_list = 0;
    int n = 0;
    for (facet* f = facet_list; f; f = f->next) n++;
    facet_count = n;
}

void approx_free()
{
    if (in_axis_pair_state()) {
        facet_list->next = detached_list;
        spare_facet->next = 0;
    } else if (detached_list) {
        facet_free_chain(&detached_list);
    }
    axis_facet = 0;
    detached_list = 0;
    // a vertex record still waiting for its identifier's update was never pushed
    if (new_vertex && id_pending) free(new_vertex);
    facet_free_chain(&facet_list);
    if (spare_facet) facet_free_chain(&spare_facet);
    new_vertex = 0;
    vertex_free_list();
    id_pending = 0;
    best_facet = 0;
    chosen_facet = 0;
    bounded_mode = 0;
}

int16_t approx_reset(int16_t k)
{
    if (k < 1 || k > approx_max_criteria) return approx_bad_k;
    approx_free();
    double* c = (double*)realloc(combo, sizeof(double) * (k + 2));
    if (!c) return approx_no_memory;
    combo = c;
    free(union_words);
    union_words = 0;
    crit_count = k;
    facet_count = 0;
    top_count = 0;
    estimated_count = 0;
    all_est = 0;
    all_facets = 0;
    discrepancy = 0.0f;
    max_inconsistency = tol_on_facet;
    min_extent = estimate_start;
    id_pending = 0;
    id_mask = 0;
    last_word = -1;
    incidence_bytes = 0;
    point_bytes = 4 * k;
    coef_bytes = 4 * (k + 2);
    ridge_size = k;
    return approx_ok;
}
