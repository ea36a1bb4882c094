// The refinement driver: hands out one facet direction at a time, takes the caller's LP optimum
// as that facet's support point, and adds the farthest support point as a new vertex until every
// facet is within precision. Called by the attainable-set run and chstool approx.
#include "approx/approx.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "approx/hull.h"
#include "approx/raise.h"
#include "approx/progress.h"
#include "base/scaled.h"

// ---- phases ----------------------------------------------------------------------------------

// Largest estimate over every facet of the list (and, while raising, the detached ones).
static float largest_estimate()
{
    bool any = false;
    float top = 0.0f;
    facet* chains[2] = {polytope.facet_list, polytope.detached_list};
    for (facet* c : chains)
        for (facet* f = c; f; f = f->next)
            if (!any || f->coef[0] > top) {
                top = f->coef[0];
                any = true;
            }
    return top;
}

// The facets that may still be chosen for an LP, in list order: those without a point whose
// bound beats the best estimate. Between two hull updates the list keeps its order, only the
// chosen facet changes (it gains a point or a settled estimate) and the best estimate only grows,
// so this set only shrinks: it is gathered once per update instead of once per LP. When it is not
// valid (the first point moved every hyperplane, or the array could not grow) the list is scanned.
static facet** candidates = 0;
static int candidate_count = 0;
static int candidate_size = 0;
static bool candidates_valid = false;

// Room for n candidates; false when the array cannot grow (the list is then scanned instead).
static bool candidates_reserve(int n)
{
    if (n <= candidate_size) return true;
    int size = n + n / 2 + 16;
    facet** c = (facet**)realloc(candidates, sizeof(facet*) * size);
    if (!c) return false;
    candidates = c;
    candidate_size = size;
    return true;
}

static float choice_threshold()
{
    return polytope.best_facet ? polytope.best_facet->coef[0] : min_estimate;
}

// Keeps the candidates whose bound still beats the best estimate, in order.
static void candidates_filter()
{
    float a = choice_threshold();
    int n = 0;
    for (int i = 0; i < candidate_count; i++) {
        facet* f = candidates[i];
        if (!f->point && f->coef[0] > a) candidates[n++] = f;
    }
    candidate_count = n;
}

// discrepancy and best_facet from the current list; the candidates are gathered on the way.
// Right after a hull update (after_update) the far facets at the list's tail are taken from
// the update's summary of them instead of being walked again.
static void refresh(bool after_update = false)
{
    polytope.discrepancy = 0.0f;
    polytope.best_facet = 0;
    bool any = false;
    candidates_valid = candidates_reserve(polytope.facet_count + 1);
    candidate_count = 0;
    bool use_far = after_update && hull_far.valid;
    hull_far.valid = false;
    facet* stop = use_far ? hull_far.first : 0;
    for (facet* f = polytope.facet_list; f != stop; f = f->next) {
        if (!any || f->coef[0] > polytope.discrepancy) polytope.discrepancy = f->coef[0];
        any = true;
        if (f->point) {
            if (!polytope.best_facet || f->coef[0] > polytope.best_facet->coef[0])
                polytope.best_facet = f;
        } else if (candidates_valid) {
            if (candidate_count == candidate_size) {
                candidates_valid = false;  // facet_count was short of the list
            } else {
                candidates[candidate_count++] = f;
            }
        }
    }
    if (use_far && hull_far.any) {
        if (!any || hull_far.top > polytope.discrepancy) polytope.discrepancy = hull_far.top;
        if (hull_far.best &&
            (!polytope.best_facet || hull_far.best->coef[0] > polytope.best_facet->coef[0]))
            polytope.best_facet = hull_far.best;
        if (candidates_valid) {
            if (candidate_count + hull_far.open_count > candidate_size) {
                candidates_valid = false;
            } else if (hull_far.open_count > 0) {
                // (no far facet open: the summary's array may not exist yet)
                memcpy(candidates + candidate_count, hull_far.open,
                       sizeof(facet*) * hull_far.open_count);
                candidate_count += hull_far.open_count;
            }
        }
    }
    if (candidates_valid) candidates_filter();
    if (polytope.progress_level > 1) approx_progress(progress_discrepancy);
}

