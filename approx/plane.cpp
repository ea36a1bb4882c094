// The plane fit: the facet rotation that builds a facet through the new vertex and a ridge, the
// refit of a new facet to the vertices it names, the facet check that centres it, the naming of
// the vertices on it, and the table of vertex coordinates these walks read (with the bounds that
// let the check of a hull update measure only the vertices near the new facet). Called by the
// hull update and the dimension-raising step.
#include "approx/plane.h"

#include <math.h>
#include <stdlib.h>

#include <string.h>

#include "approx/progress.h"
#include "base/bitcount.h"
#include "base/scaled.h"

int16_t facet_rotate(facet* a, facet* b, facet* n)
{
    const int k = crit_count;
    float ka = (float)a->key;
    float kb = (float)b->key;
    if (b->coef[0] == ideal_mark) {
        // a ridge at infinity: the visible facet moves parallel through the new vertex
        if (n != a) memcpy(n->coef, a->coef, polytope.coef_bytes);
        n->coef[0] -= ka;
        n->coef[1] -= ka;
        facet_move_point(n, a);
        return approx_ok;
    }
    // b*A + a*B, scaled by the larger key so that nothing overflows
    const float* l;
    const float* s;
    float r;
    if (ka < kb) {
        r = ka / kb;
        l = b->coef;
        s = a->coef;
    } else {
        r = kb / ka;
        l = a->coef;
        s = b->coef;
    }
    double sumsq = 0.0;
    for (int i = 0; i < k + 2; i++) {
        double v = (double)l[i] * r + (double)s[i];
        if (i < 2) {
            // cancellation relative to the smaller facet's own term; a zero term keeps any sum
            if (fabs(v) <= (double)scaled_by(fabsf(s[i]), tol_relative)) v = 0.0;
        } else if (fabs(v) <= (double)tol_relative) {
            v = 0.0;
        } else {
            sumsq += v * v;
        }
        polytope.combo[i] = v;
    }
    double factor;
    if (polytope.ridge_size == k + 1 && sumsq < 0.5)
        factor = 0.0;
    else if (sumsq == 0.0)
        return approx_imprecise;  // the normal vanished: no hyperplane to build
    else
        factor = 1.0 / sqrt(sumsq);
    for (int i = 0; i < k + 2; i++) n->coef[i] = (float)(polytope.combo[i] * factor);
    return approx_ok;
}

// The coordinates of vertex_list, oldest first, k floats each, kept in step with the list from
// one update to the next (the list only grows at its head between releases), so that the loops
// over every vertex for each new facet read one array instead of chasing the list.
static float* vertex_table = 0;
static int vertex_table_count = 0;
static int vertex_table_size = 0;        // floats allocated
static const vertex* vertex_table_head = 0;  // the newest record copied
static uint32_t vertex_table_generation = 0;
static bool vertex_table_ready = false;  // in step with the list for the update running now

static bool vertex_table_room(int n)
{
    const int k = crit_count;
    if (n * k <= vertex_table_size) return true;
    int size = (n + n / 2 + 64) * k;
    float* t = (float*)realloc(vertex_table, sizeof(float) * size);
    if (!t) return false;
    vertex_table = t;
    vertex_table_size = size;
    return true;
}

// Brings the table in step with vertex_list; false (the list is walked instead) when it cannot.
static bool vertex_table_sync()
{
    const int k = crit_count;
    if (vertex_table_generation == polytope.vertex_generation && vertex_table_count > 0) {
        if (polytope.vertex_list == vertex_table_head) return true;
        if (polytope.vertex_list && polytope.vertex_list->next == vertex_table_head) {
            if (!vertex_table_room(vertex_table_count + 1)) return false;
            memcpy(vertex_table + vertex_table_count * k, polytope.vertex_list->coords, sizeof(float) * k);
            vertex_table_count++;
            vertex_table_head = polytope.vertex_list;
            return true;
        }
    }
    vertex_table_count = 0;
    vertex_table_head = 0;
    int n = 0;
    for (const vertex* v = polytope.vertex_list; v; v = v->next) n++;
    if (n == 0 || !vertex_table_room(n)) return false;
    int j = n;
    for (const vertex* v = polytope.vertex_list; v; v = v->next)
        memcpy(vertex_table + --j * k, v->coords, sizeof(float) * k);
    vertex_table_count = n;
    vertex_table_head = polytope.vertex_list;
    vertex_table_generation = polytope.vertex_generation;
    return true;
}

