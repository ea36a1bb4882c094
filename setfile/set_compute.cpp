// One round of the attainable-set run, and the bases it keeps for the LPs' starts.
//
// Consecutive directions of the refinement are far apart (the facet it estimates next need not
// lie near the last one), but every new facet passes through a vertex found shortly before, so
// an earlier direction lies almost on top of it, and its optimal basis is a few pivots from the
// new optimum. The LPs of a run differ only in their costs, so any kept basis is feasible.
#include "setfile/set_compute.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "approx/approx.h"
#include "lp/lp_basis.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_optimum.h"

set_compute_record set_compute;

static const int32_t first_room = 256;   // directions and bases kept before the first growth

// The grid of directions: cells of this side in each component of a unit direction. A direction
// within grid_cell of d lies in d's cell or a neighbouring one, so a candidate found there that
// near is the nearest of all; the margin covers the rounding of the cell boundaries.
static const float grid_cell = 0.1f;
static const float grid_sure = 0.9f * grid_cell;
static const int16_t grid_max_k = 6;      // 3^k neighbouring cells; more criteria search all
static const int32_t grid_first_room = 1024;

int16_t set_compute_begin(int16_t lp_start, int16_t m, int16_t k)
{
    set_compute_end();
    set_compute.lp_start = lp_start;
    set_compute.m = m;
    set_compute.k = k;
    return 0;
}

void set_compute_end()
{
    free(set_compute.direction);
    free(set_compute.direction_basis);
    free(set_compute.basis);
    free(set_compute.basis_hash);
    free(set_compute.cell_next);
    free(set_compute.cell_key);
    free(set_compute.cell_head);
    memset(&set_compute, 0, sizeof set_compute);
    set_compute.current = -1;
}

static uint64_t header_hash(const int16_t* h, int32_t m)
{
    uint64_t x = 1469598103934665603ull;
    for (int32_t i = 0; i < m; i++) x = (x ^ (uint16_t)h[i]) * 1099511628211ull;
    return x;
}

// Doubles *room (from first_room) so that it exceeds used, reallocating the arrays given with
// their element sizes. Result: false when memory is short (the arrays stay as they were).
static bool grow(int32_t used, int32_t* room, void** a, size_t a_size, void** b, size_t b_size)
{
    if (used < *room) return true;
    int32_t r = *room ? 2 * *room : first_room;
    void* na = realloc(*a, a_size * (size_t)r);
    if (!na) return false;
    *a = na;
    void* nb = realloc(*b, b_size * (size_t)r);
    if (!nb) return false;
    *b = nb;
    *room = r;
    return true;
}

// The grid cell coordinate of a direction component.
static inline int32_t cell_of(float v)
{
    int32_t c = (int32_t)floorf((v + 1.0f) / grid_cell);
    return c < 0 ? 0 : c > 255 ? 255 : c;
}

static inline uint64_t cell_pack(const int32_t* c, int32_t k)
{
    uint64_t key = 0;
    for (int32_t t = 0; t < k; t++) key = (key << 8) | (uint64_t)c[t];
    return key + 1;
}

static inline uint32_t cell_slot(uint64_t key, int32_t room)
{
    return (uint32_t)((key * 0x9E3779B97F4A7C15ull) >> 32) & (uint32_t)(room - 1);
}

// The slot of a cell's key in the table, or the free slot where it belongs.
static int32_t cell_find(uint64_t key)
{
    int32_t room = set_compute.cell_room;
    uint32_t s = cell_slot(key, room);
    while (set_compute.cell_key[s] != 0 && set_compute.cell_key[s] != key)
        s = (s + 1) & (uint32_t)(room - 1);
    return (int32_t)s;
}

// Adds direction index s (already stored) to the grid; false when memory is short (the grid is
// then dropped and every search looks at all directions).
static bool grid_add(int32_t s)
{
    set_compute_record& g = set_compute;
    if (g.cell_room == 0 || 2 * (g.cells + 1) > g.cell_room) {
        int32_t room = g.cell_room ? 2 * g.cell_room : grid_first_room;
        uint64_t* key = (uint64_t*)calloc(room, sizeof(uint64_t));
        int32_t* head = (int32_t*)malloc(sizeof(int32_t) * room);
        if (!key || !head) {
            free(key);
            free(head);
            return false;
        }
        uint64_t* old_key = g.cell_key;
        int32_t* old_head = g.cell_head;
        int32_t old_room = g.cell_room;
        g.cell_key = key;
        g.cell_head = head;
        g.cell_room = room;
        for (int32_t o = 0; o < old_room; o++)
            if (old_key[o]) {
                int32_t slot = cell_find(old_key[o]);
                key[slot] = old_key[o];
                head[slot] = old_head[o];
            }
        free(old_key);
        free(old_head);
    }
    const int32_t k = g.k;
    int32_t c[approx_max_criteria];
    for (int32_t t = 0; t < k; t++) c[t] = cell_of(g.direction[(size_t)s * k + t]);
    uint64_t key = cell_pack(c, k);
    int32_t slot = cell_find(key);
    if (g.cell_key[slot] == 0) {
        g.cell_key[slot] = key;
        g.cell_head[slot] = -1;
        g.cells++;
    }
    g.cell_next[s] = g.cell_head[slot];
    g.cell_head[slot] = s;
    return true;
}

static inline float dot_with(int32_t s, const float* d)
{
    const int32_t k = set_compute.k;
    const float* v = set_compute.direction + (size_t)s * k;
    float dot = 0.0f;
    for (int32_t t = 0; t < k; t++) dot += v[t] * d[t];
    return dot;
}