// Picks the next facet to estimate: one without a point whose bound beats the best estimate,
// preferring normals close to the last direction (the caller's LP restarts from a near basis).
static bool approx_choose(float* direction)
{
    float a = choice_threshold();
    facet* choice = 0;
    float top = 0.0f;
    if (candidates_valid) {
        candidates_filter();
        for (int c = 0; c < candidate_count; c++) {
            facet* f = candidates[c];
            float score = 2.0f;
            for (int i = 0; i < crit_count; i++) score += f->coef[2 + i] * direction[i];
            if (!choice || score > top) {
                choice = f;
                top = score;
            }
        }
    } else {
        for (facet* f = polytope.facet_list; f; f = f->next) {
            if (f->point || !(f->coef[0] > a)) continue;
            float score = 2.0f;
            for (int i = 0; i < crit_count; i++) score += f->coef[2 + i] * direction[i];
            if (!choice || score > top) {
                choice = f;
                top = score;
            }
        }
    }
    if (!choice) return false;
    polytope.chosen_facet = choice;
    for (int i = 0; i < crit_count; i++) direction[i] = choice->coef[2 + i];
    return true;
}

// Starts the pair for the first coordinate facet still carrying the marker: the facet goes to
// the front, the rest of the list is set aside, and the spare becomes its opposite facet.
static void open_axis()
{
    facet* prev = 0;
    facet* f = polytope.facet_list;
    while (f && f->point != axis_marker) {
        prev = f;
        f = f->next;
    }
    if (!f) {
        polytope.axis_facet = 0;
        polytope.detached_list = 0;
        return;
    }
    if (prev) {
        prev->next = f->next;
        f->next = polytope.facet_list;
        polytope.facet_list = f;
    }
    polytope.axis_facet = f;
    polytope.detached_list = f->next;
    facet_free_spare_chain();
    facet* s = polytope.spare_facet;
    memcpy(s->incidence, f->incidence, polytope.incidence_bytes);
    for (int i = 1; i < crit_count + 2; i++) {
        float v = -f->coef[i];
        s->coef[i] = v == 0.0f ? 0.0f : v;
    }
    s->coef[0] = estimate_start;
    s->point = 0;
    f->point = 0;
    s->next = 0;
    f->next = s;
}