// A walk over new_vertex and then vertex_list, newest first, through the table when it is ready.
struct vertex_walk {
    const vertex* v;
    int j;
    bool first;
};

static inline const float* walk_start(vertex_walk* w)
{
    w->v = polytope.new_vertex;
    w->first = true;
    w->j = vertex_table_count;
    return polytope.new_vertex ? polytope.new_vertex->coords : 0;
}

static inline const float* walk_next(vertex_walk* w)
{
    if (vertex_table_ready) return --w->j >= 0 ? vertex_table + w->j * crit_count : 0;
    w->v = w->first ? polytope.vertex_list : w->v->next;
    w->first = false;
    return w->v ? w->v->coords : 0;
}

// Eigenvalues (ascending) and eigenvectors (columns of e) of the symmetric k x k matrix a
// (destroyed), by cyclic Jacobi rotations; k at most approx_max_criteria.
static void symmetric_eigen(int k, double a[][approx_max_criteria], double* value,
                            double e[][approx_max_criteria])
{
    for (int i = 0; i < k; i++)
        for (int j = 0; j < k; j++) e[i][j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 50; sweep++) {
        double off = 0.0;
        for (int i = 0; i < k; i++)
            for (int j = i + 1; j < k; j++) off += a[i][j] * a[i][j];
        if (off < 1e-300) break;
        for (int p = 0; p < k; p++)
            for (int q = p + 1; q < k; q++) {
                if (a[p][q] == 0.0) continue;
                double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                double t = (theta >= 0 ? 1.0 : -1.0) / (fabs(theta) + sqrt(theta * theta + 1.0));
                double c = 1.0 / sqrt(t * t + 1.0), sn = t * c;
                for (int r = 0; r < k; r++) {
                    double arp = a[r][p], arq = a[r][q];
                    a[r][p] = c * arp - sn * arq;
                    a[r][q] = sn * arp + c * arq;
                }
                for (int r = 0; r < k; r++) {
                    double apr = a[p][r], aqr = a[q][r];
                    a[p][r] = c * apr - sn * aqr;
                    a[q][r] = sn * apr + c * aqr;
                }
                for (int r = 0; r < k; r++) {
                    double erp = e[r][p], erq = e[r][q];
                    e[r][p] = c * erp - sn * erq;
                    e[r][q] = sn * erp + c * erq;
                }
            }
    }
    for (int i = 0; i < k; i++) value[i] = a[i][i];
}

// Spread below which a direction among a facet's vertices counts as rounding, relative to the
// size of their coordinates.
const double flat_share = 1e-3;

