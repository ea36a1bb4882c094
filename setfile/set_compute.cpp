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

#include <algorithm>

#include "approx/approx.h"
#include "lp/lp_basis.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_optimum.h"

set_compute_record set_compute;

// One direction in the tree: its subtrees and its components side by side, so that the search
// reads one record for each direction it looks at.
struct set_tree_node {
    int32_t child[2];                 // positions of the lower and higher subtrees, -1 none
    int32_t id;                       // the direction
    float v[approx_max_criteria];     // its components
};

static const int32_t first_room = 256;   // directions and bases kept before the first growth

// The tree is rebuilt balanced when an insertion lands deeper than this many levels above twice
// log2 of its size, and a quarter of its directions came after the last rebuild (so that the
// rebuilds cost a constant share of the insertions whatever their order).
static const int32_t tree_slack_depth = 8;
// From this many directions on, the tree is also rebuilt at each doubling, laid out in the order
// the search walks it, so that the directions one search looks at lie close in memory.
static const int32_t tree_first_layout = 64;
// The search's bound on a direction's dot product is computed in double precision from single
// precision components; this margin keeps a direction it skips surely below the best one found.
static const double tree_bound_margin = 1e-5;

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
    free(set_compute.basis_slot);
    free(set_compute.tree_node);
    free(set_compute.tree_stack);
    free(set_compute.tree_gap);
    memset(&set_compute, 0, sizeof set_compute);
    set_compute.current = -1;
    set_compute.tree_root = -1;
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

static inline uint32_t hash_slot(uint64_t x, int32_t room)
{
    return (uint32_t)(x >> 32 ^ x) & (uint32_t)(room - 1);
}

// The kept basis equal to h (hash x), or -1; looks through the table, or through all bases
// when there is none.
static int32_t find_basis(const int16_t* h, uint64_t x)
{
    const set_compute_record& s = set_compute;
    const size_t size = sizeof(int16_t) * (size_t)s.m;
    if (s.basis_slot_room <= 0) {
        for (int32_t b = 0; b < s.bases; b++)
            if (s.basis_hash[b] == x && !memcmp(s.basis + (size_t)b * s.m, h, size)) return b;
        return -1;
    }
    for (uint32_t t = hash_slot(x, s.basis_slot_room);; t = (t + 1) & (uint32_t)(s.basis_slot_room - 1)) {
        int32_t b = s.basis_slot[t] - 1;
        if (b < 0) return -1;
        if (s.basis_hash[b] == x && !memcmp(s.basis + (size_t)b * s.m, h, size)) return b;
    }
}

// Enters kept basis b in the table, doubling the table first when it would be half full; a
// table that memory does not allow is given up for the rest of the run.
static void table_add(int32_t b)
{
    set_compute_record& s = set_compute;
    if (s.basis_slot_room < 0) return;
    if (2 * (b + 1) > s.basis_slot_room) {
        int32_t room = s.basis_slot_room ? 2 * s.basis_slot_room : 2 * first_room;
        int32_t* slot = (int32_t*)calloc((size_t)room, sizeof(int32_t));
        free(s.basis_slot);
        s.basis_slot = slot;
        if (!slot) {
            s.basis_slot_room = -1;
            return;
        }
        s.basis_slot_room = room;
        for (int32_t o = 0; o < b; o++) table_add(o);
    }
    uint32_t t = hash_slot(s.basis_hash[b], s.basis_slot_room);
    while (s.basis_slot[t]) t = (t + 1) & (uint32_t)(s.basis_slot_room - 1);
    s.basis_slot[t] = b + 1;
}

static inline const float* direction_of(int32_t s)
{
    return set_compute.direction + (size_t)s * set_compute.k;
}

static inline float dot_with(int32_t s, const float* d)
{
    const int32_t k = set_compute.k;
    const float* v = direction_of(s);
    float dot = 0.0f;
    for (int32_t t = 0; t < k; t++) dot += v[t] * d[t];
    return dot;
}

