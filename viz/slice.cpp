// The half-plane system of a set, the angular sweep, slice polygons and the frontier; see
// slice.h.
//
// design: every facet a.y + c <= 0 of the set becomes, for the pair (x, y) and a slice point z,
// the half-plane a_x x + a_y y + r <= 0 with r = c + sum of a_k z_k over the other criteria.
// Each is kept normalised by its dominant coefficient, so that its violation at a point costs
// two multiplications, and ordered once by a pseudo-angle of its outward normal. A sweep then
// walks the half-planes in that order, keeping a chain of vertices of the intersection so far:
// each new half-plane cuts vertices off the chain's end and adds the crossing with the line
// before it. Two scaffold vertices (the box's lower corners) start the chain; once every
// half-plane has been seen, the first lines of the chain are applied again to close it.
#include "viz/slice.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "base/scaled.h"

const float tol_on_line = 1e-4f;
const float tol_degenerate = 1e-5f;
const float tol_far = 2.0f;
const float tol_parallel = 5e-5f;


void free_projection(int16_t set)
{
    if (set < 0 || set >= viz_set_count) return;
    viz_projection_free(&viz.set_records[set]);
}

static void fold_signs(halfplane* h);

// |a| <= |b| by the bit patterns with the sign bit cleared.
static int magnitude_le(float a, float b)
{
    return (float_bits(a) & 0x7FFFFFFF) <= (float_bits(b) & 0x7FFFFFFF);
}

// A point lies on a facet, or inside the set, within this fraction of the set's diagonal. The
// tests only widen the facets' ranges when they take in a point too many, which costs time,
// never a wrong slice; a point they missed would narrow a range and cost a facet.
static const float tol_range_point = 1e-4f;

// The ranges of set record r's facets over its points on them (see facet_ranges). Result: the
// ranges, or null when memory runs out (the slices then sweep every facet).
static facet_ranges* compute_ranges(const set_record* r)
{
    const set_data* d = r->data;
    const int n = d->crit_count, m = d->facet_count, v = d->point_count;
    facet_ranges* f = (facet_ranges*)calloc(1, sizeof(facet_ranges));
    float* dist = (float*)malloc(sizeof(float) * (size_t)m);
    if (f) {
        f->lo = (float*)malloc(sizeof(float) * (size_t)n * m);
        f->hi = (float*)malloc(sizeof(float) * (size_t)n * m);
        f->set_lo = (float*)malloc(sizeof(float) * (size_t)n);
        f->set_hi = (float*)malloc(sizeof(float) * (size_t)n);
        f->pad = (float*)malloc(sizeof(float) * (size_t)n);
    }
    if (!f || !dist || !f->lo || !f->hi || !f->set_lo || !f->set_hi || !f->pad) {
        viz_ranges_free(f);
        free(dist);
        return 0;
    }
    const float* a = d->facets;
    const float* p = d->points;
    // The diagonal of the points' box sets the scale of both tests.
    double diag2 = 0;
    for (int k = 0; k < n; k++) {
        float lo = p[(size_t)k * v], hi = lo;
        for (int i = 1; i < v; i++) {
            lo = fminf(lo, p[(size_t)k * v + i]);
            hi = fmaxf(hi, p[(size_t)k * v + i]);
        }
        diag2 += (double)(hi - lo) * (hi - lo);
        f->set_lo[k] = INFINITY;
        f->set_hi[k] = -INFINITY;
    }
    const float tol = (float)(tol_range_point * sqrt(diag2));
    // The facets with unit normals, criterion by criterion, so that a point's distances to
    // every plane come from n + 1 passes over contiguous rows.
    float* unit = (float*)malloc(sizeof(float) * (size_t)(n + 1) * m);
    if (!unit) {
        viz_ranges_free(f);
        free(dist);
        return 0;
    }
    for (int j = 0; j < m; j++) {
        double s = 0;
        for (int k = 0; k < n; k++) s += (double)a[(size_t)k * m + j] * a[(size_t)k * m + j];
        const float inv = s > 0 ? (float)(1.0 / sqrt(s)) : 0.0f;
        for (int k = 0; k <= n; k++) unit[(size_t)k * m + j] = a[(size_t)k * m + j] * inv;
        for (int k = 0; k < n; k++) {
            f->lo[(size_t)k * m + j] = INFINITY;
            f->hi[(size_t)k * m + j] = -INFINITY;
        }
    }
    for (int i = 0; i < v; i++) {
        // Distances of point i to every facet's plane, positive outside.
        memcpy(dist, unit + (size_t)n * m, sizeof(float) * (size_t)m);
        for (int k = 0; k < n; k++) {
            const float pk = p[(size_t)k * v + i];
            const float* row = unit + (size_t)k * m;
            for (int j = 0; j < m; j++) dist[j] += row[j] * pk;
        }
        // Four running maxima keep the pass free of one long chain of comparisons.
        float w0 = -INFINITY, w1 = -INFINITY, w2 = -INFINITY, w3 = -INFINITY;
        int j = 0;
        for (; j + 4 <= m; j += 4) {
            w0 = dist[j] > w0 ? dist[j] : w0;
            w1 = dist[j + 1] > w1 ? dist[j + 1] : w1;
            w2 = dist[j + 2] > w2 ? dist[j + 2] : w2;
            w3 = dist[j + 3] > w3 ? dist[j + 3] : w3;
        }
        for (; j < m; j++) w0 = dist[j] > w0 ? dist[j] : w0;
        const float worst = fmaxf(fmaxf(w0, w1), fmaxf(w2, w3));
        if (!(worst <= tol)) continue;   // a support point outside the set
        for (int k = 0; k < n; k++) {
            const float pk = p[(size_t)k * v + i];
            f->set_lo[k] = fminf(f->set_lo[k], pk);
            f->set_hi[k] = fmaxf(f->set_hi[k], pk);
        }
        for (j = 0; j < m; j++) {
            if (!(dist[j] >= -tol)) continue;   // inside the set, so at most tol outside
            for (int k = 0; k < n; k++) {
                const float pk = p[(size_t)k * v + i];
                float* lo = &f->lo[(size_t)k * m + j];
                float* hi = &f->hi[(size_t)k * m + j];
                if (pk < *lo) *lo = pk;
                if (pk > *hi) *hi = pk;
            }
        }
    }
    free(unit);
    for (int k = 0; k < n; k++) {
        const float extent = f->set_hi[k] - f->set_lo[k];
        f->pad[k] = fmaxf(tol, extent > 0 ? tol_range_point * extent : 0.0f);
    }
    free(dist);
    return f;
}