// Takes out of facet n's normal, in double precision, its components along the directions in
// which the vertices it names spread: the hyperplane then contains those directions exactly,
// and the offset goes through their mean (the check that follows centres it). A rotation
// combines two facets in single precision, so over generations its normal tilts away from the
// face it stands for, and the tilt makes copies of one face that breed. Directions the vertices
// do not span (a ridge at infinity, a face with few vertices) keep the rotation's components.
// Nothing changes when every named vertex lies on the rotated hyperplane within tol_on_facet,
// when fewer than two vertices are named, or when the correction would turn the normal by more
// than a small angle.
void facet_fit_to_vertices(facet* n)
{
    const int k = crit_count;
    double sum[approx_max_criteria] = {0};
    double pts[2 * 32 * 4][approx_max_criteria];
    const int cap = (int)(sizeof pts / sizeof pts[0]);
    int count = 0;
    double size = 0.0;
    auto take = [&](const float* x) {
        for (int i = 0; i < k; i++) {
            pts[count][i] = x[i];
            sum[i] += x[i];
            if (fabs(pts[count][i]) > size) size = fabs(pts[count][i]);
        }
        count++;
    };
    if (vertex_table_ready && polytope.new_vertex) {
        // the named vertices straight from the bits, newest first as the walk meets them: walk
        // position t (the new vertex 0, table entry total - t) has identifier id_new - t
        const int total = vertex_table_count;
        int id_new = 32 * polytope.last_word;
        for (uint32_t b = polytope.id_mask; b && b != 0x80000000u; b <<= 1) id_new++;
        const int last = total < id_new ? total : id_new;
        bool past = false;
        for (int i = polytope.last_word; i >= 0 && !past; i--)
            for (uint32_t w = n->incidence[i]; w && count < cap; w &= w - 1) {
                int t = id_new - (32 * i + 31 - bit_lowest(w));
                if (t < 0) continue;
                if (t > last) {
                    past = true;
                    break;
                }
                take(t == 0 ? polytope.new_vertex->coords : vertex_table + (total - t) * k);
            }
    } else {
        int word = polytope.last_word;
        uint32_t bit = polytope.id_mask;
        vertex_walk w;
        for (const float* x = walk_start(&w); x && word >= 0 && count < cap; x = walk_next(&w)) {
            if (n->incidence[word] & bit) take(x);
            if (bit == 0x80000000u) {
                bit = 1;
                word--;
            } else {
                bit <<= 1;
            }
        }
    }
    if (count < 2 || count >= cap) return;
    // a rotation that passes through its vertices within the tolerance stands as it is
    bool drifted = false;
    for (int t = 0; t < count && !drifted; t++) {
        float x[approx_max_criteria];
        for (int i = 0; i < k; i++) x[i] = (float)pts[t][i];
        drifted = (float)fabs(facet_distance(n->coef, x)) > tol_on_facet;
    }
    if (!drifted) return;
    double mean[approx_max_criteria];
    for (int i = 0; i < k; i++) mean[i] = sum[i] / count;
    double cov[approx_max_criteria][approx_max_criteria];
    for (int i = 0; i < k; i++)
        for (int j = 0; j < k; j++) {
            double c = 0.0;
            for (int t = 0; t < count; t++) c += (pts[t][i] - mean[i]) * (pts[t][j] - mean[j]);
            cov[i][j] = c / count;
        }
    double value[approx_max_criteria];
    double e[approx_max_criteria][approx_max_criteria];
    symmetric_eigen(k, cov, value, e);
    double flat = flat_share * (1.0 + size);
    double normal[approx_max_criteria];
    for (int i = 0; i < k; i++) normal[i] = n->coef[2 + i];
    for (int j = 0; j < k; j++) {
        if (!(value[j] > flat * flat)) continue;
        double dot = 0.0;
        for (int i = 0; i < k; i++) dot += normal[i] * e[i][j];
        for (int i = 0; i < k; i++) normal[i] -= dot * e[i][j];
    }
    double len = 0.0, turn = 0.0;
    for (int i = 0; i < k; i++) len += normal[i] * normal[i];
    len = sqrt(len);
    if (!(len > 0.5)) return;
    for (int i = 0; i < k; i++) {
        normal[i] /= len;
        turn += normal[i] * n->coef[2 + i];
    }
    if (!(turn > 0.9999)) return;
    double offset = 0.0;
    for (int i = 0; i < k; i++) {
        n->coef[2 + i] = (float)normal[i];
        offset -= normal[i] * mean[i];
    }
    n->coef[1] = (float)offset;
}

// Naming the vertices on a new facet measures every vertex again, right after the facet check
// measured them all for the same facet with its offset not yet moved. During an update the check
// keeps what it measured and notes the vertices that can lie on the facet once the offset has
// moved: a vertex is named when its sum is within the cancellation bound or tol_on_facet, and
// the sum after the move differs from the sum before by the move itself, up to rounding far
// below the slack allowed here. Only those vertices are measured again, exactly as before.
static double* walk_sums = 0;      // per walk position: facet_sum before the move
static float* walk_terms = 0;      // and its largest term
static int walk_size = 0;
static int* plane_near = 0;        // walk positions (>= 1) of the vertices that may be named
static int plane_near_count = -1;  // -1: nothing noted (every vertex is measured)
static const facet* plane_facet = 0;
static float plane_coef[approx_max_criteria + 2];