// approx_init: the starting polytope of states 1 and 4. Cone form: one facet per criterion and
// the ideal facet; the simplex form adds a bounding facet and tilts the criterion facets into a
// regular simplex over the unsigned criteria.
static int16_t approx_init(int16_t state)
{
    if (crit_count < 1 || crit_count > approx_max_criteria) return approx_no_result;
    int16_t bm = polytope.bounded_mode ? 1 : 0;
    int16_t rc = approx_reset(crit_count);
    if (rc != approx_ok) return rc;
    polytope.bounded_mode = bm;
    const int k = crit_count;
    const int n = k + bm + 1;
    polytope.ridge_size = (int16_t)(k + bm);
    for (int j = 0; j < n; j++)
        if (facet_new(&polytope.facet_list) != approx_ok) return approx_no_memory;
    if (facet_new(&polytope.spare_facet) != approx_ok) return approx_no_memory;
    facet* fs[approx_max_criteria + 2];
    {
        int j = 0;
        for (facet* f = polytope.facet_list; f; f = f->next) {
            memset(f->coef, 0, polytope.coef_bytes);
            fs[j++] = f;
        }
    }
    memset(polytope.spare_facet->coef, 0, polytope.coef_bytes);
    polytope.facet_count = n;
    polytope.all_facets = n;
    bool signs = state == approx_start_signed;
    if (!bm) {
        for (int i = 0; i < k; i++) {
            facet* f = fs[i];
            f->coef[0] = estimate_start;
            if (signs && polytope.crit_sign[i] != 0) {
                f->coef[2 + i] = polytope.crit_sign[i] > 0 ? 1.0f : -1.0f;
            } else {
                f->coef[2 + i] = 1.0f;
                f->point = axis_marker;
            }
        }
    } else {
        // outward normals of a regular simplex over the unsigned criteria
        int unsigned_count = 0;
        for (int i = 0; i < k; i++)
            if (!(signs && polytope.crit_sign[i] != 0)) unsigned_count++;
        float d = 0.0f, c = 0.0f, e = 0.0f;
        if (unsigned_count > 0) {
            float f = (float)unsigned_count;
            d = -1.0f / sqrtf(f);
            float s = sqrtf(f + 1.0f);
            c = d / (s + 1.0f);
            e = -(s + f) * c;
            fs[0]->coef[0] = estimate_start;
        }
        for (int i = 0; i < k; i++) {
            bool is_signed = signs && polytope.crit_sign[i] != 0;
            if (!is_signed) fs[0]->coef[2 + i] = d;
            facet* f = fs[1 + i];
            f->coef[0] = estimate_start;
            if (is_signed) {
                f->coef[2 + i] = polytope.crit_sign[i] > 0 ? 1.0f : -1.0f;
            } else {
                for (int j = 0; j < k; j++)
                    if (!(signs && polytope.crit_sign[j] != 0)) f->coef[2 + j] = j == i ? e : c;
            }
        }
    }
    facet* ideal = fs[n - 1];
    ideal->coef[0] = ideal_mark;
    ideal->coef[1] = ideal_mark;

    // every facet without a point stands for the vertex (possibly at infinity) opposite it
    for (int j = 0; j < n; j++) {
        if (fs[j]->point) continue;
        if (incidence_new_id() != approx_ok) return approx_no_memory;
        polytope.top_count += 1;
        for (int o = 0; o < n; o++)
            if (o != j) fs[o]->incidence[polytope.last_word] |= polytope.id_mask;
    }
    open_axis();
    if (polytope.progress_level > 0) approx_progress(progress_heading);
    return approx_ok;
}

// The first LP point: every hyperplane is moved through it, so it is the polytope's first vertex.
static int16_t take_first_point(const float* point)
{
    polytope.all_est += 1;
    polytope.facet_index_valid = 0;  // every hyperplane moves
    float* coords = point_new();
    if (!coords) return approx_no_memory;
    memcpy(coords, point, polytope.point_bytes);
    if (vertex_new(coords) != approx_ok) {
        free(coords);
        return approx_no_memory;
    }
    if (polytope.progress_level > 1) approx_progress(progress_all_est);
    facet* chains[2] = {polytope.facet_list, polytope.detached_list};
    for (facet* c : chains)
        for (facet* f = c; f; f = f->next)
            if (f->coef[0] != ideal_mark) f->coef[1] -= (float)facet_distance(f->coef, coords);
    polytope.chosen_facet->coef[0] = 0.0f;
    polytope.best_facet = 0;
    candidates_valid = false;  // the threshold fell back to min_estimate
    if (polytope.progress_level > 1) approx_progress(progress_facets | progress_all_facets);
    return approx_ok;
}

// approx_take_point: the LP optimum for chosen_facet's normal gives that facet's estimate.
static int16_t approx_take_point(const float* point)
{
    polytope.all_est += 1;
    facet* ch = polytope.chosen_facet;
    float est = (float)facet_distance(ch->coef, point);
    ch->coef[0] = est;
    // a distance that overflows single precision cannot come from a maximum either
    if (-est > tol_inside || !isfinite(est)) return approx_inside;
    if (est > min_estimate) {
        float* p = point_new();
        if (!p && polytope.spare_facet && polytope.spare_facet->next) {
            facet_free_spare_chain();
            p = point_new();
        }
        if (!p) return approx_no_memory;
        memcpy(p, point, polytope.point_bytes);
        ch->point = p;
        polytope.estimated_count += 1;
        if (!polytope.best_facet || est > polytope.best_facet->coef[0]) polytope.best_facet = ch;
    }
    if (polytope.progress_level > 0) {
        float before = polytope.discrepancy;
        polytope.discrepancy = largest_estimate();
        if (polytope.progress_level > 1)
            approx_progress(progress_all_est | progress_estimated |
                            (polytope.discrepancy < before ? progress_discrepancy : 0));
    }
    return approx_ok;
}