// Whether most facets got a range: a set stored without its vertices (only a point or two)
// gives none, and its slices gain nothing from the buckets.
static int ranges_found(const facet_ranges* f, int m)
{
    int found = 0;
    for (int j = 0; j < m; j++) found += f->lo[j] <= f->hi[j];
    return 2 * found > m;
}

// Facet j's range in criterion k with the slack, or everything when no point was found on it.
static void facet_range(const facet_ranges* f, int m, int j, int k, float* lo, float* hi)
{
    *lo = f->lo[(size_t)k * m + j];
    *hi = f->hi[(size_t)k * m + j];
    if (!(*lo <= *hi)) {
        *lo = -INFINITY;
        *hi = INFINITY;
        return;
    }
    *lo -= f->pad[k];
    *hi += f->pad[k];
}

// The bucket of value t in criterion k of system s (clamped into the buckets).
static int bucket_of(const halfplane_system* s, int k, float t)
{
    const float b = (t - s->bucket_lo[k]) / s->bucket_width[k];
    if (!(b >= 0)) return 0;
    if (b >= range_buckets) return range_buckets - 1;
    return (int)b;
}

// Lists the active facets of system s by bucket for every criterion but x and y. Result 0, or
// -1 when memory runs out (the slices then sweep every facet).
static int build_buckets(halfplane_system* s, const facet_ranges* f)
{
    const int n = s->n, m = s->m, per = range_buckets + 1;
    s->bucket_start = (int32_t*)calloc((size_t)n * per, sizeof(int32_t));
    s->bucket_lo = (float*)calloc((size_t)n, sizeof(float));
    s->bucket_width = (float*)calloc((size_t)n, sizeof(float));
    int32_t* cursor = (int32_t*)malloc(sizeof(int32_t) * (size_t)per);
    if (!s->bucket_start || !s->bucket_lo || !s->bucket_width || !cursor) {
        free(cursor);
        return -1;
    }
    // The sizes first: bucket b's count goes to start[b + 1], then the counts are summed up.
    int32_t total = 0;
    for (int k = 0; k < n; k++) {
        int32_t* start = s->bucket_start + (size_t)k * per;
        start[0] = total;
        if (k == s->x || k == s->y) {
            for (int b = 1; b < per; b++) start[b] = total;
            continue;
        }
        const float lo = f->set_lo[k] - f->pad[k], hi = f->set_hi[k] + f->pad[k];
        s->bucket_lo[k] = lo;
        s->bucket_width[k] = hi > lo ? (hi - lo) / range_buckets : 1.0f;
        for (int q = 1; q < s->active; q++) {
            if (s->order[q] < box_sides) continue;
            float a, b;
            facet_range(f, m, s->order[q] - box_sides, k, &a, &b);
            for (int u = bucket_of(s, k, a); u <= bucket_of(s, k, b); u++) start[u + 1]++;
        }
        for (int b = 1; b < per; b++) start[b] += start[b - 1];
        total = start[per - 1];
    }
    s->bucket_pos = (int16_t*)malloc(sizeof(int16_t) * (size_t)(total > 0 ? total : 1));
    if (!s->bucket_pos) {
        free(cursor);
        return -1;
    }
    // Then the entries, bucket by bucket in sweep order.
    for (int k = 0; k < n; k++) {
        if (k == s->x || k == s->y) continue;
        memcpy(cursor, s->bucket_start + (size_t)k * per, sizeof(int32_t) * (size_t)per);
        for (int q = 1; q < s->active; q++) {
            if (s->order[q] < box_sides) continue;
            float a, b;
            facet_range(f, m, s->order[q] - box_sides, k, &a, &b);
            for (int u = bucket_of(s, k, a); u <= bucket_of(s, k, b); u++) s->bucket_pos[cursor[u]++] = (int16_t)q;
        }
    }
    free(cursor);
    return 0;
}