static bool walk_reserve(int n)
{
    if (n <= walk_size) return true;
    int size = n + n / 2 + 64;
    double* s = (double*)realloc(walk_sums, sizeof(double) * size);
    if (!s) return false;
    walk_sums = s;
    float* t = (float*)realloc(walk_terms, sizeof(float) * size);
    if (!t) return false;
    walk_terms = t;
    int* p = (int*)realloc(plane_near, sizeof(int) * size);
    if (!p) return false;
    plane_near = p;
    walk_size = size;
    return true;
}

// The bound within which note_plane counts the sum of walk position t as near the moved plane.
struct plane_move {
    double move;       // after - before
    float after_term;  // |after|
    double tol_bound;
    double base_slack;
};

static plane_move plane_move_for(float before, float after)
{
    plane_move p;
    p.move = (double)after - (double)before;
    p.after_term = fabsf(after);
    p.tol_bound = (double)tol_on_facet * (1.0 + 1e-6);
    p.base_slack = 1e-6 * ((double)fabsf(before) + (double)p.after_term);
    return p;
}

// The largest |sum + move| of a vertex whose largest term is term that may still lie on the
// plane once moved.
static inline double plane_bound(const plane_move& p, float term)
{
    float m = term > p.after_term ? term : p.after_term;
    double bound = (double)scaled_by(m, polytope.distance_tolerance);
    if (bound < p.tol_bound) bound = p.tol_bound;
    bound += p.base_slack + 1e-6 * crit_count * (double)term + 1e-30;
    return bound;
}

static void note_plane_done(const facet* n, int count)
{
    plane_near_count = count;
    plane_facet = n;
    memcpy(plane_coef, n->coef, polytope.coef_bytes);
}

// Notes the walk positions 1 .. walked-1 that may lie on n after its offset moved from before.
static void note_plane(const facet* n, float before, int walked)
{
    const plane_move p = plane_move_for(before, n->coef[1]);
    int count = 0;
    for (int t = 1; t < walked; t++)
        // (a sum that is not a number stays a candidate)
        if (!(fabs(walk_sums[t] + p.move) > plane_bound(p, walk_terms[t]))) plane_near[count++] = t;
    note_plane_done(n, count);
}

// ---- the facet check near the new vertex -------------------------------------------------------
// design: the facet check needs, of every vertex, only its distance when that distance could be
// the largest, and its sum when the vertex could lie on the facet once the offset has moved. A
// new facet passes through the new vertex x and supports the polytope: its named vertices lie on
// it, every other vertex beneath, most of them far. Its normal n is near the normal n0 of the
// facet whose support point x is, so for a vertex w
//     c1 + n.w = (c1 + n.x) + n0.(w - x) + (n - n0).(w - x) <= s_x + a_w + |n - n0| r_w,
// with a_w = n0.(w - x) and r_w = |w - x| computed once per update for every vertex. A vertex
// whose bound shows that it can neither reach the largest distance met nor come near the moved
// plane is passed over; the others are measured as the full walk measures them. The bound covers
// the single-precision products and the cancellation rule (with a slack of 1e-6 of the
// magnitudes, far above the rounding of the bound itself), so the facet check and the naming come
// out bit for bit as from the full walk.
static float* near_a = 0;        // [table entry]: a_w rounded up
static float* near_r = 0;        // [table entry]: r_w rounded up
static int near_size = 0;
static bool near_ready = false;  // near_a, near_r and the values below are made for this update
static float near_n0[approx_max_criteria];
static double near_w;            // at least every |w_i| and |x_i|
static double near_rmax;         // at least every r_w
static double near_amax;         // at least every |a_w|
static int* near_pick = 0;       // scratch of check_local: table entries to measure
static int* walked_at = 0;       // walk positions measured by the local check
static int walked_count = 0;
static uint32_t* walked_mark = 0; // per walk position: the check that measured it
static uint32_t walked_epoch = 0;
static int walked_size = 0;
plane_check_counts plane_check_stats = {0, 0, 0, 0, 0};

// v, or the float just above it.
static inline float round_up(double v)
{
    float f = (float)v;
    return (double)f < v ? nextafterf(f, INFINITY) : f;
}

static bool walked_reserve(int n)
{
    if (n <= walked_size) return true;
    int size = n + n / 2 + 64;
    int* a = (int*)realloc(walked_at, sizeof(int) * size);
    if (!a) return false;
    walked_at = a;
    uint32_t* m = (uint32_t*)realloc(walked_mark, sizeof(uint32_t) * size);
    if (!m) return false;
    walked_mark = m;
    for (int i = walked_size; i < size; i++) walked_mark[i] = 0;
    walked_size = size;
    return true;
}

