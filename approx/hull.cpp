// The hull update: beneath-beyond on incidence bit sets and the ridge test. Called by the
// refinement driver for every vertex of the general phase.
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

#include "approx/plane.h"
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

// ---- the walk ----------------------------------------------------------------------------------
// The facets a new vertex sees form one connected patch, and every facet sharing a ridge with the
// patch (the near group, and the facets the vertex lies on) names a vertex of it. So the update
// needs only the facets that name a vertex of a visible facet: the walk starts at the facet whose
// support point became the vertex (it sees the vertex) and goes from each visible facet to the
// facets of its vertices, through an index from vertex identifiers to the facets naming them.
// The facets sharing a vertex are a superset of the facets sharing a ridge; unlike the ridge
// neighbours they also hold every beneath facet that meets the visible vertices in ridge_size-1
// or more vertices spread over several visible facets, which the full scan counts as near, so the
// groups, their order and the set file come out as the scan gives them.

static void hull_classify_scan();
static void groups_split();

enum : int16_t { walk_visible = 0, walk_on = 1, walk_near = 2, walk_far = 3 };

// The facets naming one vertex identifier, in no particular order.
struct vertex_star {
    facet** at;
    int count;
    int size;
    uint32_t mark;   // the walk that last went through the star (each star is gone through once)
};
static vertex_star* stars = 0;   // [0 .. star_count-1] by vertex identifier
static int star_count = 0;
static uint32_t walk_epoch = 0;  // stamp of the running walk (facet.walk_mark)
static facet** walk_stack = 0;   // visible facets whose vertices are still to be visited
static int walk_stack_size = 0;
hull_walk_counts hull_walk_stats = {0, 0, 0, 0};

// facet_list as an array, kept with the index (valid with it): the pass over every facet reads
// the array, so that the records load side by side instead of one link after another.
struct order_entry {
    facet* f;
    const float* coef;
};
struct order_list {
    order_entry* at;
    int count;
    int size;
};
static order_list order = {0, 0, 0};       // facet_list in order
static order_list order_far = {0, 0, 0};   // the far group found by the running walk, in order

static bool order_add(order_list* o, facet* f)
{
    if (o->count == o->size) {
        int size = o->size * 2 + 256;
        order_entry* a = (order_entry*)realloc(o->at, sizeof(order_entry) * size);
        if (!a) return false;
        o->at = a;
        o->size = size;
    }
    o->at[o->count++] = {f, f->coef};
    return true;
}

// Makes the index cover identifiers 0 .. t; false when memory is short.
static bool stars_reserve(int t)
{
    if (t < star_count) return true;
    int n = t + 1 + 256;
    vertex_star* a = (vertex_star*)realloc(stars, sizeof(vertex_star) * n);
    if (!a) return false;
    for (int i = star_count; i < n; i++) a[i] = {0, 0, 0, 0};
    stars = a;
    star_count = n;
    return true;
}

static bool star_add(int t, facet* f)
{
    if (!stars_reserve(t)) return false;
    vertex_star* s = &stars[t];
    if (s->count == s->size) {
        int size = s->size * 2 + 8;
        facet** a = (facet**)realloc(s->at, sizeof(facet*) * size);
        if (!a) return false;
        s->at = a;
        s->size = size;
    }
    s->at[s->count++] = f;
    return true;
}

static void star_remove(int t, const facet* f)
{
    if (t >= star_count) return;
    vertex_star* s = &stars[t];
    for (int i = 0; i < s->count; i++)
        if (s->at[i] == f) {
            s->at[i] = s->at[--s->count];
            return;
        }
}

// The identifier of bit b (0 = least significant) of incidence word i.
static inline int bit_vertex(int i, int b)
{
    return 32 * i + 31 - b;
}

// Calls each(t) for every vertex identifier t named by f; stops when each returns false.
template <typename each_fn>
static bool for_each_vertex(const facet* f, each_fn each)
{
    for (int i = 0; i <= polytope.last_word; i++)
        for (uint32_t w = f->incidence[i]; w; w &= w - 1)
            if (!each(bit_vertex(i, bit_lowest(w)))) return false;
    return true;
}

