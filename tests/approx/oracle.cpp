// Test support for the approximation: oracle, refinement loop and plain-set views of the store.
#include "oracle.h"

#include <math.h>
#include <stdio.h>

#include <random>

extern "C" {
#include "libqhull_r/qhull_ra.h"
}

// Builds point sets of known shape, answers linear maximisation queries over them by exhaustive
// search, and feeds the answers to approx_step for as long as it asks for another. A run works
// through the global polytope and the shared approx_direction and approx_point arrays, so runs
// cannot overlap. The store views and reach_beyond are for use after a run, while the store still
// holds its facets and vertices. Qhull counts the hull of the same points independently.
body box_body(const std::string& id, const std::vector<float>& low, const std::vector<float>& high)
{
    body b{id, (int)low.size(), {}};
    int k = b.k;
    for (int m = 0; m < (1 << k); m++) {
        point_t p(k);
        for (int i = 0; i < k; i++) p[i] = (m >> i) & 1 ? high[i] : low[i];
        b.points.push_back(p);
    }
    return b;
}

body simplex_body(const std::string& id, int k, float scale, const point_t& origin)
{
    body b{id, k, {origin}};
    for (int i = 0; i < k; i++) {
        point_t p = origin;
        p[i] += scale;
        b.points.push_back(p);
    }
    return b;
}

body random_body(const std::string& id, int k, int count, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    body b{id, k, {}};
    for (int n = 0; n < count; n++) {
        point_t p(k);
        // The half-width grows with the coordinate: 3 for i = 0, 4.5 for i = 1 and 6 for i = 2, so
        // from the third criterion on values can be negative (down to -1).
        for (int i = 0; i < k; i++) p[i] = 5.0f + 3.0f * u(gen) * (1.0f + 0.5f * i);
        b.points.push_back(p);
    }
    return b;
}

body sphere_body(const std::string& id, int k, int count, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> g(0.0f, 1.0f);
    body b{id, k, {}};
    for (int n = 0; n < count; n++) {
        point_t p(k);
        float sq = 0;
        for (int i = 0; i < k; i++) {
            p[i] = g(gen);
            sq += p[i] * p[i];
        }
        // Independent normal components favour no direction, so scaling by the length spreads the
        // points evenly. In two criteria (3, 4) has sq = 25 and lands on (7.4, 8.2).
        for (int i = 0; i < k; i++) p[i] = 5.0f + 4.0f * p[i] / sqrtf(sq);
        b.points.push_back(p);
    }
    return b;
}

// The result refers into b.points, so b must outlive it and must hold at least one point.
const point_t& oracle_max(const body& b, const float* d)
{
    size_t best = 0;
    double top = 0;
    for (size_t n = 0; n < b.points.size(); n++) {
        double s = 0;
        // A product of two floats is exact in double, which keeps near ties from being decided by
        // float rounding.
        for (int i = 0; i < b.k; i++) s += (double)d[i] * b.points[n][i];
        // The first point is taken whatever its product, since all products may be negative and
        // top starts at 0.
        if (n == 0 || s > top) {
            top = s;
            best = n;
        }
    }
    return b.points[best];
}

run_result run_refinement(const body& b, const run_setup& s, int max_calls)
{
    run_result out{0, 0, {}};
    approx_reset((int16_t)b.k);
    polytope.bounded_mode = s.bounded;
    for (int i = 0; i < approx_max_criteria; i++) {
        // Criteria beyond the given signs get 0, so no sign is carried over from an earlier run.
        polytope.crit_sign[i] = i < (int)s.signs.size() ? s.signs[i] : 0;
        approx_direction[i] = 0.0f;
        approx_point[i] = 0.0f;
    }
    polytope.progress_level = 0;
    polytope.precision = s.precision;
    polytope.vertex_limit = s.vertex_limit;
    polytope.facet_check = s.facet_check;
    polytope.ridge_test = s.ridge_test;
    polytope.free_spares = s.free_spares;
    int16_t r = approx_step(approx_direction, approx_point, s.state);
    while (r == approx_solve) {
        // The limit is tested before the oracle answers, so lps never exceeds max_calls and
        // directions has one entry per answer.
        if (out.lps >= max_calls) {
            out.code = 99;
            return out;
        }
        out.directions.push_back(std::vector<float>(approx_direction, approx_direction + b.k));
        const point_t& p = oracle_max(b, approx_direction);
        for (int i = 0; i < b.k; i++) approx_point[i] = p[i];
        out.lps++;
        r = approx_step(approx_direction, approx_point, approx_point_ready);
    }
    out.code = r;
    return out;
}

// The coords pointers still point into the store, so they are valid only as long as its vertices
// are.
std::vector<id_vertex> store_vertices()
{
    std::vector<id_vertex> out;
    // a pending identifier (a vertex whose update failed) is not counted in top_count
    int id = polytope.top_count - 1;
    for (vertex* v = polytope.vertex_list; v; v = v->next) out.push_back({id--, v->coords});
    return out;
}

std::set<int> incidence_ids(const facet* f)
{
    std::set<int> ids;
    // Identifier 0 is the top bit of word 0; 0x40000000 in word 1 gives 32 + 1 = 33. After a reset
    // last_word is -1 and the set is empty.
    for (int w = 0; w <= polytope.last_word; w++)
        for (int bit = 0; bit < 32; bit++)
            if (f->incidence[w] & (0x80000000u >> bit)) ids.insert(32 * w + bit);
    return ids;
}

std::vector<facet*> store_facets()
{
    std::vector<facet*> out;
    for (facet* f = polytope.facet_list; f; f = f->next) out.push_back(f);
    return out;
}

double reach_beyond(const body& b, const facet* f)
{
    // An empty body gives this starting value back.
    double top = -1e30;
    for (const point_t& p : b.points) {
        double d = facet_distance(f->coef, p.data());
        if (d > top) top = d;
    }
    return top;
}

hull_reference qhull_reference(const body& b)
{
    qhT qh_storage;
    qhT* qh = &qh_storage;
    // The structure lives on the stack with undefined contents, and Qhull needs it cleared before
    // its first use.
    qh_zero(qh, stderr);
    std::vector<coordT> pts;
    for (const point_t& p : b.points)
        for (float c : p) pts.push_back(c);
    hull_reference out{0, 0};
    char options[] = "qhull";
    // False leaves pts owned by the vector; Qhull works on that array in place, so it must live
    // until the release below. On failure both counts stay 0.
    int rc = qh_new_qhull(qh, b.k, (int)b.points.size(), pts.data(), False, options, NULL, stderr);
    if (rc == 0) {
        facetT* facet;
        FORALLfacets out.facets++;
        out.vertices = qh->num_vertices;
    }
    // This releases the long memory only; qh_memfreeshort must follow to release the short blocks.
    qh_freeqhull(qh, !qh_ALL);
    int curlong, totlong;
    qh_memfreeshort(qh, &curlong, &totlong);
    return out;
}
