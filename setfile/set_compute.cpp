// One round of the attainable-set run, and the bases it keeps for the LPs' starts.
//
// Consecutive directions of the refinement are far apart (the facet it estimates next need not
// lie near the last one), but every new facet passes through a vertex found shortly before, so
// an earlier direction lies almost on top of it, and its optimal basis is a few pivots from the
// new optimum. The LPs of a run differ only in their costs, so any kept basis is feasible.
#include "setfile/set_compute.h"

#include <stdlib.h>
#include <string.h>

#include "approx/approx.h"
#include "lp/lp_basis.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_optimum.h"

set_compute_record set_compute;

static const int32_t first_room = 256;   // directions and bases kept before the first growth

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

// The kept basis optimal for the earlier direction nearest to d (largest cosine; directions are
// unit normals), or -1 when none is kept.
static int32_t nearest_basis(const float* d)
{
    const int32_t k = set_compute.k;
    const float* v = set_compute.direction;
    int32_t best = -1;
    float best_dot = -2.0f;
    for (int32_t s = 0; s < set_compute.directions; s++, v += k) {
        float dot = 0.0f;
        for (int32_t t = 0; t < k; t++) dot += v[t] * d[t];
        if (dot > best_dot) {
            best_dot = dot;
            best = s;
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
    s.direction_basis[s.directions++] = id;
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