// Copies the nodes at positions idx[0 .. count-1] into out from position *next on, the median
// by the component of this depth first and then its lower and higher halves (the order in which
// the search walks them), linked as a balanced subtree; equal components are ordered by
// direction, so that the tree does not depend on the sort. Result: the subtree's position.
static int32_t tree_build(set_tree_node* out, int32_t* next, int32_t* idx, int32_t count,
                          int32_t depth)
{
    if (count <= 0) return -1;
    const set_tree_node* node = set_compute.tree_node;
    const int32_t axis = depth % set_compute.k;
    int32_t half = count / 2;
    std::nth_element(idx, idx + half, idx + count, [node, axis](int32_t a, int32_t b) {
        float va = node[a].v[axis], vb = node[b].v[axis];
        return va < vb || (va == vb && node[a].id < node[b].id);
    });
    int32_t at = (*next)++;
    out[at] = node[idx[half]];
    out[at].child[0] = tree_build(out, next, idx, half, depth + 1);
    out[at].child[1] = tree_build(out, next, idx + half + 1, count - half - 1, depth + 1);
    return at;
}

// Adds direction s (already stored) to the tree; false when memory is short.
static bool tree_add(int32_t s)
{
    set_compute_record& g = set_compute;
    if (g.tree_room <= s) {
        int32_t room = g.direction_room;
        set_tree_node* node = (set_tree_node*)realloc(g.tree_node, sizeof(set_tree_node) * (size_t)room);
        if (!node) return false;
        g.tree_node = node;
        int32_t* stack = (int32_t*)realloc(g.tree_stack, sizeof(int32_t) * 2 * (size_t)room);
        if (!stack) return false;
        g.tree_stack = stack;
        float* gap = (float*)realloc(g.tree_gap, sizeof(float) * (size_t)room);
        if (!gap) return false;
        g.tree_gap = gap;
        g.tree_room = room;
    }
    // the new direction takes the next free position, which is its own number
    set_tree_node* node = g.tree_node;
    const float* v = direction_of(s);
    float norm2 = 0.0f;
    for (int32_t t = 0; t < g.k; t++) {
        node[s].v[t] = v[t];
        norm2 += v[t] * v[t];
    }
    if (norm2 > g.norm2_max) g.norm2_max = norm2;
    node[s].child[0] = node[s].child[1] = -1;
    node[s].id = s;
    int32_t depth = 0;
    if (g.tree_root < 0) {
        g.tree_root = s;
    } else {
        int32_t at = g.tree_root;
        for (;;) {
            int32_t axis = depth % g.k;
            int32_t* next = &node[at].child[v[axis] < node[at].v[axis] ? 0 : 1];
            depth++;
            if (*next < 0) {
                *next = s;
                break;
            }
            at = *next;
        }
    }
    int32_t size = s + 1, levels = 0;
    while ((1 << levels) < size) levels++;
    bool deep = depth > 2 * levels + tree_slack_depth && 4 * (size - g.tree_built) >= size;
    if (deep || (size >= tree_first_layout && size >= 2 * g.tree_built)) {
        set_tree_node* out = (set_tree_node*)malloc(sizeof(set_tree_node) * (size_t)g.tree_room);
        if (out) {
            for (int32_t t = 0; t < size; t++) g.tree_stack[t] = t;
            int32_t next = 0;
            g.tree_root = tree_build(out, &next, g.tree_stack, size, 0);
            free(g.tree_node);
            g.tree_node = out;
            g.tree_built = size;
        }
    }
    return true;
}