// More facets than a polytope with this many vertices can have, by the upper bound theorem with
// room to spare (vertices at infinity and the ideal facet included): 2 C(v + k, k/2) + 2k + 8.
// A facet list beyond it holds copies of faces that the tolerances failed to merge.
static double facet_bound(int32_t v)
{
    const int k = crit_count;
    double b = 1.0;
    for (int i = 1; i <= k / 2; i++) b = b * (double)(v + k - k / 2 + i) / i;
    return 2.0 * b + 2.0 * k + 8.0;
}

// Adds best_facet's support point as a vertex: a raising step while an axis pair is open,
// a hull update otherwise.
static int16_t add_vertex()
{
    candidates_valid = false;  // the list changes; the refresh that follows gathers them again
    if (!polytope.id_pending) {
        polytope.new_vertex = 0;
        if (incidence_new_id() != approx_ok) return approx_no_memory;
        polytope.id_pending = 1;
    }
    if (!polytope.new_vertex) {
        polytope.new_vertex = (vertex*)malloc(sizeof(vertex));
        if (!polytope.new_vertex) return approx_no_memory;
    }
    polytope.new_vertex->coords = polytope.best_facet->point;
    polytope.new_vertex->next = 0;
    int16_t rc;
    if (polytope.axis_facet) {
        polytope.facet_index_valid = 0;  // the raising step rebuilds the list
        if (polytope.best_facet == polytope.axis_facet) {
            // the facet whose point becomes the vertex is always the spare of the pair
            facet* old_axis = polytope.axis_facet;
            polytope.axis_facet = polytope.spare_facet;
            polytope.spare_facet = old_axis;
            old_axis->next = 0;
            polytope.facet_list = polytope.axis_facet;
            polytope.axis_facet->next = 0;
        }
        float extent = polytope.spare_facet->coef[0] + polytope.axis_facet->coef[0];
        if (extent < polytope.min_extent) polytope.min_extent = extent;
        rc = approx_raise();
        if (rc != approx_ok) return rc;
        open_axis();
    } else {
        hull_classify();
        rc = hull_add_vertex();
        if (rc != approx_ok) return rc;
    }
    polytope.new_vertex->next = polytope.vertex_list;
    polytope.vertex_list = polytope.new_vertex;
    polytope.top_count += 1;
    polytope.id_pending = 0;
    if (polytope.progress_level > 1) approx_progress(progress_tops);
    // a runaway facet list ends the process as a precision failure, with the polytope whole
    if ((double)polytope.facet_count > facet_bound(polytope.top_count)) return approx_imprecise;
    return approx_ok;
}

// Select, and when nothing is left to estimate, stop or add a vertex and select again.
static int16_t approx_run(float* direction)
{
    for (;;) {
        // an LP may attach one more stored point (vertices are at most the identifiers)
        if (polytope.top_count + polytope.estimated_count + 1 > polytope.count_limit) {
            polytope.file_limit = approx_limit_points;
            return approx_top_limit;
        }
        if (approx_choose(direction)) return approx_solve;
        if (polytope.progress_level > 0) approx_progress(progress_full);
        if (!polytope.best_facet || !(polytope.best_facet->coef[0] > polytope.precision))
            return polytope.axis_facet ? approx_not_bodily : approx_over;
        if (polytope.vertex_limit > 0 && polytope.top_count >= polytope.vertex_limit)
            return approx_top_limit;
        if (polytope.top_count >= polytope.count_limit) {
            polytope.file_limit = approx_limit_ids;
            return approx_top_limit;
        }
        int16_t rc = add_vertex();
        if (rc != approx_ok) return rc;
        refresh(true);
    }
}

static bool point_is_finite(const float* point)
{
    for (int i = 0; i < crit_count; i++)
        if (!isfinite(point[i])) return false;
    return true;
}