static bool facet_stars_add(facet* f)
{
    return for_each_vertex(f, [f](int t) { return star_add(t, f); });
}

static void facet_stars_remove(const facet* f)
{
    for_each_vertex(f, [f](int t) {
        star_remove(t, f);
        return true;
    });
}

static void stars_forget()
{
    for (int i = 0; i < star_count; i++) stars[i].count = 0;
    order.count = 0;
    polytope.facet_index_valid = 0;
}

// Builds the index from facet_list; false (index not valid) when memory is short.
static bool stars_build()
{
    stars_forget();
    for (facet* f = polytope.facet_list; f; f = f->next)
        if (!facet_stars_add(f) || !order_add(&order, f)) {
            stars_forget();
            return false;
        }
    polytope.facet_index_valid = 1;
    return true;
}

// The identifier of the new vertex (the most recently issued one).
static int new_vertex_id()
{
    return bit_vertex(polytope.last_word, bit_lowest(polytope.id_mask));
}

// The order array for the list the update left: the new, on and near facets, then the far ones
// as the walk found them (after a scan, the list walked).
static void order_update(bool walked)
{
    if (!polytope.facet_index_valid) return;
    bool ok = true;
    order.count = 0;
    facet* stop = walked ? groups.far : 0;
    for (facet* f = polytope.facet_list; f != stop && ok; f = f->next) ok = order_add(&order, f);
    if (walked && ok) {
        if (order.count + order_far.count > order.size) {
            int size = order.count + order_far.count + 256;
            order_entry* a = (order_entry*)realloc(order.at, sizeof(order_entry) * size);
            ok = a != 0;
            if (ok) {
                order.at = a;
                order.size = size;
            }
        }
        if (ok && order_far.count > 0) {   // no far list at all before the first far facet
            memcpy(order.at + order.count, order_far.at, sizeof(order_entry) * order_far.count);
            order.count += order_far.count;
        }
    }
    if (!ok) stars_forget();
}

// Brings the index up to date after a successful update: the visible facets (still their own
// chain) go, the on facets gained the new vertex, the made facets come.
static void stars_update(facet* visible, facet* on, facet* made)
{
    if (!polytope.facet_index_valid) return;
    for (facet* v = visible; v; v = v->next) facet_stars_remove(v);
    int t = new_vertex_id();
    bool ok = true;
    for (facet* f = on; f && ok; f = f->next) ok = star_add(t, f);
    for (facet* n = made; n && ok; n = n->next) ok = facet_stars_add(n);
    if (!ok) stars_forget();
}

static bool walk_push(facet* f, int* depth)
{
    if (*depth == walk_stack_size) {
        int size = walk_stack_size * 2 + 64;
        facet** a = (facet**)realloc(walk_stack, sizeof(facet*) * size);
        if (!a) return false;
        walk_stack = a;
        walk_stack_size = size;
    }
    walk_stack[(*depth)++] = f;
    return true;
}

// The group of the classification for distance d (as hull_classify decides it).
static inline int16_t distance_group(double d)
{
    float ad = (float)fabs(d);
    if (ad <= tol_on_facet) return walk_on;
    return d >= 0 ? walk_visible : walk_far;
}

static bool union_at_reserve(int words);
static int* union_at = 0;
static int union_at_count = 0;
static bool groups_ready = false;   // the walk left the groups split, U and the far summary made
static bool far_usable = false;
static void far_note(facet* f, bool* usable);

// Settles a beneath facet the walk met as near when it meets U in enough vertices. Every vertex
// of U is gone through once, with every facet of its star, so a facet's count of meetings is
// the number of vertices of U it names (the check mode counts them from the bits).
static void walk_settle(facet* f, int enough)
{
    if (f->walk_group == walk_far && f->walk_common >= enough) f->walk_group = walk_near;
}