// The earlier direction nearest to d among d's cell and its neighbours, or -1 when none of them
// holds one surely nearest of all. Ties go to the earliest direction, as in the full search.
static int32_t grid_nearest(const float* d)
{
    const int32_t k = set_compute.k;
    int32_t c[approx_max_criteria], probe[approx_max_criteria], off[approx_max_criteria];
    for (int32_t t = 0; t < k; t++) {
        c[t] = cell_of(d[t]);
        off[t] = -1;
    }
    int32_t best = -1;
    float best_dot = -2.0f;
    for (;;) {
        bool inside = true;
        for (int32_t t = 0; t < k; t++) {
            probe[t] = c[t] + off[t];
            inside = inside && probe[t] >= 0 && probe[t] <= 255;
        }
        if (inside) {
            int32_t slot = cell_find(cell_pack(probe, k));
            if (set_compute.cell_key[slot] != 0)
                for (int32_t s = set_compute.cell_head[slot]; s >= 0; s = set_compute.cell_next[s]) {
                    float dot = dot_with(s, d);
                    if (dot > best_dot || (dot == best_dot && s < best)) {
                        best_dot = dot;
                        best = s;
                    }
                }
        }
        int32_t t = 0;
        while (t < k && off[t] == 1) off[t++] = -1;
        if (t == k) break;
        off[t]++;
    }
    // |v - d|^2 = 2 - 2 v.d for unit vectors
    if (best >= 0 && 2.0f - 2.0f * best_dot <= grid_sure * grid_sure) return best;
    return -1;
}

// The kept basis optimal for the earlier direction nearest to d (largest cosine; directions are
// unit normals), or -1 when none is kept.
static int32_t nearest_basis(const float* d)
{
    int32_t best = set_compute.cell_room > 0 ? grid_nearest(d) : -1;
    if (best < 0) {
        float best_dot = -2.0f;
        for (int32_t s = 0; s < set_compute.directions; s++) {
            float dot = dot_with(s, d);
            if (dot > best_dot) {
                best_dot = dot;
                best = s;
            }
        }
    }
    return best < 0 ? -1 : set_compute.direction_basis[best];
}

// Keeps the store's optimal basis for direction d (a basis seen before is kept once).
static void keep_optimum(const float* d)
{
    set_compute_record& s = set_compute;
    const int32_t m = s.m;
    if (!grow(s.bases, &s.basis_room, (void**)&s.basis, sizeof(int16_t) * m,
              (void**)&s.basis_hash, sizeof(uint64_t)) ||
        !grow(s.directions, &s.direction_room, (void**)&s.direction, sizeof(float) * s.k,
              (void**)&s.direction_basis, sizeof(int32_t)))
        return;
    int16_t* h = s.basis + (size_t)s.bases * m;
    if (lp_basis_save(h, (int16_t)m) != lp_ok) return;
    uint64_t x = header_hash(h, m);
    int32_t id = -1;
    // The optimum is most often the basis the LP started from.
    if (s.current >= 0 && s.basis_hash[s.current] == x &&
        !memcmp(s.basis + (size_t)s.current * m, h, sizeof(int16_t) * m))
        id = s.current;
    for (int32_t b = 0; id < 0 && b < s.bases; b++)
        if (s.basis_hash[b] == x && !memcmp(s.basis + (size_t)b * m, h, sizeof(int16_t) * m))
            id = b;
    if (id < 0) {
        id = s.bases++;
        s.basis_hash[id] = x;
    }
    memcpy(s.direction + (size_t)s.directions * s.k, d, sizeof(float) * s.k);
    s.direction_basis[s.directions] = id;
    if (s.k <= grid_max_k && s.cell_room >= 0) {
        bool ok = true;
        if (s.cell_next_room != s.direction_room) {
            int32_t* next = (int32_t*)realloc(s.cell_next, sizeof(int32_t) * s.direction_room);
            ok = next != nullptr;
            if (ok) {
                s.cell_next = next;
                s.cell_next_room = s.direction_room;
            }
        }
        if (!ok || !grid_add(s.directions)) {
            // without the grid (for the rest of the run) every search looks at all directions
            free(s.cell_key);
            free(s.cell_head);
            s.cell_key = nullptr;
            s.cell_head = nullptr;
            s.cell_room = -1;
            s.cells = 0;
        }
    }
    s.directions++;
    s.current = id;
}

void set_compute_start_lp(const float* d, int16_t m)
{
    if (set_compute.lp_start != set_start_nearest || set_compute.m != m) return;
    int32_t b = nearest_basis(d);
    if (b < 0 || b == set_compute.current) return;
    // a basis that cannot be restored leaves the store's own in place
    set_compute.current = -1;
    if (lp_basis_restore(set_compute.basis + (size_t)b * m, m) == lp_ok) {
        set_compute.restored++;
        set_compute.current = b;
    }
}

void set_compute_keep(const float* d, int16_t m)
{
    if (set_compute.lp_start != set_start_nearest || set_compute.m != m) return;
    keep_optimum(d);
}

int16_t set_compute_round(int16_t m, int16_t n, int16_t c, int16_t* state)
{
    bool nearest = set_compute.lp_start == set_start_nearest && set_compute.k == crit_count;
    if (nearest) set_compute_start_lp(approx_direction, m);
    int16_t r = lp_set_objective(approx_direction, crit_columns, crit_count);
    if (r == lp_ok) r = lp_solve(m, n, c);
    if (r != lp_optimal) return r;
    if (set_optimum_point(approx_point, crit_columns, crit_count, lp.basis_header, lp.x_basic, m) !=
        set_optimum_ok)
        return lp_infeasible;
    if (nearest) set_compute_keep(approx_direction, m);
    *state = approx_step(approx_direction, approx_point, approx_point_ready);
    return lp_optimal;
}