// The earlier direction nearest to d through the tree: largest dot product, ties to the earliest
// direction, exactly as a look at every direction chooses. A subtree is skipped when the gap
// between d and its side of a split leaves no direction in it a dot product as large as the best
// one found: |v|^2 + |d|^2 - |v - d|^2 = 2 v.d, with |v|^2 at most norm2_max.
static int32_t tree_nearest(const float* d)
{
    const set_compute_record& g = set_compute;
    const int32_t k = g.k;
    double d2 = 0.0;
    for (int32_t t = 0; t < k; t++) d2 += (double)d[t] * d[t];
    const double reach = (double)g.norm2_max + d2;
    int32_t best = -1;
    float best_dot = -2.0f;
    int32_t pending = 0;
    g.tree_stack[0] = g.tree_root;
    g.tree_stack[1] = 0;
    g.tree_gap[0] = 0.0f;
    pending = 1;
    while (pending > 0) {
        pending--;
        int32_t node = g.tree_stack[2 * pending], depth = g.tree_stack[2 * pending + 1];
        if (0.5 * (reach - g.tree_gap[pending]) < (double)best_dot - tree_bound_margin) continue;
        while (node >= 0) {
            const set_tree_node& at = g.tree_node[node];
            float dot = 0.0f;   // as dot_with sums it
            for (int32_t t = 0; t < k; t++) dot += at.v[t] * d[t];
            if (dot > best_dot || (dot == best_dot && at.id < best)) {
                best_dot = dot;
                best = at.id;
            }
            int32_t axis = depth % k;
            float diff = d[axis] - at.v[axis];
            int32_t near = at.child[diff < 0.0f ? 0 : 1];
            int32_t far = at.child[diff < 0.0f ? 1 : 0];
            depth++;
            float gap = diff * diff;
            if (far >= 0 && !(0.5 * (reach - gap) < (double)best_dot - tree_bound_margin)) {
                g.tree_stack[2 * pending] = far;
                g.tree_stack[2 * pending + 1] = depth;
                g.tree_gap[pending] = gap;
                pending++;
            }
            node = near;
        }
    }
    return best;
}

int32_t set_compute_nearest(const float* d)
{
    if (set_compute.tree_room > 0 && set_compute.tree_root >= 0) return tree_nearest(d);
    int32_t best = -1;
    float best_dot = -2.0f;
    for (int32_t s = 0; s < set_compute.directions; s++) {
        float dot = dot_with(s, d);
        if (dot > best_dot) {
            best_dot = dot;
            best = s;
        }
    }
    return best;
}

// The kept basis optimal for the earlier direction nearest to d (largest cosine; directions are
// unit normals), or -1 when none is kept.
static int32_t nearest_basis(const float* d)
{
    int32_t best = set_compute_nearest(d);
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
    if (id < 0) id = find_basis(h, x);
    if (id < 0) {
        id = s.bases++;
        s.basis_hash[id] = x;
        table_add(id);
    }
    memcpy(s.direction + (size_t)s.directions * s.k, d, sizeof(float) * s.k);
    s.direction_basis[s.directions] = id;
    if (s.tree_room >= 0 && !tree_add(s.directions)) {
        // without the tree (for the rest of the run) every search looks at all directions
        free(s.tree_node);
        free(s.tree_stack);
        free(s.tree_gap);
        s.tree_node = nullptr;
        s.tree_stack = nullptr;
        s.tree_gap = nullptr;
        s.tree_room = -1;
        s.tree_root = -1;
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

void set_compute_rules(int16_t lp_start)
{
    const bool nearest = lp_start == set_start_nearest;
    lp_scaling = nearest;
    lp_method = nearest;
    lp_confirm_pivots = nearest ? set_confirm_pivots : 0;
}

int16_t set_compute_refine(int16_t m, int16_t n, int16_t c, bool choose, int16_t* state,
                           long* solved, long* switched_at, float* standard)
{
    *solved = 0;
    *switched_at = -1;
    // a stored polytope shows its range at once
    if (choose && approx_auto_tolerance(0, state, standard)) *switched_at = 0;
    *state = approx_step(approx_direction, approx_point, *state);
    for (;;) {
        while (*state == approx_solve) {
            int16_t r = set_compute_round(m, n, c, state);
            if (r != lp_optimal) return r;
            (*solved)++;
            if (choose && *switched_at < 0 && approx_auto_tolerance(*solved, state, standard))
                *switched_at = *solved;
        }
        // a run over by the standard tolerance's measure goes on with the fine one
        if (choose && *switched_at < 0 && *state == approx_over &&
            approx_auto_tolerance(*solved, state, standard)) {
            *switched_at = *solved;
            continue;
        }
        return lp_optimal;
    }
}