// The group of f in the running walk once settled (walk_far for a facet it did not meet).
static inline int16_t walk_final_group(const facet* f)
{
    return f->walk_mark == walk_epoch ? f->walk_group : (int16_t)walk_far;
}

// Counts in hull_walk_stats every facet whose group from the walk differs from the scan's.
static void walk_check(const uint32_t* u, int enough)
{
    for (facet* f = polytope.facet_list; f; f = f->next) {
        int16_t g = distance_group(facet_distance_inline(f->coef, polytope.new_vertex->coords));
        if (g == walk_far && bit_count_and_at(f->incidence, u, union_at, union_at_count, enough) >= enough)
            g = walk_near;
        if (walk_final_group(f) != g) hull_walk_stats.mismatches++;
    }
}

// The classification by the walk: the groups, split into chains of their own in list order, U
// and its words, and the far summary. False when the walk cannot run (the caller scans).
static bool walk_classify()
{
    facet* start = polytope.best_facet;
    const int enough = polytope.ridge_size - 1;
    if (polytope.hull_walk == 0 || !start || enough < 1 || polytope.last_word < 0) return false;
    if (!polytope.facet_index_valid && !stars_build()) return false;
    if (!union_at_reserve(polytope.last_word + 1)) return false;
    double d0 = facet_distance_inline(start->coef, polytope.new_vertex->coords);
    if (distance_group(d0) != walk_visible) return false;
    if (polytope.hull_walk == 2) {  // the array must be the list
        int i = 0;
        for (facet* f = polytope.facet_list; f; f = f->next, i++)
            if (i >= order.count || order.at[i].f != f || order.at[i].coef != f->coef) {
                hull_walk_stats.mismatches++;
                return false;
            }
        if (i != order.count) {
            hull_walk_stats.mismatches++;
            return false;
        }
    }
    if (++walk_epoch == 0) {  // the stamps wrapped: none may look current
        for (facet* f = polytope.facet_list; f; f = f->next) f->walk_mark = 0;
        for (facet* f = polytope.spare_facet; f; f = f->next) f->walk_mark = 0;
        for (int i = 0; i < star_count; i++) stars[i].mark = 0;
        walk_epoch = 1;
    }
    const float* x = polytope.new_vertex->coords;
    uint32_t* u = polytope.union_words;
    memset(u, 0, polytope.incidence_bytes);
    int depth = 0;
    start->walk_mark = walk_epoch;
    start->walk_common = 0;
    start->walk_group = walk_visible;
    start->key = (float)fabs(d0);
    if (!walk_push(start, &depth)) return false;
    while (depth > 0) {
        facet* v = walk_stack[--depth];
        for (int i = 0; i <= polytope.last_word; i++) u[i] |= v->incidence[i];
        bool ok = for_each_vertex(v, [&](int t) {
            if (t >= star_count || stars[t].mark == walk_epoch) return true;
            vertex_star& s = stars[t];
            s.mark = walk_epoch;
            for (int j = 0; j < s.count; j++) {
                facet* g = s.at[j];
                if (g->walk_mark == walk_epoch) {
                    g->walk_common++;
                    continue;
                }
                double d = facet_distance_inline(g->coef, x);
                g->walk_mark = walk_epoch;
                g->walk_common = 1;
                g->walk_group = distance_group(d);
                g->key = (float)fabs(d);
                if (g->walk_group == walk_visible && !walk_push(g, &depth)) return false;
            }
            return true;
        });
        if (!ok) return false;
    }
    union_at_count = 0;
    for (int i = 0; i <= polytope.last_word; i++)
        if (u[i]) union_at[union_at_count++] = i;

    // The facets the walk did not meet are beneath unless a hyperplane passes within tol_on_facet
    // of the vertex away from the visible patch (the cancellation rule can put it there): such a
    // facet is on, as the scan finds it. A visible one the walk missed (a patch that the
    // tolerances split) sends the update back to the scan, with the list restored. The far
    // summary is made on the way, in list order, and the groups become chains of their own.
    bool usable = true;
    hull_far.any = false;
    hull_far.best = 0;
    hull_far.open_count = 0;
    order_far.count = 0;
    facet* heads[4] = {0, 0, 0, 0};
    facet** tails[4] = {&heads[0], &heads[1], &heads[2], &heads[3]};
    const int ahead = 12;
    bool missed_visible = false;
    for (int i = 0; i < order.count; i++) {
        if (i + ahead < order.count) {
            prefetch_address((uintptr_t)order.at[i + ahead].f);
            prefetch_address((uintptr_t)order.at[i + ahead].coef);
        }
        facet* f = order.at[i].f;
        if (f->walk_mark != walk_epoch) {
            double d = facet_distance_inline(order.at[i].coef, x);
            int16_t g = distance_group(d);
            if (g == walk_visible) {
                missed_visible = true;
                break;
            }
            if (g == walk_on) {
                hull_walk_stats.missed++;
                f->walk_mark = walk_epoch;
                f->walk_group = walk_on;
                f->key = (float)fabs(d);
            }
        } else {
            walk_settle(f, enough);
        }
        int16_t g = walk_final_group(f);
        if (*tails[g] != f) *tails[g] = f;  // (most far links stand: no store that dirties the record)
        tails[g] = &f->next;
        if (g == walk_far) {
            if (usable) far_note(f, &usable);
            if (!order_add(&order_far, f)) {
                missed_visible = true;   // (memory: the scan needs none)
                break;
            }
        }
    }
    if (missed_visible) {
        hull_walk_stats.missed++;
        for (int i = 0; i < order.count; i++)
            order.at[i].f->next = i + 1 < order.count ? order.at[i + 1].f : 0;
        polytope.facet_list = order.count ? order.at[0].f : 0;
        return false;
    }
    for (int g = 0; g < 4; g++) *tails[g] = 0;
    hull_walk_stats.walks++;
    if (polytope.hull_walk == 2) {
        polytope.facet_list = chain_join(heads[0], chain_join(heads[1], chain_join(heads[2], heads[3])));
        walk_check(u, enough);
        groups.visible = heads[0];
        groups.on = heads[1];
        groups.near = heads[2];
        groups.far = heads[3];
        groups_split();
    }
    groups.visible = heads[walk_visible];
    groups.on = heads[walk_on];
    groups.near = heads[walk_near];
    groups.far = heads[walk_far];
    hull_far.first = groups.far;
    far_usable = usable;
    polytope.facet_list = groups.visible;
    list_hints.count = 0;
    far_hints.count = 0;
    beneath_hints.count = 0;
    return true;
}