// Makes a_w and r_w of every table entry for the update starting (near_ready when done).
static void near_begin()
{
    const int k = crit_count;
    const int n = vertex_table_count;
    const facet* b = polytope.best_facet;
    if (!polytope.new_vertex || !b || !walked_reserve(n + 1)) return;
    if (n > near_size) {
        int size = n + n / 2 + 64;
        float* a = (float*)realloc(near_a, sizeof(float) * size);
        if (!a) return;
        near_a = a;
        float* r = (float*)realloc(near_r, sizeof(float) * size);
        if (!r) return;
        near_r = r;
        int* pick = (int*)realloc(near_pick, sizeof(int) * size);
        if (!pick) return;
        near_pick = pick;
        near_size = size;
    }
    const float* x = polytope.new_vertex->coords;
    double w_top = 0.0;
    for (int i = 0; i < k; i++) {
        near_n0[i] = b->coef[2 + i];
        if (fabs((double)x[i]) > w_top) w_top = fabs((double)x[i]);
    }
    // (rounded up by 1e-6 of themselves, far above the rounding to single precision)
    double r_top = 0.0, a_top = 0.0;
    for (int j = 0; j < n; j++) {
        const float* w = vertex_table + j * k;
        double a = 0.0, r = 0.0, top = 0.0;
        for (int i = 0; i < k; i++) {
            double d = (double)w[i] - (double)x[i];
            a += (double)near_n0[i] * d;
            r += d * d;
            double m = fabs((double)w[i]);
            top = m > top ? m : top;
        }
        a += fabs(a) * 1e-6;
        r = sqrt(r) * (1.0 + 1e-6);
        near_a[j] = (float)a;
        near_r[j] = (float)r;
        r_top = r > r_top ? r : r_top;
        a_top = fabs(a) > a_top ? fabs(a) : a_top;
        w_top = top > w_top ? top : w_top;
    }
    if (!isfinite(w_top) || !isfinite(r_top) || !isfinite(a_top)) return;
    near_w = w_top;
    near_rmax = r_top;
    near_amax = a_top;
    near_ready = true;
}

// The offset hull_check_facet leaves for the largest distance maxd and the smallest named mind.
static inline float checked_offset(float offset, float maxd, float mind)
{
    if (mind == 1e6f) return offset;
    float spread = maxd - mind;
    if (spread != 0.0f) mind += ldexpf(spread, -1);
    return offset - mind;
}

