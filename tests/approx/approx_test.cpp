// The refinement driver with an exact support oracle in place of the LP: outcomes, the reach of
// the true set beyond the facets, the incidence bits against plain sets of vertices.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <map>

#include "oracle.h"
#include "approx/hull.h"
#include "approx/plane.h"
#include "base/cp866.h"

namespace {

const double on_tol = 2e-4;  // a vertex named by a facet lies this close to its plane

// Checks the store after an outcome against the body: every facet of unit normal (or the ideal
// facet), the true set within `reach` beyond every facet, every vertex inside every facet, and
// the incidence bits equal to the plain set of vertices lying on each facet.
void expect_sound_store(const body& b, double reach, bool zero_facets = false)
{
    std::vector<id_vertex> vs = store_vertices();
    ASSERT_FALSE(vs.empty());
    std::vector<facet*> fs = store_facets();
    EXPECT_EQ((int)fs.size(), polytope.facet_count);
    int with_point = 0;
    for (facet* f : fs) {
        if (facet_has_support(f)) with_point++;
        if (f->coef[0] == ideal_mark) continue;
        double sq = 0;
        for (int i = 0; i < b.k; i++) sq += (double)f->coef[2 + i] * f->coef[2 + i];
        // the simplex form keeps its faces at infinity as all-zero facets
        if (zero_facets && sq == 0 && f->coef[1] == 0) continue;
        EXPECT_NEAR(sq, 1.0, 1e-5);
        double beyond = reach_beyond(b, f);
        EXPECT_LE(beyond, reach) << "estimate " << f->coef[0];
        // an estimate is exact with a support point and an upper bound without one
        EXPECT_LE(beyond, (double)f->coef[0] + 1.01e-4);
        std::set<int> named = incidence_ids(f);
        std::set<int> on;
        for (const id_vertex& v : vs) {
            double d = facet_distance(f->coef, v.coords);
            EXPECT_LE(d, on_tol);
            if (fabs(d) <= on_tol) on.insert(v.id);
        }
        // identifiers below the oldest vertex stand for directions at infinity
        std::set<int> named_vertices;
        for (int id : named)
            if (id >= vs.back().id) named_vertices.insert(id);
        EXPECT_EQ(named_vertices, on);
    }
    EXPECT_EQ(with_point, polytope.estimated_count);
    // every vertex found is a point of the body
    for (const id_vertex& v : vs) {
        bool found = false;
        for (const point_t& p : b.points) {
            bool same = true;
            for (int i = 0; i < b.k; i++) same = same && p[i] == v.coords[i];
            found = found || same;
        }
        EXPECT_TRUE(found);
    }
}


struct body_case {
    body b;
    run_setup s;
    bool reference;  // compare with Qhull's hull of the body
};

run_setup setup(int16_t facet_check_on, int16_t ridge_test_on, int16_t free_on = 0, int16_t bounded = 0)
{
    run_setup s;
    s.facet_check = facet_check_on;
    s.ridge_test = ridge_test_on;
    s.free_spares = free_on;
    s.bounded = bounded;
    return s;
}

std::vector<body_case> body_cases()
{
    std::vector<body_case> cs;
    for (int k = 2; k <= 4; k++) {
        std::string n = std::to_string(k);
        std::vector<float> lo, hi;
        for (int i = 0; i < k; i++) {
            lo.push_back(-1.0f - i);
            hi.push_back(2.0f + 0.5f * i);
        }
        cs.push_back({box_body("box-" + n, lo, hi), setup(1, 1), true});
        cs.push_back({box_body("box-spares-" + n, lo, hi), setup(1, 1, 1), true});
        cs.push_back({simplex_body("simplex-" + n, k, 4.0f, point_t(k, 1.0f)), setup(1, 1), true});
        cs.push_back({random_body("random-" + n, k, 40, 11u + k), setup(1, 1), true});
        cs.push_back({random_body("random-nocheck-" + n, k, 60, 23u + k), setup(0, 1, 1), true});
        cs.push_back({random_body("random-noridge-" + n, k, 30, 37u + k), setup(1, 0), true});
        // the simplex form, reached only from a stored polytope, on the same kind of bodies
        cs.push_back({box_body("box-simplex-form-" + n, lo, hi), setup(1, 1, 0, 1), false});
        cs.push_back({random_body("random-simplex-form-" + n, k, 30, 41u + k), setup(1, 1, 0, 1), false});
    }
    cs.push_back({random_body("random-3-many", 3, 400, 5u), setup(1, 1), true});
    cs.push_back({sphere_body("sphere-3", 3, 80, 6u), setup(1, 1), true});
    cs.push_back({sphere_body("sphere-4", 4, 60, 7u), setup(1, 1), true});
    return cs;
}

TEST(approx_refine, ends_over_with_the_set_within_precision)
{
    std::map<int, std::pair<int, int>> per_k;  // k -> (LPs, final facets), the cone form only
    for (const body_case& c : body_cases()) {
        SCOPED_TRACE(c.b.id);
        run_result r = run_refinement(c.b, c.s);
        ASSERT_EQ(r.code, approx_over);
        expect_sound_store(c.b, c.s.precision * 1.01, c.s.bounded != 0);
        if (c.reference) {
            hull_reference h = qhull_reference(c.b);
            EXPECT_EQ((int)store_vertices().size(), h.vertices);
            EXPECT_EQ(polytope.facet_count, h.facets);
            per_k[c.b.k].first += r.lps;
            per_k[c.b.k].second += polytope.facet_count;
        }
        printf("%-24s LPs %4d facets %4d vertices %4d LPs/facet %.2f\n", c.b.id.c_str(), r.lps,
               polytope.facet_count, (int)store_vertices().size(), (double)r.lps / polytope.facet_count);
        approx_free();
    }
    for (auto& e : per_k)
        printf("k=%d: LPs per final facet %.2f\n", e.first, (double)e.second.first / e.second.second);
}

// The facets, in list order, as bytes: normals, offsets, estimates and incidence bits.
std::string facet_bytes()
{
    std::string out;
    for (facet* f : store_facets()) {
        out.append((const char*)f->coef, polytope.coef_bytes);
        out.append((const char*)f->incidence, polytope.incidence_bytes);
    }
    return out;
}

// The walk over the facets sharing vertices with the visible ones finds, at every update, the
// groups a scan of every facet finds (the check mode compares them facet by facet), and the runs
// end with the same facets in the same order and the same LP directions as runs by the scan.
TEST(approx_refine, hull_walk_finds_what_the_scan_finds)
{
    std::vector<body_case> cs = body_cases();
    cs.push_back({sphere_body("sphere-4-large", 4, 300, 9u), setup(0, 1, 1), false});
    cs.push_back({random_body("random-5-large", 5, 150, 10u), setup(0, 1, 1), false});
    cs.push_back({sphere_body("sphere-5", 5, 120, 12u), setup(1, 1), false});
    const int16_t kept = polytope.hull_walk;
    int walks = 0;
    int scans = 0;
    for (const body_case& c : cs) {
        SCOPED_TRACE(c.b.id);
        hull_walk_stats = {0, 0, 0, 0};
        polytope.hull_walk = 2;
        run_result walked = run_refinement(c.b, c.s);
        std::string walked_facets = facet_bytes();
        EXPECT_EQ(hull_walk_stats.mismatches, 0);
        walks += hull_walk_stats.walks;
        scans += hull_walk_stats.scans;
        approx_free();
        polytope.hull_walk = 0;
        run_result scanned = run_refinement(c.b, c.s);
        EXPECT_EQ(walked.code, scanned.code);
        EXPECT_EQ(walked.directions, scanned.directions);
        EXPECT_TRUE(walked_facets == facet_bytes());
        approx_free();
    }
    polytope.hull_walk = kept;
    // the walk, not the scan it falls back to, made the updates
    printf("updates by the walk %d, by the scan %d\n", walks, scans);
    EXPECT_GT(walks, 10 * scans);
}

// The facet check over the vertices near the new vertex (the others ruled out by their bound)
// leaves every facet as the check over every vertex does, also where the coordinates are large
// enough for the cancellation rule to reach beyond tol_on_facet; and it measures fewer vertices.
TEST(approx_refine, local_facet_check_changes_nothing)
{
    std::vector<body_case> cs = body_cases();
    cs.push_back({sphere_body("sphere-4-large", 4, 300, 9u), setup(0, 1, 1), false});
    cs.push_back({sphere_body("sphere-5", 5, 120, 12u), setup(1, 1), false});
    for (int k = 3; k <= 4; k++)
        for (float shift : {80.0f, 1000.0f}) {
            body b = sphere_body("far-sphere-" + std::to_string(k) + "-" + std::to_string((int)shift), k,
                                 200, 13u);
            for (point_t& p : b.points)
                for (float& x : p) x += shift;
            cs.push_back({b, setup(0, 1), false});
        }
    const int16_t kept = polytope.check_local;
    int64_t measured = 0;
    int64_t vertices = 0;
    for (const body_case& c : cs) {
        SCOPED_TRACE(c.b.id);
        plane_check_stats = {0, 0, 0, 0, 0};
        polytope.check_local = 1;
        run_result local = run_refinement(c.b, c.s);
        std::string local_facets = facet_bytes();
        float local_spread = polytope.max_inconsistency;
        EXPECT_EQ(plane_check_stats.bound_failures, 0);
        measured += plane_check_stats.measured;
        vertices += plane_check_stats.vertices;
        approx_free();
        polytope.check_local = 0;
        run_result full = run_refinement(c.b, c.s);
        EXPECT_EQ(local.code, full.code);
        EXPECT_EQ(local.directions, full.directions);
        EXPECT_TRUE(local_facets == facet_bytes());
        EXPECT_EQ(local_spread, polytope.max_inconsistency);
        approx_free();
    }
    polytope.check_local = kept;
    printf("vertices measured by the facet check %lld of %lld\n", (long long)measured, (long long)vertices);
    EXPECT_LT(measured, vertices / 2);
}

// Signed criteria: the set is extended without limit in the non-preferred directions, so every
// facet's normal points into the preferred directions.
TEST(approx_refine, cone_form_for_signed_criteria)
{
    struct signed_case {
        const char* id;
        int k;
        std::vector<int16_t> signs;
    } cases[] = {
        {"2-both", 2, {1, 1}},       {"2-mixed", 2, {-1, 0}},     {"3-lab", 3, {1, 1, -1}},
        {"3-one", 3, {0, 0, 1}},     {"3-two", 3, {1, 0, -1}},    {"4-all", 4, {-1, 1, -1, 1}},
        {"4-mixed", 4, {1, 0, 0, -1}},
    };
    for (const signed_case& c : cases) {
        SCOPED_TRACE(c.id);
        body b = random_body(std::string("signed-") + c.id, c.k, 50, 99u + c.k);
        run_setup s;
        s.state = approx_start_signed;
        s.signs = c.signs;
        run_result r = run_refinement(b, s);
        ASSERT_EQ(r.code, approx_over);
        expect_sound_store(b, s.precision * 1.01);
        bool all_signed = true;
        for (int16_t g : c.signs) all_signed = all_signed && g != 0;
        int ideal = 0;
        for (facet* f : store_facets()) {
            if (f->coef[0] == ideal_mark) {
                ideal++;
                continue;
            }
            for (int i = 0; i < c.k; i++) {
                if (c.signs[i] == 0) continue;
                EXPECT_GE(c.signs[i] * f->coef[2 + i], -1e-6f) << "criterion " << i;
            }
        }
        // the face at infinity is a facet only when every criterion is signed
        EXPECT_EQ(ideal, all_signed ? 1 : 0);
        approx_free();
    }
}

TEST(approx_refine, axis_pairs_come_first)
{
    body b = random_body("pairs", 3, 30, 3u);
    run_result r = run_refinement(b, run_setup());
    ASSERT_EQ(r.code, approx_over);
    ASSERT_GE(r.directions.size(), 6u);
    EXPECT_EQ(r.directions[0], (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(r.directions[1], (std::vector<float>{-1, 0, 0}));
    // each later pair: a normal of the next marker facet as rotated, then its opposite
    for (int p = 2; p <= 4; p += 2) {
        SCOPED_TRACE(p);
        for (int i = 0; i < 3; i++) EXPECT_EQ(r.directions[p + 1][i], -r.directions[p][i]);
        EXPECT_EQ(r.directions[p][0] == 0 && r.directions[p][1] == 0, false);
    }
    approx_free();
}

// A set without interior: -6 during the raising phase; the store then still holds every facet
// once reconnected.
TEST(approx_refine, flat_set_is_not_bodily)
{
    std::vector<body> flats;
    flats.push_back({"segment-2", 2, {{0, 1}, {3, 1}, {1, 1}}});
    flats.push_back({"constant-3", 3, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}}});
    body tilted{"tilted-3", 3, {}};
    for (const point_t& p : random_body("", 2, 12, 7u).points)
        tilted.points.push_back({p[0], p[1], p[0] + 0.5f * p[1]});
    flats.push_back(tilted);
    body low4{"subspace-4", 4, {}};
    for (const point_t& p : random_body("", 3, 12, 8u).points)
        low4.points.push_back({p[0], p[1], p[2], p[0] - p[2]});
    flats.push_back(low4);
    flats.push_back({"point-2", 2, {{1, 2}}});
    for (const body& b : flats) {
        SCOPED_TRACE(b.id);
        run_result r = run_refinement(b, run_setup());
        ASSERT_EQ(r.code, approx_not_bodily);
        EXPECT_NE(polytope.axis_facet, nullptr);
        int before = polytope.facet_count;
        approx_reconnect();
        EXPECT_EQ(polytope.axis_facet, nullptr);
        EXPECT_EQ(polytope.detached_list, nullptr);
        std::vector<facet*> fs = store_facets();
        EXPECT_EQ((int)fs.size(), polytope.facet_count);
        EXPECT_EQ(polytope.facet_count, before);
        // the facets not yet estimated reach no further than their bounds
        for (facet* f : fs) {
            if (f->coef[0] == ideal_mark) continue;
            EXPECT_LE(reach_beyond(b, f), (double)f->coef[0] + 1.01e-4);
        }
        approx_free();
    }
}

TEST(approx_refine, vertex_limit_stops_with_a_consistent_store)
{
    for (int limit : {5, 12, 40}) {
        SCOPED_TRACE(limit);
        body b = sphere_body("limit", 3, 60, 17u);
        run_setup s;
        s.vertex_limit = limit;
        run_result r = run_refinement(b, s);
        ASSERT_EQ(r.code, approx_top_limit);
        EXPECT_EQ(polytope.top_count, limit);
        expect_sound_store(b, 1e30);
        // resuming the stored polytope without the limit completes it
        polytope.vertex_limit = 0;
        int16_t code = approx_step(approx_direction, approx_point, approx_resume);
        while (code == approx_solve) {
            const point_t& p = oracle_max(b, approx_direction);
            for (int i = 0; i < 3; i++) approx_point[i] = p[i];
            code = approx_step(approx_direction, approx_point, approx_point_ready);
        }
        EXPECT_EQ(code, approx_over);
        expect_sound_store(b, 1.01e-4);
        EXPECT_EQ((int)store_vertices().size(), qhull_reference(b).vertices);
        approx_free();
    }
}

// The set file counts facets, stored points and identifiers in 16 bits: the refinement stops
// before its polytope passes such a count (lowered here), with -2 and the count named, and what
// it leaves is sound and can be refined further.
TEST(approx_refine, file_counts_stop_before_they_are_passed)
{
    struct limit_case {
        body b;
        int32_t limit;
        int16_t named;   // the count expected to end the run
    };
    const limit_case cases[] = {
        {sphere_body("points", 3, 200, 21u), 90, approx_limit_points},
        {sphere_body("facets", 4, 150, 23u), 600, approx_limit_facets},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.b.id);
        polytope.count_limit = c.limit;
        run_result r = run_refinement(c.b, run_setup());
        EXPECT_EQ(r.code, approx_top_limit);
        EXPECT_EQ(polytope.file_limit, c.named);
        EXPECT_LE(polytope.facet_count, c.limit);
        EXPECT_LE(polytope.top_count, c.limit);
        EXPECT_LE((int32_t)store_vertices().size() + polytope.estimated_count, c.limit);
        expect_sound_store(c.b, 1e30);
        polytope.count_limit = approx_file_limit;
        int16_t code = approx_step(approx_direction, approx_point, approx_resume);
        while (code == approx_solve) {
            const point_t& p = oracle_max(c.b, approx_direction);
            for (int i = 0; i < c.b.k; i++) approx_point[i] = p[i];
            code = approx_step(approx_direction, approx_point, approx_point_ready);
        }
        EXPECT_EQ(code, approx_over);
        EXPECT_EQ(polytope.file_limit, approx_limit_none);
        expect_sound_store(c.b, 1.01e-4);
        approx_free();
    }
    polytope.count_limit = approx_file_limit;
}