void hull_classify()
{
    groups_ready = walk_classify();
    if (groups_ready) return;
    hull_walk_stats.scans++;
    hull_classify_scan();
}

// The classification by a scan of every facet.
static void hull_classify_scan()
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
    polytope.facet_list =
        chain_join(groups.visible, chain_join(groups.on, chain_join(groups.near, groups.far)));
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
    // Each group ends at its own end or where the next one starts: the groups are chains of
    // their own during an update, one list right after the classification.
    facet* chains[4] = {groups.visible, groups.on, groups.near, groups.far};
    for (int c = 0; c < 3; c++) {
        if (c == 1) {  // the first facet past the visible group
            strict = true;
            in_visible = false;
        }
        const facet* end = chains[c + 1];
        for (int d = c + 2; !end && d < 4; d++) end = chains[d];
        for (facet* g = chains[c]; g && g != end; g = g->next) {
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

// The indices of the non-zero words of U for one update (union_at, defined with the walk),
// grown with the incidence width.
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

// The groups after a scan: split into chains, U and its words in union_at, the beneath group
// split into near and far with the far summary. Result 0 or -5.
static int16_t scan_split()
{
    const int enough = polytope.ridge_size - 1;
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
    union_at_count = u_count;
    return approx_ok;
}

// For one update, the visible facets naming each vertex of U, so that the common vertices of a
// kept facet and every visible facet are counted from the kept facet's few vertices in U instead
// of word by word for each pair. The counts are exact, so the pairs taken are those of the
// counts by words.
struct visible_index {
    facet** at;     // [0 .. count-1]: the visible facets in list order
    int* common;    // [0 .. count-1]: scratch, common vertices with the kept facet in hand
    int count;
    int size;
    int* start;     // [identifier]: first entry of its visible facets in entries (vertices of U)
    int* length;    // [identifier]: how many
    int ids;        // identifiers start and length cover
    int* entries;   // positions in at
    int entry_size;
    uint32_t* u;    // U (union_words serves the ridge test as scratch meanwhile)
};
static visible_index vis = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Builds vis for the visible group and U (union_words, union_at); false when memory is short.
static bool vis_build(int u_count)
{
    const uint32_t* u = polytope.union_words;
    int n = 0, entries = 0;
    for (facet* v = groups.visible; v; v = v->next) n++;
    int ids = 32 * (polytope.last_word + 1);
    if (n > vis.size) {
        int size = n + n / 2 + 16;
        facet** a = (facet**)realloc(vis.at, sizeof(facet*) * size);
        if (!a) return false;
        vis.at = a;
        int* c = (int*)realloc(vis.common, sizeof(int) * size);
        if (!c) return false;
        vis.common = c;
        vis.size = size;
    }
    if (ids > vis.ids) {
        int* a = (int*)realloc(vis.start, sizeof(int) * ids);
        if (!a) return false;
        vis.start = a;
        int* b = (int*)realloc(vis.length, sizeof(int) * ids);
        if (!b) return false;
        vis.length = b;
        uint32_t* c = (uint32_t*)realloc(vis.u, sizeof(uint32_t) * (ids / 32));
        if (!c) return false;
        vis.u = c;
        vis.ids = ids;
    }
    memcpy(vis.u, u, polytope.incidence_bytes);
    vis.count = 0;
    for (int j = 0; j < u_count; j++) {
        int i = union_at[j];
        for (uint32_t w = u[i]; w; w &= w - 1) vis.length[bit_vertex(i, bit_lowest(w))] = 0;
    }
    for (facet* v = groups.visible; v; v = v->next) {
        vis.at[vis.count++] = v;
        for (int j = 0; j < u_count; j++) {
            int i = union_at[j];
            for (uint32_t w = v->incidence[i]; w; w &= w - 1) {
                vis.length[bit_vertex(i, bit_lowest(w))]++;
                entries++;
            }
        }
    }
    if (entries > vis.entry_size) {
        int size = entries + entries / 2 + 64;
        int* a = (int*)realloc(vis.entries, sizeof(int) * size);
        if (!a) return false;
        vis.entries = a;
        vis.entry_size = size;
    }
    int next = 0;
    for (int j = 0; j < u_count; j++) {
        int i = union_at[j];
        for (uint32_t w = u[i]; w; w &= w - 1) {
            int t = bit_vertex(i, bit_lowest(w));
            vis.start[t] = next;
            next += vis.length[t];
            vis.length[t] = 0;
        }
    }
    for (int q = 0; q < vis.count; q++) {
        const facet* v = vis.at[q];
        for (int j = 0; j < u_count; j++) {
            int i = union_at[j];
            for (uint32_t w = v->incidence[i]; w; w &= w - 1) {
                int t = bit_vertex(i, bit_lowest(w));
                vis.entries[vis.start[t] + vis.length[t]++] = q;
            }
        }
    }
    return true;
}

// vis.common := the common vertices of f and each visible facet.
static void vis_count(const facet* f, int u_count)
{
    const uint32_t* u = vis.u;
    memset(vis.common, 0, sizeof(int) * vis.count);
    for (int j = 0; j < u_count; j++) {
        int i = union_at[j];
        for (uint32_t w = f->incidence[i] & u[i]; w; w &= w - 1) {
            int t = bit_vertex(i, bit_lowest(w));
            const int* e = vis.entries + vis.start[t];
            for (int c = 0; c < vis.length[t]; c++) vis.common[e[c]]++;
        }
    }
}

static int16_t add_vertex_update()
{
    const int enough = polytope.ridge_size - 1;   // common vertices a ridge needs
    if (!groups_ready) {
        int16_t rc = scan_split();
        if (rc != approx_ok) return rc;
    }
    const int u_count = union_at_count;

    int visible_count = 0;
    for (facet* v = groups.visible; v; v = v->next) visible_count++;
    const bool indexed = vis_build(u_count);
    facet* pool = polytope.spare_facet;
    facet* p = pool;
    bool p_counted = false;   // a failure left p built and counted (no record for the next one)
    int16_t rc = approx_ok;
    for (int pass = 0; pass < 2 && rc == approx_ok; pass++) {
        facet* kept = pass == 0 ? groups.near : groups.on;
        for (facet* f = kept; f && rc == approx_ok; f = f->next) {
            bool need_test = polytope.ridge_test && incidence_size(f) != polytope.ridge_size;
            if (indexed) vis_count(f, u_count);
            int q = -1;
            for (facet* v = groups.visible; v; v = v->next) {
                q++;
                if (indexed ? vis.common[q] < enough
                            : bit_count_and_at(v->incidence, f->incidence, union_at, u_count, enough) < enough)
                    continue;
                for (int i = 0; i <= polytope.last_word; i++)
                    p->incidence[i] = v->incidence[i] & f->incidence[i];
                if (need_test && ridge_test_fails(v, f, p->incidence)) continue;
                if (pass == 1) {
                    incidence_set_new(f->incidence);
                    break;
                }
                incidence_set_new(p->incidence);
                rc = facet_rotate(v, f, p);
                if (rc == approx_ok) facet_fit_to_vertices(p);
                if (rc == approx_ok) rc = hull_check_facet(p);
                if (rc != approx_ok) break;
                facet_name_vertices(p);
                polytope.facet_count += 1;
                polytope.all_facets += 1;
                if (polytope.progress_level > 1) approx_progress(progress_facets | progress_all_facets);
                // the visible facets go: a list that would still be longer than a set file holds
                // ends the run with the polytope as it was
                if (polytope.facet_count - visible_count > polytope.count_limit) {
                    rc = approx_top_limit;
                    polytope.file_limit = approx_limit_facets;
                    p_counted = true;
                    break;
                }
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
        stars_forget();
        return rc;
    }

    // Every on facet names the new vertex: it lies in the facet's hyperplane whether or not a
    // ridge with a visible facet was found for it within the tolerances.
    for (facet* f = groups.on; f; f = f->next) incidence_set_new(f->incidence);

    // new facets from the pool, then on, near, far
    facet* made = 0;
    if (p != pool) {
        made = pool;
        facet* last = pool;
        while (last->next != p) last = last->next;
        last->next = 0;
    }
    polytope.facet_count -= drop_copies(&made, groups.on, &p);
    stars_update(groups.visible, groups.on, made);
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
    if (!groups_ready && far_hints.count >= 0) {
        for (facet* f = polytope.facet_list; f && f != groups.far; f = f->next) hint_add(&list_hints, f);
    }
    if (list_hints.count < 0 || far_hints.count < 0) {
        list_hints.count = 0;
        far_hints.count = 0;
    }
    order_update(groups_ready);
    if (polytope.free_spares) facet_free_spare_chain();
    return approx_ok;
}

int16_t hull_add_vertex()
{
    vertex_table_begin();
    hull_far.valid = false;
    if (!groups_ready) far_usable = false;
    int16_t rc = add_vertex_update();
    groups_ready = false;
    hull_far.valid = rc == approx_ok && far_usable;
    vertex_table_end();
    return rc;
}