int16_t approx_step(float* direction, float* point, int16_t state)
{
    int16_t rc;
    if (state == approx_start_plain || state == approx_start_signed || state == approx_resume)
        polytope.file_limit = approx_limit_none;
    switch (state) {
    case approx_start_plain:
    case approx_start_signed:
        rc = approx_init(state);
        if (rc != approx_ok) return rc;
        refresh();
        return approx_run(direction);
    case approx_resume:
        if (crit_count < 1 || crit_count > approx_max_criteria || !polytope.combo)
            return approx_no_result;
        // A store read from a file has no pending identifier; one left in memory by a stop
        // before a hull update (a file limit) is the next vertex's, with its record.
        if (!polytope.id_pending) polytope.new_vertex = 0;
        if (polytope.progress_level > 0) approx_progress(progress_heading);
        refresh();
        return approx_run(direction);
    case approx_point_ready:
        if (!polytope.chosen_facet) return approx_no_result;  // no direction was handed out
        // a point that is not a number cannot be the maximum in any direction
        if (!point_is_finite(point)) return approx_inside;
        rc = polytope.vertex_list ? approx_take_point(point) : take_first_point(point);
        polytope.chosen_facet = 0;
        if (rc != approx_ok) return rc;
        return approx_run(direction);
    default:
        return state;
    }
}

// The two parts of approx_precision_reached: the largest distance facet_distance cannot tell from
// zero at a facet's scale over the set's range (*resolution), and the largest estimate (*largest).
static void reach_parts(float* resolution, float* largest)
{
    *resolution = 0.0f;
    *largest = 0.0f;
    // the range of the set as far as the store knows it: vertices and support points
    float range[approx_max_criteria] = {0};
    const int k = crit_count;
    if (k < 1 || k > approx_max_criteria) return;
    for (const vertex* v = polytope.vertex_list; v; v = v->next)
        for (int i = 0; i < k; i++)
            if (fabsf(v->coords[i]) > range[i]) range[i] = fabsf(v->coords[i]);
    facet* chains[2] = {polytope.facet_list, polytope.detached_list};
    for (facet* c : chains)
        for (facet* f = c; f; f = f->next)
            if (facet_has_support(f))
                for (int i = 0; i < k; i++)
                    if (fabsf(f->point[i]) > range[i]) range[i] = fabsf(f->point[i]);
    for (facet* c : chains)
        for (facet* f = c; f; f = f->next) {
            if (f->coef[0] == ideal_mark) continue;
            float m = fabsf(f->coef[1]);
            for (int i = 0; i < k; i++) {
                float t = fabsf(f->coef[2 + i]) * range[i];
                if (t > m) m = t;
            }
            float resolved = scaled_by(m, polytope.distance_tolerance);
            if (resolved > *resolution) *resolution = resolved;
            if (f->coef[0] > *largest) *largest = f->coef[0];
        }
}

float approx_precision_reached()
{
    float resolution, largest;
    reach_parts(&resolution, &largest);
    return largest > resolution ? largest : resolution;
}

float approx_resolution()
{
    float resolution, largest;
    reach_parts(&resolution, &largest);
    return resolution;
}

int32_t approx_reopen_settled()
{
    int32_t n = 0;
    if (polytope.axis_facet) return 0;
    for (facet* f = polytope.facet_list; f; f = f->next) {
        if (f->point || f->coef[0] == ideal_mark) continue;
        f->coef[0] = estimate_start;
        n++;
    }
    candidates_valid = false;
    return n;
}

bool approx_auto_tolerance(long solved, int16_t* state, float* standard)
{
    if (polytope.axis_facet || polytope.distance_tolerance != tol_relative) return false;
    bool due = *state == approx_resume || *state == approx_over ||
               (*state == approx_solve && solved > 0 && (solved & (solved - 1)) == 0);
    if (!due) return false;
    float r = approx_resolution();
    if (!(r > polytope.precision)) return false;
    *standard = r;
    polytope.distance_tolerance = tol_relative_fine;
    approx_reopen_settled();
    if (*state != approx_resume) *state = approx_step(approx_direction, approx_point, approx_resume);
    return true;
}