// An LP that does not return the maximum: a point deep inside the facet asked for, or no number.
TEST(approx_refine, wrong_optimum_is_inside)
{
    struct wrong_case {
        const char* id;
        float shift;  // moved this far against the direction
        float value;  // replaces criterion 2 when not 0
    } cases[] = {{"deep", 0.5f, 0}, {"just-inside", 2e-4f, 0}, {"nan", 0, NAN}, {"infinite", 0, INFINITY},
                 {"far-inside", 0, 3e38f}};
    for (const wrong_case& c : cases) {
        SCOPED_TRACE(c.id);
        body b = box_body("box", {0, 0, 0}, {1, 2, 3});
        approx_reset(3);
        polytope.progress_level = 0;
        for (int i = 0; i < 3; i++) approx_direction[i] = 0;
        int16_t code = approx_step(approx_direction, approx_point, approx_start_plain);
        for (int lp = 0; code == approx_solve; lp++) {
            const point_t& p = oracle_max(b, approx_direction);
            for (int i = 0; i < 3; i++) approx_point[i] = p[i];
            if (lp == 3) {
                for (int i = 0; i < 3; i++) approx_point[i] -= c.shift * approx_direction[i];
                if (c.value != 0) approx_point[1] = c.value;
            }

            code = approx_step(approx_direction, approx_point, approx_point_ready);
            if (lp == 3) break;
        }
        EXPECT_EQ(code, approx_inside);
        approx_free();
    }
}