int16_t prepare_projection(int16_t set, int16_t x, int16_t y)
{
    if (set < 0 || set >= viz_set_count) return 2;
    set_record* r = &viz.set_records[set];
    if (r->state != set_loaded || !r->data || x < 0 || y < 0 || x >= r->n || y >= r->n || x == y)
        return 2;
    free_projection(set);

    const int n = r->n, m = r->data->facet_count, total = m + box_sides;
    halfplane_system* s = (halfplane_system*)calloc(1, sizeof(halfplane_system));
    float* keys = (float*)malloc(sizeof(float) * (size_t)total);
    if (s) {
        s->planes = (halfplane*)calloc((size_t)total, sizeof(halfplane));
        s->order = (int16_t*)calloc((size_t)total, sizeof(int16_t));
        s->applied = (float*)calloc((size_t)n, sizeof(float));
    }
    if (!s || !keys || !s->planes || !s->order || !s->applied) {
        viz_system_free(s);
        free(keys);
        return 1;
    }
    s->n = (int16_t)n;
    s->m = (int16_t)m;
    s->x = x;
    s->y = y;

    static const halfplane sides[box_sides] = {
        {0, 1.0f, 0.0f, 0.0f, 0, 0, 0},
        {code_dom_y, 1.0f, 0.0f, 0.0f, 0, 0, 0},
        {code_negative, -1.0f, 0.0f, 0.0f, 0, 0, 0},
        {code_dom_y | code_negative, -1.0f, 0.0f, 0.0f, 0, 0, 0},
    };
    for (int h = 0; h < box_sides; h++) {
        s->planes[h] = sides[h];
        fold_signs(&s->planes[h]);
        keys[h] = 2.0f * h;
        s->order[h] = (int16_t)h;
    }

    const float* a = r->data->facets;
    int active = box_sides, tail = total;
    for (int j = 0; j < m; j++) {
        halfplane* hp = &s->planes[box_sides + j];
        hp->rhs = a[(size_t)n * m + j];
        const float A = a[(size_t)x * m + j], B = a[(size_t)y * m + j];
        float D, O;
        uint8_t code;
        if (magnitude_le(B, A)) {
            D = A;
            O = B;
            code = 0;
        } else {
            D = B;
            O = A;
            code = code_dom_y;
        }
        if (fabsf(D) < tol_degenerate) {
            // Bounds neither x nor y: it only decides whether the slice is empty.
            hp->code = code;
            hp->scale = 0.0f;
            hp->slope = 0.0f;
            s->order[--tail] = (int16_t)(box_sides + j);
            continue;
        }
        hp->scale = 1.0f / D;
        hp->slope = hp->scale * O;
        if (D < 0) code |= code_negative;
        hp->code = code;
        fold_signs(hp);
        float key = 2.0f * code + ((code & code_dom_y) ? -hp->slope : hp->slope);
        if (key < 0) key += 8.0f;
        keys[box_sides + j] = key;
        s->order[active++] = (int16_t)(box_sides + j);
    }
    s->active = (int16_t)active;
    // Box side 0 stays first: the sweep starts on it. Half-planes of equal angle keep their facet
    // order, so that every standard library gives the same sweep.
    std::stable_sort(s->order + 1, s->order + active,
              [keys](int16_t p, int16_t q) { return keys[p] < keys[q]; });
    free(keys);

    // The half-planes move into sweep order, and the coefficients that update their
    // right-hand sides with them, so that a sweep and a shift read memory in sequence.
    halfplane* sorted = (halfplane*)malloc(sizeof(halfplane) * (size_t)total);
    s->coef = (float*)calloc((size_t)n * total, sizeof(float));
    if (!sorted || !s->coef) {
        free(sorted);
        viz_system_free(s);
        return 1;
    }
    for (int q = 0; q < total; q++) {
        const int h = s->order[q];
        sorted[q] = s->planes[h];
        if (h < box_sides) {
            s->side_at[h] = (int16_t)q;
            continue;
        }
        for (int i = 0; i < n; i++) s->coef[(size_t)i * total + q] = a[(size_t)i * m + (h - box_sides)];
    }
    free(s->planes);
    s->planes = sorted;

    // A large set: the facets by their ranges, so that a slice looks at the facets it meets.
    if (m >= range_min_facets && viz.slice_ranges) {
        if (!r->ranges) r->ranges = compute_ranges(r);
        if (r->ranges && ranges_found(r->ranges, m) && build_buckets(s, r->ranges) != 0) {
            free(s->bucket_start);
            free(s->bucket_pos);
            s->bucket_start = 0;
            s->bucket_pos = 0;
        }
    }

    r->proj = s;
    r->projection_valid = 1;
    r->projection_x = x;
    r->projection_y = y;
    return 0;
}

