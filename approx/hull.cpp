// The hull update: beneath-beyond on incidence bit sets, the ridge test, the facet rotation, the
// dimension-raising step and the facet check. Called by the refinement driver.
//
// design: a facet is a hyperplane with the bit set of the vertices on it. The facets that see
// the new vertex go; each ridge between a going facet V and a kept facet F (their common bits,
// confirmed by the combinatorial test when the facets are not simplicial) becomes a new facet,
// the combination of V and F that passes through the new vertex. Adjacency is bit arithmetic;
// geometry is touched by the rotation and by the clean-up of each new facet, which keeps the
// bit sets true to the hyperplanes in single precision: the facet is centred on its vertices
// (refitted to them when the rotation missed them), names every older vertex lying in it, and
// goes again when another facet through the new vertex already names all its vertices.
#include "approx/hull.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "approx/approx.h"
#include "approx/progress.h"
#include "base/bitcount.h"
#include "base/scaled.h"

// The facet list split for one update; each group is its own chain while the update runs.
struct hull_groups {
    facet* visible;  // facets the new vertex lies beyond (they are removed)
    facet* on;       // facets the new vertex lies on within tol_on_facet
    facet* near;     // beneath facets sharing at least ridge_size-1 vertices with the visible ones
    facet* far;      // the other beneath facets: no ridge with a visible facet
};

static hull_groups groups;

// Appends f to the chain whose last link is *tail.
static void chain_append(facet*** tail, facet* f)
{
    **tail = f;
    *tail = &f->next;
}

// Links the chain `second` behind the end of `first`; result the joined chain.
static facet* chain_join(facet* first, facet* second)
{
    if (!first) return second;
    facet* f = first;
    while (f->next) f = f->next;
    f->next = second;
    return first;
}

// The bit and word of the new vertex's identifier (the most recently issued one).
static inline void set_new_bit(uint32_t* words)
{
    words[polytope.last_word] |= polytope.id_mask;
}

// Addresses of the facets in the order of a list as it last stood, used only to load facets a
// few steps ahead of a walk over the real chain: the walks over every facet are bound by memory,
// one dependent load after another. A hint may be out of date (a record freed or moved since):
// it is never dereferenced, only handed to the prefetch, which cannot fault.
struct facet_hint {
    uintptr_t rec;
    uintptr_t coef;
    uintptr_t inc;
};
struct hint_list {
    facet_hint* at;
    int count;
    int size;
};
static hint_list list_hints = {0, 0, 0};     // facet_list after the last update, up to its far group
static hint_list beneath_hints = {0, 0, 0};  // the beneath group found by the last classification
static hint_list far_hints = {0, 0, 0};      // the far group of the last update (the list's tail)
const int hint_ahead = 8;                    // facets loaded ahead of the walk

// Makes room in h for one more entry; false (h given up for this walk, count -1) when it cannot.
static bool hint_grow(hint_list* h)
{
    int size = h->size * 2 + 256;
    facet_hint* a = (facet_hint*)realloc(h->at, sizeof(facet_hint) * size);
    if (!a) {
        h->count = -1;
        return false;
    }
    h->at = a;
    h->size = size;
    return true;
}

// Appends f's addresses to h (nothing once h is given up).
static inline void hint_add(hint_list* h, const facet* f)
{
    if (h->count < 0 || (h->count == h->size && !hint_grow(h))) return;
    h->at[h->count++] = {(uintptr_t)f, (uintptr_t)f->coef, (uintptr_t)f->incidence};
}

static inline void prefetch_address(uintptr_t a)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch((const void*)a);
#else
    (void)a;
#endif
}

void hull_classify()
{
    facet* vis = 0;
    facet* on = 0;
    facet* beneath = 0;
    facet** vt = &vis;
    facet** ot = &on;
    facet** bt = &beneath;
    beneath_hints.count = 0;
    int at = 0;
    for (facet* f = polytope.facet_list; f; at++) {
        int ahead = at + hint_ahead;
        const facet_hint* h = ahead < list_hints.count ? &list_hints.at[ahead]
                              : ahead - list_hints.count < far_hints.count
                                  ? &far_hints.at[ahead - list_hints.count]
                                  : 0;
        if (h) {
            prefetch_address(h->rec);
            prefetch_address(h->coef);
        }
        facet* next = f->next;
        f->next = 0;
        double d = facet_distance_inline(f->coef, polytope.new_vertex->coords);
        float ad = (float)fabs(d);
        f->key = ad;
        if (ad <= tol_on_facet) {
            chain_append(&ot, f);
        } else if (d >= 0) {
            chain_append(&vt, f);
        } else {
            chain_append(&bt, f);
            hint_add(&beneath_hints, f);
        }
        f = next;
    }
    list_hints.count = 0;  // they stand for the list no longer
    far_hints.count = 0;
    groups.visible = vis;
    groups.on = on;
    groups.near = beneath;
    groups.far = 0;
    polytope.facet_list = chain_join(vis, chain_join(on, beneath));
}