TEST(approx_refine, states_without_work)
{
    body b = box_body("box", {0, 0}, {1, 1});
    run_result r = run_refinement(b, run_setup());
    ASSERT_EQ(r.code, approx_over);
    int facets = polytope.facet_count, tops = polytope.top_count, lps = polytope.all_est;
    for (int16_t state : {3, 5, 100, -1}) {
        SCOPED_TRACE(state);
        EXPECT_EQ(approx_step(approx_direction, approx_point, state), state);
        EXPECT_EQ(polytope.facet_count, facets);
        EXPECT_EQ(polytope.top_count, tops);
        EXPECT_EQ(polytope.all_est, lps);
    }
    // a point with no direction handed out for it is refused
    EXPECT_EQ(approx_step(approx_direction, approx_point, approx_point_ready), approx_no_result);
    EXPECT_EQ(polytope.all_est, lps);
    approx_free();
    // a start before any set file named the criteria
    crit_count = 0;
    EXPECT_EQ(approx_step(approx_direction, approx_point, approx_start_plain), approx_no_result);
    EXPECT_EQ(polytope.facet_list, nullptr);
}

TEST(approx_messages, both_languages)
{
    struct message_case {
        int16_t code;
        const char* russian;
        const char* english;
    } cases[] = {
        {-1, "ПРОЦЕСС ОКОНЧЕН", "THE PROCESS IS OVER"},
        {-2, "ВСЕ СДЕЛАНО", "TOP LIMIT IS ACHIEVED"},
        {-3, "ТОЧНОСТЬ НЕДОСТАТОЧНА", "INSUFFICIENT PRECISION"},
        {-4, "ВЕРШИНА ВНУТРИ МНОЖЕСТВА", "TOP INSIDE THE SET"},
        {-5, "МАЛО ПАМЯТИ", "NOT ENOUGH MEMORY"},
        {-6, "МНОЖЕСТВО НЕ ТЕЛЕСНО", "THE SET IS NOT BODILY"},
        {-7, "ПРЕРЫВАНИЕ", "INTERRUPTION"},
        {-8, "НЕТ РЕЗУЛЬТАТА", "NO RESULT"},
        {-9, "точность   неравенств  вершин  оценок оценено построено",
         "discrepancy   facets    tops   estim all_est all_facets"},
        {0, "", ""},
        {-10, "", ""},
        {1, "", ""},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.code);
        polytope.approx_language = 0;
        EXPECT_STREQ(approx_message(c.code), cp866(c.russian));
        polytope.approx_language = 1;
        EXPECT_STREQ(approx_message(c.code), c.english);
    }
    polytope.approx_language = 0;
}

}  // namespace