int16_t use_projection(int16_t set, int16_t x, int16_t y)
{
    if (set < 0 || set >= viz_set_count) return 2;
    const set_record* r = &viz.set_records[set];
    if (r->proj && r->projection_valid && r->projection_x == x && r->projection_y == y) return 0;
    return prepare_projection(set, x, y);
}

void shift_slice_point(int16_t set, const float* z)
{
    if (set < 0 || set >= viz_set_count) return;
    set_record* r = &viz.set_records[set];
    halfplane_system* s = r->proj;
    if (!s || !r->data) return;
    const int total = s->m + box_sides;
    for (int i = 0; i < s->n; i++) {
        // The axis criteria are the plane's coordinates: their terms never enter.
        if (i == s->x || i == s->y || z[i] == s->applied[i]) continue;
        const float d = z[i] - s->applied[i];
        s->applied[i] = z[i];
        // Box sides have no coefficients here; their right-hand sides are set before a sweep.
        const float* row = s->coef + (size_t)i * total;
        halfplane* hp = s->planes;
        for (int q = 0; q < total; q++) hp[q].rhs += row[q] * d;
    }
}

void set_slice_box(int16_t set, float x_lo, float x_hi, float y_lo, float y_hi)
{
    if (set < 0 || set >= viz_set_count || !viz.set_records[set].proj) return;
    halfplane_system* s = viz.set_records[set].proj;
    s->planes[s->side_at[side_x_hi]].rhs = -x_hi;
    s->planes[s->side_at[side_y_hi]].rhs = -y_hi;
    s->planes[s->side_at[side_x_lo]].rhs = x_lo;
    s->planes[s->side_at[side_y_lo]].rhs = y_lo;
}