// hull_check_facet over the vertices that matter (see above), with the sums kept for the
// naming; false (nothing changed) when it cannot run, and the full walk is made.
static bool check_local(facet* n, int16_t* result)
{
    const int k = crit_count;
    const int total = vertex_table_count;
    if (!near_ready || !polytope.new_vertex || total + 1 > walked_size) return false;
    const float* c = n->coef;
    const float* x = polytope.new_vertex->coords;
    // the facet's part of the bound
    double s_x = c[1], delta = 0.0, n1 = 0.0, n_top = 0.0;
    for (int i = 0; i < k; i++) {
        s_x += (double)c[2 + i] * x[i];
        double d = (double)c[2 + i] - near_n0[i];
        delta += d * d;
        n1 += fabs((double)c[2 + i]);
        if (fabs((double)c[2 + i]) > n_top) n_top = fabs((double)c[2 + i]);
    }
    delta = sqrt(delta) * (1.0 + 1e-12);
    const double c1 = fabs((double)c[1]);
    const double slack = 1e-6 * (c1 + n1 * near_w + fabs(s_x) + delta * near_rmax + near_rmax) + 1e-30;
    const float m_up = round_up((c1 > n_top * near_w ? c1 : n_top * near_w) * (1.0 + 1e-6));
    if (!(slack < 1e300) || !(m_up < INFINITY)) return false;  // (not a number, or no bound)
    if (++walked_epoch == 0) {
        for (int i = 0; i < walked_size; i++) walked_mark[i] = 0;
        walked_epoch = 1;
    }
    plane_check_stats.checks++;
    int id_new = 32 * polytope.last_word;
    for (uint32_t b = polytope.id_mask; b && b != 0x80000000u; b <<= 1) id_new++;
    // walk position t: the new vertex (0) or table entry total - t, identifier id_new - t
    const int last = total < id_new ? total : id_new;
    const float before = c[1];
    float maxd = -1e6f;
    float mind = 1e6f;
    walked_count = 0;
    auto measure = [&](int t, bool named) {
        const float* w = t == 0 ? x : vertex_table + (total - t) * k;
        float m;
        double sum = facet_sum(c, w, &m);
        walk_sums[t] = sum;
        walk_terms[t] = m;
        walked_mark[t] = walked_epoch;
        walked_at[walked_count++] = t;
        float d = (float)facet_sum_cancel(sum, m);
        if (d > maxd) maxd = d;
        if (named && d < mind) mind = d;
    };
    // a vertex is passed over when a_w + delta r_w stays below this: its sum then stays below
    // maxd, clear of the cancellation rule, and clear of the bound note_plane keeps for after
    auto threshold = [&](float maxd_now, float after) {
        const plane_move p = plane_move_for(before, after);
        double t = -(double)scaled_by(m_up, polytope.distance_tolerance);
        if ((double)maxd_now < t) t = (double)maxd_now;
        double clear = -plane_bound(p, m_up) - p.move;
        if (clear < t) t = clear;
        return t - s_x - slack;
    };
    // the named vertices, newest first
    for (int i = polytope.last_word; i >= 0; i--) {
        bool past = false;
        for (uint32_t w = n->incidence[i]; w; w &= w - 1) {
            int t = id_new - (32 * i + 31 - bit_lowest(w));
            if (t < 0) continue;
            if (t > last) {
                past = true;
                break;
            }
            measure(t, true);
        }
        if (past) break;
    }
    if (walked_mark[0] != walked_epoch) measure(0, false);
    // every other vertex whose bound does not rule it out (a bound that is not a number does not)
    const int first = total - last;
    const float after_guess = checked_offset(before, maxd, mind);
    double limit = threshold(maxd, after_guess);
    // The test runs in single precision, which two roundings put off by at most 2^-23 of
    // |a_w| + delta r_w: the limit is lowered by more than that. The candidates are gathered
    // without a branch, then measured.
    const float delta_f = round_up(delta);
    const double err = 2.5e-7 * (near_amax + (double)delta_f * near_rmax);
    auto single_limit = [&](double l) {
        double v = l - err;
        float f = (float)v;
        return (double)f > v ? nextafterf(f, -INFINITY) : f;
    };
    auto gather = [&](float l) {
        int c = 0;
        for (int j = first; j < total; j++) {
            near_pick[c] = j;
            c += !(near_a[j] + delta_f * near_r[j] < l);
        }
        for (int i = 0; i < c; i++)
            if (walked_mark[total - near_pick[i]] != walked_epoch) measure(total - near_pick[i], false);
    };
    gather(single_limit(limit));
    // the largest distance may have grown, the offset then moves farther: the vertices passed
    // over stay below it (it only grew) but are judged again for the final move
    const float after = checked_offset(before, maxd, mind);
    if (after != after_guess) {
        plane_check_stats.judged_again++;
        const float maxd_then = maxd;
        gather(single_limit(threshold(maxd, after)));
        if (maxd != maxd_then) {  // cannot happen: those vertices were below the earlier largest
            plane_check_stats.bound_failures++;
            return false;
        }
    }
    plane_check_stats.measured += walked_count;
    plane_check_stats.vertices += last + 1;
    // the end of hull_check_facet, as the full walk does it
    if (mind != 1e6f) {
        float spread = maxd - mind;
        if (spread != 0.0f) {
            float half = ldexpf(spread, -1);
            mind += half;
            if (half > polytope.max_inconsistency) {
                polytope.max_inconsistency = half;
                if (half > check_limit && polytope.facet_check) {
                    *result = approx_imprecise;
                    return true;
                }
            }
        }
        n->coef[1] -= mind;
    }
    // the walk positions measured (besides the new vertex) that may lie on the moved plane
    const plane_move p = plane_move_for(before, n->coef[1]);
    int count = 0;
    for (int i = 0; i < walked_count; i++) {
        int t = walked_at[i];
        if (t > 0 && !(fabs(walk_sums[t] + p.move) > plane_bound(p, walk_terms[t]))) plane_near[count++] = t;
    }
    note_plane_done(n, count);
    *result = approx_ok;
    return true;
}