// Restores facet_list as one chain in group order (the state a failed update leaves).
static void groups_rejoin()
{
    polytope.facet_list = chain_join(groups.visible, chain_join(groups.on, chain_join(groups.near, groups.far)));
}

// Unlinks the groups from each other so each is a chain of its own.
static void groups_split()
{
    facet** ends[3] = {&groups.visible, &groups.on, &groups.near};
    for (int g = 0; g < 3; g++) {
        facet* f = *ends[g];
        if (!f) continue;
        // the last group already ends the list: no need to walk it (it holds most facets)
        bool later = groups.far != 0;
        for (int h = g + 1; h < 3; h++) later = later || *ends[h] != 0;
        if (!later) continue;
        while (f->next && f->next != groups.on && f->next != groups.near && f->next != groups.far)
            f = f->next;
        f->next = 0;
    }
}

bool ridge_test_fails(const facet* v, const facet* f, const uint32_t* r)
{
    if (incidence_size(v) == polytope.ridge_size) return false;
    const facet* x = v;
    bool strict = true;
    bool in_visible = true;
    uint32_t* w = polytope.union_words;
    memset(w, 0, polytope.incidence_bytes);
    facet* chains[3] = {groups.visible, groups.on, groups.near};
    for (int c = 0; c < 3; c++) {
        if (c == 1) {  // the first facet past the visible group
            strict = true;
            in_visible = false;
        }
        for (facet* g = chains[c]; g; g = g->next) {
            if (g == x) {
                x = f;
                strict = false;
            } else {
                bool subset = true;
                for (int i = 0; i <= polytope.last_word && subset; i++)
                    if (r[i] & ~g->incidence[i]) subset = false;
                if (!subset) continue;
                if (strict) return true;
            }
            if (in_visible) {
                for (int i = 0; i <= polytope.last_word; i++) w[i] |= g->incidence[i] & ~r[i];
            } else {
                for (int i = 0; i <= polytope.last_word; i++)
                    if (g->incidence[i] & ~r[i] & w[i]) return true;
            }
        }
    }
    return false;
}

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
    for (const vertex* v = polytope.vertex_list; v; v = v->next) memcpy(vertex_table + --j * k, v->coords, sizeof(float) * k);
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
static void fit_to_vertices(facet* n)
{
    const int k = crit_count;
    double sum[approx_max_criteria] = {0};
    double pts[2 * 32 * 4][approx_max_criteria];
    const int cap = (int)(sizeof pts / sizeof pts[0]);
    int count = 0;
    double size = 0.0;
    int word = polytope.last_word;
    uint32_t bit = polytope.id_mask;
    vertex_walk w;
    for (const float* x = walk_start(&w); x && word >= 0 && count < cap; x = walk_next(&w)) {
        if (n->incidence[word] & bit) {
            for (int i = 0; i < k; i++) {
                pts[count][i] = x[i];
                sum[i] += x[i];
                if (fabs(pts[count][i]) > size) size = fabs(pts[count][i]);
            }
            count++;
        }
        if (bit == 0x80000000u) {
            bit = 1;
            word--;
        } else {
            bit <<= 1;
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

// Notes the walk positions 1 .. walked-1 that may lie on n after its offset moved from before.
static void note_plane(const facet* n, float before, int walked)
{
    const float after = n->coef[1];
    const double move = (double)after - (double)before;
    const float after_term = fabsf(after);
    const double tol_bound = (double)tol_on_facet * (1.0 + 1e-6);
    const double base_slack = 1e-6 * ((double)fabsf(before) + (double)after_term);
    int count = 0;
    for (int t = 1; t < walked; t++) {
        float m = walk_terms[t] > after_term ? walk_terms[t] : after_term;
        double bound = (double)scaled_by(m, tol_relative);
        if (bound < tol_bound) bound = tol_bound;
        bound += base_slack + 1e-6 * crit_count * (double)walk_terms[t] + 1e-30;
        // (a sum that is not a number stays a candidate)
        if (!(fabs(walk_sums[t] + move) > bound)) plane_near[count++] = t;
    }
    plane_near_count = count;
    plane_facet = n;
    memcpy(plane_coef, n->coef, polytope.coef_bytes);
}

int16_t hull_check_facet(facet* n)
{
    if (polytope.progress_level >= 3 && polytope.facet_check) facet_dump(n);
    plane_near_count = -1;
    const bool keep = vertex_table_ready && walk_reserve(vertex_table_count + 1);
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
static void name_vertices_on(facet* n)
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

static bool incidence_within(const facet* a, const facet* b)
{
    for (int i = 0; i <= polytope.last_word; i++)
        if (a->incidence[i] & ~b->incidence[i]) return false;
    return true;
}

static bool incidence_equal(const facet* a, const facet* b)
{
    return memcmp(a->incidence, b->incidence, polytope.incidence_bytes) == 0;
}

// Removes from the chain *made the new facets that are copies of another facet through the new
// vertex: a facet whose incidence lies within that of an on facet, of an earlier new facet, or
// strictly within that of a later one spans no face of its own. The copies go to the front of
// *spare; result the number removed.
static int drop_copies(facet** made, facet* on, facet** spare)
{
    int dropped = 0;
    facet** link = made;
    while (*link) {
        facet* n = *link;
        bool copy = false;
        for (facet* g = on; g && !copy; g = g->next) copy = incidence_within(n, g);
        for (facet* g = *made; g != n && !copy; g = g->next) copy = incidence_within(n, g);
        for (facet* g = n->next; g && !copy; g = g->next)
            copy = incidence_within(n, g) && !incidence_equal(n, g);
        if (!copy) {
            link = &n->next;
            continue;
        }
        *link = n->next;
        facet_drop_point(n);
        n->next = *spare;
        *spare = n;
        dropped++;
    }
    return dropped;
}

// A support point that a translation at infinity handed from a visible facet to the new record
// n goes back to that facet (the one with n's normal, now without a point) when the update
// fails, so the old polytope keeps it.
static void give_back_point(facet* n)
{
    for (facet* v = groups.visible; v; v = v->next)
        if (!v->point && memcmp(v->coef + 2, n->coef + 2, sizeof(float) * crit_count) == 0) {
            v->point = n->point;
            n->point = 0;
            return;
        }
    facet_drop_point(n);
}

hull_far_summary hull_far = {false, 0, false, 0.0f, 0, 0, 0};
static int far_open_size = 0;

// Notes far facet f in hull_far, in list order; a facet whose estimate is not a number makes the
// summary unusable (a comparison chain through it depends on where it starts).
static void far_note(facet* f, bool* usable)
{
    float e = f->coef[0];
    if (e != e) *usable = false;
    if (!hull_far.any || e > hull_far.top) hull_far.top = e;
    hull_far.any = true;
    if (f->point) {
        if (!hull_far.best || e > hull_far.best->coef[0]) hull_far.best = f;
    } else if (!hull_far.best || e > hull_far.best->coef[0]) {
        if (hull_far.open_count == far_open_size) {
            int size = far_open_size * 2 + 64;
            facet** o = (facet**)realloc(hull_far.open, sizeof(facet*) * size);
            if (!o) {
                *usable = false;
                return;
            }
            hull_far.open = o;
            far_open_size = size;
        }
        hull_far.open[hull_far.open_count++] = f;
    }
}

// The indices of the non-zero words of U for one update, grown with the incidence width.
static int* union_at = 0;
static int union_at_size = 0;

static bool union_at_reserve(int words)
{
    if (words <= union_at_size) return true;
    int size = words + 16;
    int* at = (int*)realloc(union_at, sizeof(int) * size);
    if (!at) return false;
    union_at = at;
    union_at_size = size;
    return true;
}

static bool far_usable = false;

static int16_t add_vertex_update()
{
    // U: every vertex of a visible facet (the groups are unlinked first, so that the walk
    // stops at the last visible facet)
    groups_split();
    uint32_t* u = polytope.union_words;
    memset(u, 0, polytope.incidence_bytes);
    for (facet* v = groups.visible; v; v = v->next)
        for (int i = 0; i <= polytope.last_word; i++) u[i] |= v->incidence[i];
    // Every common vertex of a visible facet and another facet lies in U, so the counts below
    // need only U's non-zero words; a polytope of many vertices has few of them near one vertex.
    if (!union_at_reserve(polytope.last_word + 1)) return approx_no_memory;
    int u_count = 0;
    for (int i = 0; i <= polytope.last_word; i++)
        if (u[i]) union_at[u_count++] = i;
    const int enough = polytope.ridge_size - 1;   // common vertices a ridge needs

    // near/far split of the beneath group
    {
        facet* near = 0;
        facet* far = 0;
        facet** nt = &near;
        facet** ft = &far;
        bool usable = true;
        hull_far.first = 0;
        hull_far.any = false;
        hull_far.best = 0;
        hull_far.open_count = 0;
        far_hints.count = 0;
        int at = 0;
        for (facet* f = groups.near; f; at++) {
            facet* next = f->next;
            f->next = 0;
            if (at + hint_ahead < beneath_hints.count) {
                const facet_hint& h = beneath_hints.at[at + hint_ahead];
                prefetch_address(h.rec);
                prefetch_address(h.coef);
                for (int j = 0; j < u_count; j++) prefetch_address(h.inc + sizeof(uint32_t) * union_at[j]);
            }
            if (bit_count_and_at(f->incidence, u, union_at, u_count, enough) >= enough)
                chain_append(&nt, f);
            else {
                chain_append(&ft, f);
                hint_add(&far_hints, f);
                if (usable) far_note(f, &usable);
            }
            f = next;
        }
        groups.near = near;
        groups.far = far;
        hull_far.first = far;
        far_usable = usable;
    }

    facet* pool = polytope.spare_facet;
    facet* p = pool;
    bool p_counted = false;   // a failure left p built and counted (no record for the next one)
    int16_t rc = approx_ok;
    for (int pass = 0; pass < 2 && rc == approx_ok; pass++) {
        facet* kept = pass == 0 ? groups.near : groups.on;
        for (facet* f = kept; f && rc == approx_ok; f = f->next) {
            bool need_test = polytope.ridge_test && incidence_size(f) != polytope.ridge_size;
            for (facet* v = groups.visible; v; v = v->next) {
                if (bit_count_and_at(v->incidence, f->incidence, union_at, u_count, enough) < enough)
                    continue;
                for (int i = 0; i <= polytope.last_word; i++) p->incidence[i] = v->incidence[i] & f->incidence[i];
                if (need_test && ridge_test_fails(v, f, p->incidence)) continue;
                if (pass == 1) {
                    set_new_bit(f->incidence);
                    break;
                }
                set_new_bit(p->incidence);
                rc = facet_rotate(v, f, p);
                if (rc == approx_ok) fit_to_vertices(p);
                if (rc == approx_ok) rc = hull_check_facet(p);
                if (rc != approx_ok) break;
                name_vertices_on(p);
                polytope.facet_count += 1;
                polytope.all_facets += 1;
                if (polytope.progress_level > 1) approx_progress(progress_facets | progress_all_facets);
                if (!p->next) {
                    facet* extra = 0;
                    if (facet_new(&extra) != approx_ok) {
                        rc = approx_no_memory;
                        p_counted = true;
                        break;
                    }
                    p->next = extra;
                }
                p = p->next;
            }
        }
    }
    if (rc != approx_ok) {
        // the old polytope stays; the records built so far, and the one the failure met, go
        // back to the pool uncounted
        for (facet* f = pool;; f = f->next) {
            if (f != p || p_counted) polytope.facet_count -= 1;
            if (facet_has_support(f)) give_back_point(f);
            if (f == p) break;
        }
        groups_rejoin();
        return rc;
    }

    // Every on facet names the new vertex: it lies in the facet's hyperplane whether or not a
    // ridge with a visible facet was found for it within the tolerances.
    for (facet* f = groups.on; f; f = f->next) set_new_bit(f->incidence);

    // new facets from the pool, then on, near, far
    facet* made = 0;
    if (p != pool) {
        made = pool;
        facet* last = pool;
        while (last->next != p) last = last->next;
        last->next = 0;
    }
    polytope.facet_count -= drop_copies(&made, groups.on, &p);
    // the visible facets and the unused pool become the spare chain
    for (facet* v = groups.visible; v; v = v->next) {
        polytope.facet_count -= 1;
        facet_drop_point(v);
        if (polytope.progress_level > 1) approx_progress(progress_facets | progress_estimated);
    }
    polytope.spare_facet = chain_join(groups.visible, p);
    polytope.facet_list = chain_join(made, chain_join(groups.on, chain_join(groups.near, groups.far)));
    // the order the next classification will walk: the new, on and near facets, then the far
    // ones, whose addresses the near/far walk recorded
    list_hints.count = 0;
    if (far_hints.count >= 0) {
        for (facet* f = polytope.facet_list; f && f != groups.far; f = f->next) hint_add(&list_hints, f);
    }
    if (list_hints.count < 0 || far_hints.count < 0) {
        list_hints.count = 0;
        far_hints.count = 0;
    }
    if (polytope.free_spares) facet_free_spare_chain();
    return approx_ok;
}

int16_t hull_add_vertex()
{
    vertex_table_ready = vertex_table_sync();
    hull_far.valid = false;
    far_usable = false;
    int16_t rc = add_vertex_update();
    hull_far.valid = rc == approx_ok && far_usable;
    vertex_table_ready = false;  // callers outside an update walk the list
    return rc;
}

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
        set_new_bit(n->incidence);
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
                name_vertices_on(g);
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