// Violation of half-plane h at (px, py): positive outside, negative inside, in units of the
// dominant coordinate. p[dom] + slope*p[other] + rhs*scale, negated for a negative dominant
// coefficient, with the signs and the choice of coordinate folded into ux, uy, us: negation
// is exact, so the value is the same to the bit.
static inline float violation(const halfplane* h, float px, float py)
{
    return (h->ux * px + h->uy * py) + h->us * h->rhs;
}

// Folds code, slope and scale of h into its violation coefficients.
static void fold_signs(halfplane* h)
{
    const float sign = (h->code & code_negative) ? -1.0f : 1.0f;
    const float one = sign, other = sign * h->slope;
    h->ux = (h->code & code_dom_y) ? other : one;
    h->uy = (h->code & code_dom_y) ? one : other;
    h->us = sign * h->scale;
}

// a > b for b > 0 as the bit patterns compare.
static inline int bits_gt(float a, float b) { return float_bits(a) > float_bits(b); }

enum sweep_phase { phase_sweep, phase_closing, phase_continued };

// The buffers of one sweep (viz.sweep) are kept between sweeps so that a map's slices
// allocate once.
static int sweep_buffers(int need)
{
    if (need <= viz.sweep.capacity) return 1;
    float* bx = (float*)realloc(viz.sweep.x, sizeof(float) * (size_t)need);
    if (bx) viz.sweep.x = bx;
    float* by = (float*)realloc(viz.sweep.y, sizeof(float) * (size_t)need);
    if (by) viz.sweep.y = by;
    int16_t* bl = (int16_t*)realloc(viz.sweep.lines, sizeof(int16_t) * (size_t)need);
    if (bl) {
        // Line entries are read only where a sweep wrote them; zeros keep any other read on
        // box side 0.
        memset(bl + viz.sweep.capacity, 0, sizeof(int16_t) * (size_t)(need - viz.sweep.capacity));
        viz.sweep.lines = bl;
    }
    if (!bx || !by || !bl) return 0;
    viz.sweep.capacity = need;
    return 1;
}

// The sweep positions a slice of a large set needs, into viz.sweep.picked in sweep order: the
// box sides and the facets whose range holds the slice's value in the criterion whose bucket
// is the smallest. Result: their count, or 0 when every position is needed (a small set, a
// value outside the set's range, no memory).
static int pick_positions(const set_record* r, const halfplane_system* s)
{
    if (!s->bucket_start || !s->bucket_pos || !r->ranges) return 0;
    const facet_ranges* f = r->ranges;
    const int per = range_buckets + 1;
    int best_k = -1;
    int32_t best_count = 0;
    for (int k = 0; k < s->n; k++) {
        if (k == s->x || k == s->y) continue;
        const float t = s->applied[k];
        // Outside the set's range the slice is empty; the whole sweep says so.
        if (!(t >= f->set_lo[k] - f->pad[k] && t <= f->set_hi[k] + f->pad[k])) return 0;
        const int b = bucket_of(s, k, t);
        const int32_t* start = s->bucket_start + (size_t)k * per;
        const int32_t count = start[b + 1] - start[b];
        if (best_k < 0 || count < best_count) {
            best_k = k;
            best_count = count;
        }
    }
    // A bucket with half the facets or more saves nothing over the plain sweep (a set stored
    // without its vertices puts every facet into every bucket).
    if (best_k < 0 || 2 * best_count >= s->active) return 0;
    const int need = best_count + box_sides;
    if (need > viz.sweep.picked_capacity) {
        int16_t* p = (int16_t*)realloc(viz.sweep.picked, sizeof(int16_t) * (size_t)need);
        if (!p) return 0;
        viz.sweep.picked = p;
        viz.sweep.picked_capacity = need;
    }
    // The box sides merged into the bucket's positions, both in sweep order.
    int16_t sides[box_sides];
    for (int h = 0; h < box_sides; h++) sides[h] = s->side_at[h];
    std::sort(sides, sides + box_sides);
    const float t = s->applied[best_k];
    const int32_t* start = s->bucket_start + (size_t)best_k * per;
    const int b = bucket_of(s, best_k, t);
    int count = 0, side = 0;
    for (int32_t e = start[b]; e < start[b + 1]; e++) {
        const int16_t q = s->bucket_pos[e];
        float lo, hi;
        facet_range(f, s->m, s->order[q] - box_sides, best_k, &lo, &hi);
        if (!(t >= lo && t <= hi)) continue;
        while (side < box_sides && sides[side] < q) viz.sweep.picked[count++] = sides[side++];
        viz.sweep.picked[count++] = q;
    }
    while (side < box_sides) viz.sweep.picked[count++] = sides[side++];
    return count;
}