int16_t hull_check_facet(facet* n)
{
    if (polytope.progress_level >= 3 && polytope.facet_check) facet_dump(n);
    plane_near_count = -1;
    const bool keep = vertex_table_ready && walk_reserve(vertex_table_count + 1);
    if (keep && polytope.check_local) {
        int16_t result;
        if (check_local(n, &result)) return result;
    }
    const float before = n->coef[1];
    int walked = 0;
    float maxd = -1e6f;
    float mind = 1e6f;
    int word = polytope.last_word;
    uint32_t bit = polytope.id_mask;
    vertex_walk w;
    for (const float* x = walk_start(&w); x && word >= 0; x = walk_next(&w)) {
        float m;
        double sum = facet_sum(n->coef, x, &m);
        if (keep) {
            walk_sums[walked] = sum;
            walk_terms[walked] = m;
        }
        walked++;
        float d = (float)facet_sum_cancel(sum, m);
        if (d > maxd) maxd = d;
        if ((n->incidence[word] & bit) && d < mind) mind = d;
        if (bit == 0x80000000u) {
            bit = 1;
            word--;
        } else {
            bit <<= 1;
        }
    }
    if (mind == 1e6f) {  // names no vertex: nothing to centre on
        if (keep) note_plane(n, before, walked);
        return approx_ok;
    }
    float spread = maxd - mind;
    if (spread != 0.0f) {
        float half = ldexpf(spread, -1);
        mind += half;
        if (half > polytope.max_inconsistency) {
            polytope.max_inconsistency = half;
            if (half > check_limit && polytope.facet_check) return approx_imprecise;
        }
    }
    n->coef[1] -= mind;
    if (keep) note_plane(n, before, walked);
    return approx_ok;
}

// Names on facet n every older vertex that lies on it within tol_on_facet, as the
// classification would judge it. A new facet is built through its ridge and the new vertex only;
// where more vertices lie in its hyperplane (a face with more vertices than a simplex, or a
// rotation whose offset drifted within the tolerance) they are named as well, so that the
// incidence says which vertices lie on each facet and copies of one face can be recognised.
void facet_name_vertices(facet* n)
{
    if (plane_near_count >= 0 && vertex_table_ready && plane_facet == n &&
        memcmp(plane_coef, n->coef, polytope.coef_bytes) == 0) {
        // only the vertices the facet check found near the plane; identifier of walk position t
        // is the new vertex's minus t
        int id_new = 32 * polytope.last_word;
        for (uint32_t b = polytope.id_mask; b && b != 0x80000000u; b <<= 1) id_new++;
        for (int c = 0; c < plane_near_count; c++) {
            int t = plane_near[c];
            int id = id_new - t;
            uint32_t bit = 0x80000000u >> (id & 31);
            uint32_t* word = &n->incidence[id >> 5];
            if (*word & bit) continue;
            const float* x = vertex_table + (vertex_table_count - t) * crit_count;
            if ((float)fabs(facet_distance_inline(n->coef, x)) <= tol_on_facet) *word |= bit;
        }
        plane_near_count = -1;
        return;
    }
    plane_near_count = -1;
    int word = polytope.last_word;
    uint32_t bit = polytope.id_mask;
    vertex_walk w;
    walk_start(&w);
    for (const float* x = walk_next(&w); x; x = walk_next(&w)) {
        if (bit == 0x80000000u) {
            bit = 1;
            word--;
        } else {
            bit <<= 1;
        }
        if (word < 0) break;
        if (n->incidence[word] & bit) continue;
        if ((float)fabs(facet_distance_inline(n->coef, x)) <= tol_on_facet)
            n->incidence[word] |= bit;
    }
}

void vertex_table_begin()
{
    vertex_table_ready = vertex_table_sync();
    near_ready = false;
    if (vertex_table_ready && polytope.check_local) near_begin();
}

void vertex_table_end()
{
    vertex_table_ready = false;  // callers outside an update walk the list
}