int16_t intersect_halfplanes(int16_t set, slice_poly* out)
{
    slice_poly_free(out);
    if (set < 0 || set >= viz_set_count || !viz.set_records[set].proj) return 0;
    halfplane_system* s = viz.set_records[set].proj;
    const halfplane* P = s->planes;
    const int active = s->active, total = s->m + box_sides;

    const float x_hi = -P[s->side_at[side_x_hi]].rhs, y_hi = -P[s->side_at[side_y_hi]].rhs;
    const float x_lo = P[s->side_at[side_x_lo]].rhs, y_lo = P[s->side_at[side_y_lo]].rhs;
    const float S = fmaxf(x_hi - x_lo, y_hi - y_lo);
    s->box_size = S;
    // A box turned inside out (a map range from inverted levels) holds no point; the sweep
    // would otherwise keep one of its corners.
    if (!(x_lo <= x_hi && y_lo <= y_hi) || !(S > 0.0f) || !isfinite(S)) return 0;
    const float t_line = scaled_by(tol_on_line, S);
    const float t_degen = scaled_by(tol_degenerate, S);
    const float t_far = scaled_by(tol_far, S);

    for (int k = active; k < total; k++)
        if (bits_gt(P[k].rhs, t_degen)) return 0;

    if (!sweep_buffers(active + 2)) return 0;
    // A large set's slice looks at the half-planes that meet it; position 0 is box side 0.
    const int picks = pick_positions(&viz.set_records[set], s);
    const int16_t* pick = picks > 0 ? viz.sweep.picked : 0;
    const int steps = pick ? picks : active;
    float* VX = viz.sweep.x;
    float* VY = viz.sweep.y;
    int16_t* E = viz.sweep.lines;
    VX[0] = x_lo;
    VY[0] = y_lo;
    VX[1] = x_hi;
    VY[1] = y_lo;
    int last = 1, len = 2;
    E[2] = side_x_hi;
    int start = 2, start_open = 1;
    int prev = side_x_hi;
    sweep_phase phase = phase_sweep;
    int next = 1;

    for (;;) {
        int h;
        if (phase == phase_sweep) {
            if (next == steps) {
                phase = phase_closing;
                len -= start;
                h = E[start];
            } else {
                h = pick ? pick[next++] : next++;
            }
        } else {
            len--;
            start++;
            if (start > active + 1) return 0;   // nothing left to close with
            h = E[start];
            if (h >= active) return 0;
        }
        if (len < 1) return 0;
        const halfplane* H = &P[h];

        // Cut off the chain's end where it lies outside h.
        int removed = 0;
        float w = 0.0f, v = violation(H, VX[last], VY[last]);
        while (bits_gt(v, t_line)) {
            if (last == 0 || (removed && v > w) || len <= 1) return 0;
            w = v;
            removed = 1;
            last--;
            len--;
            v = violation(H, VX[last], VY[last]);
        }

        float det = 0.0f;
        const halfplane* Q = &P[prev];
        if (!removed && phase != phase_continued) {
            det = ((H->code ^ Q->code) & code_dom_y) == 0 ? H->slope - Q->slope
                                                           : 1.0f - H->slope * Q->slope;
        }

        if (v <= -t_line) {
            if (removed) {
                // The edge from the last kept vertex to the first removed one crosses h.
                const float t = -v / (w - v);
                const int q = last + 1;
                VX[q] = VX[last] + (VX[q] - VX[last]) * t;
                VY[q] = VY[last] + (VY[q] - VY[last]) * t;
                if (len == 1 && start_open && phase == phase_sweep) start = 2;
                last = q;
                len++;
            } else if (phase == phase_continued) {
                len++;
                break;
            } else {
                const float adet = fabsf(det);
                if (adet == 0.0f || bits_gt(-v, scaled_by(t_far, adet))) continue;
                const float d = (H->code & code_negative) ? -det : det;
                const float t = -v / d;
                const int q = last + 1;
                if (q >= active + 2) return 0;
                if (Q->code & code_dom_y) {
                    VY[q] = VY[last] - Q->slope * t;
                    VX[q] = VX[last] + t;
                } else {
                    VX[q] = VX[last] - Q->slope * t;
                    VY[q] = VY[last] + t;
                }
                last = q;
                len++;
            }
        } else if (phase != phase_sweep) {
            if (len <= 2) break;
        } else {
            if (!removed && fabsf(det) < tol_parallel) continue;
            if (len <= start) {
                start = start_open ? 1 : 0;
                if (len == start) start_open = 0;
                else E[start] = E[len];
            }
        }

        // Record h as the line leaving the chain's last vertex.
        if (phase != phase_sweep && start > 1) phase = phase_continued;
        else E[len] = (int16_t)h;
        prev = h;
    }

    if (len < 1) return 0;
    out->xy = (float*)malloc(sizeof(float) * 2 * (size_t)len);
    if (!out->xy) return 0;
    const int first = last - len + 1;
    for (int i = 0; i < len; i++) {
        out->xy[2 * i] = VX[first + i];
        out->xy[2 * i + 1] = VY[first + i];
    }
    out->count = (int16_t)len;
    return out->count;
}

int16_t slice_compute(int16_t set, int16_t x, int16_t y, const float* z, float x_lo, float x_hi,
                      float y_lo, float y_hi, slice_poly* out)
{
    slice_poly_free(out);
    if (set < 0 || set >= viz_set_count || viz.set_records[set].state != set_loaded) return slice_no_set;
    if (use_projection(set, x, y) != 0) return slice_no_system;
    shift_slice_point(set, z);
    set_slice_box(set, x_lo, x_hi, y_lo, y_hi);
    return intersect_halfplanes(set, out);
}

// Whether the edge (dx, dy) runs along the frontier for the better signs.
static int frontier_edge(float dx, float dy, int bx, int by)
{
    if (bx && by) return dx <= 0 && dy >= 0;
    if (!bx && by) return dx <= 0 && dy <= 0;
    if (bx && !by) return dx >= 0 && dy >= 0;
    return dx >= 0 && dy <= 0;
}

int16_t slice_frontier_scan(const slice_poly* p, char better_x, char better_y, int16_t* first,
                            int16_t* last)
{
    *first = *last = 0;
    const int V = p->count;
    if (V <= 0 || !p->xy) return 0;
    const int bx = better_x == '+', by = better_y == '+';
    enum { none_yet, inside_run, after_run } state = none_yet;
    for (int i = 0; i < V; i++) {
        const int j = i + 1 < V ? i + 1 : 0;
        const float dx = p->xy[2 * j] - p->xy[2 * i], dy = p->xy[2 * j + 1] - p->xy[2 * i + 1];
        if (frontier_edge(dx, dy, bx, by)) {
            if (state == after_run) {
                *first = (int16_t)i;
                break;
            }
            if (state == none_yet) {
                *first = (int16_t)i;
                state = inside_run;
            }
            *last = (int16_t)j;
        } else if (state == inside_run) {
            state = after_run;
        }
    }
    if (state == none_yet) {
        // No edge runs along the frontier: one vertex is best in both criteria (the corner
        // where the boundary turns past the frontier directions). It is the whole frontier.
        const float sx = bx ? 1.0f : -1.0f, sy = by ? 1.0f : -1.0f;
        int best = 0;
        for (int i = 1; i < V; i++) {
            const float ex = sx * p->xy[2 * i], bxv = sx * p->xy[2 * best];
            if (ex > bxv || (ex == bxv && sy * p->xy[2 * i + 1] > sy * p->xy[2 * best + 1]))
                best = i;
        }
        *first = *last = (int16_t)best;
        return 1;
    }
    return (int16_t)(*last >= *first ? *last - *first + 1 : V - *first + *last + 1);
}
