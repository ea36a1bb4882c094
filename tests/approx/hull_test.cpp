// The hull update pieces on small fixtures: the rotation, the translation at infinity, the
// vanishing normal, the classification, the ridge test and the facet check.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "approx/approx.h"
#include "approx/hull.h"
#include "approx/plane.h"
#include "approx/raise.h"

namespace {

// A facet record of the store (k already set by approx_reset) with the given coef values.
facet* make_facet(std::initializer_list<float> coef, double key)
{
    facet* f = 0;
    EXPECT_EQ(facet_new(&f), approx_ok);
    int i = 0;
    for (float c : coef) f->coef[i++] = c;
    f->key = key;
    return f;
}

TEST(hull_rotation, combines_two_facets_through_the_new_vertex)
{
    approx_reset(2);
    polytope.ridge_size = 2;
    facet* a = make_facet({4, -1, 1, 0}, 1);
    facet* b = make_facet({2, -1, 0, 1}, 1);
    facet* n = make_facet({0, 0, 0, 0}, 0);
    ASSERT_EQ(facet_rotate(a, b, n), approx_ok);
    EXPECT_FLOAT_EQ(n->coef[2], 0.7071068f);
    EXPECT_FLOAT_EQ(n->coef[3], 0.7071068f);
    EXPECT_FLOAT_EQ(n->coef[1], -1.4142135f);
    EXPECT_FLOAT_EQ(n->coef[0], 4.2426405f);

    // unequal keys: the result passes through the point where a is at +ka and b at -kb
    a->key = 0.5;
    b->key = 2;
    ASSERT_EQ(facet_rotate(a, b, n), approx_ok);
    float x[2] = {1.5f, -1.0f};  // a: -1 + 1.5 = 0.5, b: -1 - 1 = -2
    EXPECT_NEAR(facet_distance(n->coef, x), 0.0, 1e-6);
    for (facet* f : {a, b, n}) facet_free_chain(&f);
}

TEST(hull_rotation, ridge_at_infinity_translates)
{
    approx_reset(2);
    polytope.ridge_size = 2;
    facet* a = make_facet({3, -2, 0.6f, 0.8f}, 1.25);
    facet* ideal = make_facet({-1, -1, 0, 0}, 1);
    facet* n = make_facet({0, 0, 0, 0}, 0);
    a->point = point_new();
    float* p = a->point;
    ASSERT_EQ(facet_rotate(a, ideal, n), approx_ok);
    EXPECT_FLOAT_EQ(n->coef[0], 1.75f);
    EXPECT_FLOAT_EQ(n->coef[1], -3.25f);
    EXPECT_EQ(n->coef[2], 0.6f);
    EXPECT_EQ(n->coef[3], 0.8f);
    EXPECT_EQ(n->point, p);  // the remaining estimate still holds the support point
    EXPECT_EQ(a->point, nullptr);

    // a translation that uses up the estimate leaves the point with its facet
    n->point = 0;
    a->point = p;
    a->coef[0] = 1.25f;
    ASSERT_EQ(facet_rotate(a, ideal, n), approx_ok);
    EXPECT_EQ(n->coef[0], 0.0f);
    EXPECT_EQ(n->point, nullptr);
    EXPECT_EQ(a->point, p);
    for (facet* f : {a, ideal, n}) facet_free_chain(&f);
}

TEST(hull_rotation, vanishing_normal_is_an_error_in_the_cone_form)
{
    approx_reset(2);
    polytope.ridge_size = 2;
    facet* a = make_facet({1, -1, 1, 0}, 1);
    facet* b = make_facet({1, 1, -1, 0}, 1);  // the opposite hyperplane: b*A + a*B has no normal
    facet* n = make_facet({9, 9, 9, 9}, 0);
    EXPECT_EQ(facet_rotate(a, b, n), approx_imprecise);
    EXPECT_EQ(n->coef[0], 9.0f);  // nothing written
    // the simplex form keeps such a combination as its zero facet
    polytope.ridge_size = 3;
    EXPECT_EQ(facet_rotate(a, b, n), approx_ok);
    for (int i = 0; i < 4; i++) EXPECT_EQ(n->coef[i], 0.0f);
    for (facet* f : {a, b, n}) facet_free_chain(&f);
}

TEST(hull_classify, groups_keep_their_order)
{
    approx_reset(2);
    // facets x <= 1 (beneath), y <= 0 (visible), x + y <= 1 (on, within tolerance), ideal
    facet* f4 = make_facet({-1, -1, 0, 0}, 0);
    facet* f3 = make_facet({1, -0.70710677f, 0.70710677f, 0.70710677f}, 0);
    facet* f2 = make_facet({1, 0, 0, 1}, 0);
    facet* f1 = make_facet({1, -1, 1, 0}, 0);
    f1->next = f2;
    f2->next = f3;
    f3->next = f4;
    polytope.facet_list = f1;
    vertex v;
    float coords[2] = {0.5f, 0.5f};
    v.coords = coords;
    v.next = 0;
    polytope.new_vertex = &v;
    hull_classify();
    std::vector<facet*> order;
    for (facet* f = polytope.facet_list; f; f = f->next) order.push_back(f);
    EXPECT_EQ(order, (std::vector<facet*>{f2, f3, f1, f4}));
    EXPECT_FLOAT_EQ((float)f1->key, 0.5f);
    EXPECT_FLOAT_EQ((float)f2->key, 0.5f);
    EXPECT_EQ(f3->key, 0.0);
    EXPECT_EQ(f4->key, 1.0);
    polytope.new_vertex = 0;
    facet_free_chain(&polytope.facet_list);
}

// The ridge test on the groups of a classification, cone form in 3 criteria (a ridge needs 2
// common vertices). Facets carry vertex identifiers 0 ... 7 only; their planes put them in the
// group named (offset 1 visible, -1 beneath). V and F share R = {0, 1}. Each case lists the
// visible facets and the beneath ones in list order, and whether V and F are adjacent along R.
TEST(hull_ridge, a_third_facet_through_the_ridge_decides_adjacency)
{
    struct ridge_case {
        const char* what;
        std::vector<std::vector<int>> visible;   // V is the one named {0, 1, 2, 3}
        std::vector<std::vector<int>> beneath;   // F is the one named {0, 1, 4, 5}
        bool fails;
    };
    const std::vector<int> V = {0, 1, 2, 3}, F = {0, 1, 4, 5};
    const ridge_case cases[] = {
        {"no other facet holds R", {V, {2, 6, 7}}, {F, {4, 6, 7}}, false},
        {"an earlier visible facet holds R", {{0, 1, 6}, V}, {F}, true},
        {"a later visible facet holds R", {V, {0, 1, 6}}, {F}, false},
        {"a beneath facet holds R and a vertex of V", {V, {6, 7}}, {F, {0, 1, 2}}, true},
        {"a beneath facet holds R but no vertex of V", {V, {6, 7}}, {F, {0, 1, 7}}, false},
        {"a beneath facet before F holds R", {V}, {{0, 1, 7}, F}, true},
        {"V is a simplex", {{0, 1, 2}, {0, 1, 6}}, {F}, false},
    };
    for (const ridge_case& c : cases) {
        SCOPED_TRACE(c.what);
        approx_reset(3);
        polytope.ridge_size = 3;
        for (int i = 0; i < 8; i++) ASSERT_EQ(incidence_new_id(), approx_ok);
        facet* v = 0;
        facet* f = 0;
        facet** tail = &polytope.facet_list;
        for (int group = 0; group < 2; group++)
            for (const std::vector<int>& ids : group == 0 ? c.visible : c.beneath) {
                facet* g = make_facet({1, group == 0 ? 1.0f : -1.0f, 0, 0, 0}, 0);
                g->incidence[0] = 0;
                for (int t : ids) g->incidence[0] |= 0x80000000u >> t;
                if (ids == V || (group == 0 && !v)) v = g;
                if (ids == F) f = g;
                *tail = g;
                tail = &g->next;
            }
        float coords[3] = {0, 0, 0};
        vertex nv{coords, 0};
        polytope.new_vertex = &nv;
        hull_classify();
        uint32_t r = v->incidence[0] & f->incidence[0];
        EXPECT_EQ(ridge_test_fails(v, f, &r), c.fails);
        polytope.new_vertex = 0;
        approx_free();
    }
}

TEST(hull_check, centres_the_offset_and_limits_the_spread)
{
    struct check_case {
        const char* id;
        float spread;  // the newest vertex lies this far beyond the plane through the others
        int16_t result;
        float offset;  // expected offset afterwards
    } cases[] = {
        {"exact", 0, approx_ok, -1},
        {"small", 1e-4f, approx_ok, -1 - 5e-5f},
        {"too-wide", 4e-4f, approx_imprecise, -1 - 2e-4f},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.id);
        approx_reset(2);
        polytope.progress_level = 0;
        for (int i = 0; i < 2; i++) ASSERT_EQ(incidence_new_id(), approx_ok);
        // vertex 0 at (1, 0) on the plane x = 1, vertex 1 (new) at (1 + spread, 3)
        float* p0 = point_new();
        p0[0] = 1;
        p0[1] = 0;
        ASSERT_EQ(vertex_new(p0), approx_ok);
        float p1[2] = {1 + c.spread, 3};
        vertex nv{p1, 0};
        polytope.new_vertex = &nv;
        facet* n = make_facet({0, -1, 1, 0}, 0);
        n->incidence[0] = 0xc0000000u;  // both vertices
        EXPECT_EQ(hull_check_facet(n), c.result);
        if (c.result == approx_ok) {
            EXPECT_NEAR(n->coef[1], c.offset, 3e-7);
        }
        EXPECT_NEAR(polytope.max_inconsistency, c.spread / 2 > tol_on_facet ? c.spread / 2 : tol_on_facet, 1e-7);
        facet_free_chain(&n);
        polytope.new_vertex = 0;
        approx_free();
    }
}

// A failed update leaves the old polytope as it was: a support point that a translation at
// infinity had handed to a new facet goes back to its visible facet, and the facet count is
// the old one. Cone form in 2 criteria: x <= 1, y <= 1 and the ideal facet, vertex (1, 1) and an
// older vertex W = (0, -10) that the translated facet x <= 2 names but does not touch, so its
// check fails.
TEST(hull_update, failure_keeps_the_old_polytope_and_its_points)
{
    approx_reset(2);
    polytope.ridge_size = 2;
    polytope.progress_level = 0;
    polytope.facet_check = 1;
    polytope.free_spares = 0;
    for (int i = 0; i < 3; i++) ASSERT_EQ(incidence_new_id(), approx_ok);   // identifiers 0, 1, 2
    facet* ideal = 0;
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    ideal = polytope.facet_list;
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    facet* b = polytope.facet_list;
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    facet* a = polytope.facet_list;
    ASSERT_EQ(facet_new(&polytope.spare_facet), approx_ok);
    const float ca[4] = {2, -1, 1, 0}, cb[4] = {0, -1, 0, 1}, ci[4] = {-1, -1, 0, 0};
    memcpy(a->coef, ca, sizeof ca);
    memcpy(b->coef, cb, sizeof cb);
    memcpy(ideal->coef, ci, sizeof ci);
    a->incidence[0] = 0x60000000u;       // {1, 2}
    b->incidence[0] = 0xA0000000u;       // {0, 2}
    ideal->incidence[0] = 0xC0000000u;   // {0, 1}
    float* q = point_new();              // a's support point, 2 beyond it
    q[0] = 3;
    q[1] = -5;
    a->point = q;
    polytope.estimated_count = 1;
    polytope.facet_count = 3;
    polytope.top_count = 3;
    float* w = point_new();
    w[0] = 0;
    w[1] = -10;
    ASSERT_EQ(vertex_new(w), approx_ok);   // identifier 1
    float* v11 = point_new();
    v11[0] = 1;
    v11[1] = 1;
    ASSERT_EQ(vertex_new(v11), approx_ok);  // identifier 2
    ASSERT_EQ(incidence_new_id(), approx_ok);  // identifier 3: the new vertex
    float p[2] = {2, 0.5f};
    vertex nv{p, 0};
    polytope.new_vertex = &nv;
    polytope.id_pending = 1;

    hull_classify();
    EXPECT_EQ(hull_add_vertex(), approx_imprecise);
    EXPECT_EQ(a->point, q);
    EXPECT_EQ(polytope.estimated_count, 1);
    EXPECT_EQ(polytope.facet_count, 3);
    int n = 0;
    for (facet* f = polytope.facet_list; f; f = f->next) {
        n++;
        if (f != a) {
            EXPECT_EQ(f->point, nullptr);
        }
    }
    EXPECT_EQ(n, 3);
    for (facet* f = polytope.spare_facet; f; f = f->next) EXPECT_EQ(f->point, nullptr);
    polytope.new_vertex = 0;
    polytope.id_pending = 0;
    approx_free();
}

// The facets after one update, as indices of the facets made before it (-1 for a new one) and
// their first incidence words, in list order.
struct listed_facet {
    int made;
    uint32_t bits;
    bool operator==(const listed_facet& o) const { return made == o.made && bits == o.bits; }
};

// The unit square in 2 criteria (vertices 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1)) listed left,
// bottom, right, top, and a new vertex (1.5, 0.5) beyond the right side only, added with the
// scan (walk 0) or with the walk from the right side (walk 1). With tilted_left the left side's
// hyperplane passes through the new vertex although the side shares no vertex with the right
// one (as the cancellation rule can make it in a large polytope): the scan finds it on.
std::vector<listed_facet> square_update(int16_t walk, bool tilted_left)
{
    std::vector<listed_facet> out;
    approx_reset(2);
    polytope.ridge_size = 2;
    polytope.progress_level = 0;
    polytope.facet_check = 0;
    polytope.free_spares = 0;
    polytope.hull_walk = walk;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(incidence_new_id(), approx_ok);
        float* c = point_new();
        c[0] = corners[i][0];
        c[1] = corners[i][1];
        EXPECT_EQ(vertex_new(c), approx_ok);
    }
    polytope.top_count = 4;
    // the list runs left x >= 0, bottom y >= 0, right x <= 1, top y <= 1 (estimate, offset,
    // normal)
    float sides[4][4] = {{0, 0, -1, 0}, {0, 0, 0, -1}, {0, -1, 1, 0}, {0, -1, 0, 1}};
    if (tilted_left) sides[0][1] = 1.5f;
    facet* made[4];
    for (int i = 3; i >= 0; i--) {
        EXPECT_EQ(facet_new(&polytope.facet_list), approx_ok);
        memcpy(polytope.facet_list->coef, sides[i], sizeof sides[i]);
        made[i] = polytope.facet_list;
    }
    made[0]->incidence[0] = 0x90000000u;   // {0, 3}
    made[1]->incidence[0] = 0xC0000000u;   // {0, 1}
    made[2]->incidence[0] = 0x60000000u;   // {1, 2}
    made[3]->incidence[0] = 0x30000000u;   // {2, 3}
    polytope.facet_count = 4;
    EXPECT_EQ(facet_new(&polytope.spare_facet), approx_ok);
    EXPECT_EQ(incidence_new_id(), approx_ok);   // identifier 4: the new vertex
    float p[2] = {1.5f, 0.5f};
    vertex nv{p, 0};
    polytope.new_vertex = &nv;
    polytope.id_pending = 1;
    polytope.best_facet = made[2];   // its support point is the new vertex

    hull_classify();
    EXPECT_EQ(hull_add_vertex(), approx_ok);
    for (facet* f = polytope.facet_list; f; f = f->next) {
        int m = -1;
        for (int i = 0; i < 4; i++)
            if (made[i] == f) m = i;
        out.push_back({m, f->incidence[0]});
    }
    polytope.new_vertex = 0;
    polytope.id_pending = 0;
    polytope.best_facet = 0;
    polytope.hull_walk = 1;
    approx_free();
    return out;
}

// The bottom and top sides share a vertex with the right one and stay near; the left side shares
// none and goes far, behind them; the walk leaves the list as the scan does, also when a
// hyperplane through the new vertex lies away from the facets it sees.
TEST(hull_update, beneath_facets_without_a_common_vertex_go_last)
{
    std::vector<listed_facet> scanned = square_update(0, false);
    const std::vector<listed_facet> expected = {
        {-1, 0x48000000u}, {-1, 0x28000000u},   // {1, 4}, {2, 4}
        {1, 0xC0000000u}, {3, 0x30000000u}, {0, 0x90000000u}};
    EXPECT_TRUE(scanned == expected);
    for (bool tilted : {false, true}) {
        SCOPED_TRACE(tilted ? "tilted left side" : "square");
        hull_walk_stats = {0, 0, 0, 0};
        std::vector<listed_facet> walked = square_update(1, tilted);
        EXPECT_EQ(hull_walk_stats.walks, 1);
        EXPECT_EQ(hull_walk_stats.missed, tilted ? 1 : 0);
        EXPECT_TRUE(walked == square_update(0, tilted));
        if (tilted) {   // the left side gained the new vertex and went to the front
            ASSERT_EQ(walked.size(), 5u);
            EXPECT_TRUE((walked[2] == listed_facet{0, 0x98000000u}));
        }
    }
}

// A raising step whose second detached facet is the exact opposite of the axis facet: its
// rotation has no normal left (cone form) and the step fails. The first detached facet, already
// turned in scratch, keeps its hyperplane, and no facet names the pending vertex, so the store
// can still be written as it was.
TEST(hull_raise, failure_leaves_the_facets_as_they_were)
{
    approx_reset(2);
    polytope.ridge_size = 2;
    polytope.progress_level = 0;
    polytope.facet_check = 0;
    for (int i = 0; i < 2; i++) ASSERT_EQ(incidence_new_id(), approx_ok);   // identifiers 0, 1
    ASSERT_EQ(facet_new(&polytope.detached_list), approx_ok);
    facet* g2 = polytope.detached_list;
    ASSERT_EQ(facet_new(&polytope.detached_list), approx_ok);
    facet* g1 = polytope.detached_list;
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    polytope.axis_facet = polytope.facet_list;
    ASSERT_EQ(facet_new(&polytope.spare_facet), approx_ok);
    const float ca[4] = {1e6f, -1, 1, 0}, cs[4] = {1, -1, -1, 0};
    const float c1[4] = {1e6f, -1, 0, 1}, c2[4] = {1e6f, 1, -1, 0};
    memcpy(polytope.axis_facet->coef, ca, sizeof ca);
    memcpy(polytope.spare_facet->coef, cs, sizeof cs);
    memcpy(g1->coef, c1, sizeof c1);
    memcpy(g2->coef, c2, sizeof c2);
    for (facet* f : {polytope.axis_facet, polytope.spare_facet, g1, g2}) f->incidence[0] = 0x40000000u;   // {1}
    polytope.axis_facet->next = polytope.spare_facet;
    ASSERT_EQ(incidence_new_id(), approx_ok);   // identifier 2: the pending vertex
    float p[2] = {0, 0};
    vertex nv{p, 0};
    polytope.new_vertex = &nv;
    polytope.id_pending = 1;

    EXPECT_EQ(approx_raise(), approx_imprecise);
    EXPECT_EQ(polytope.detached_list, g1);
    EXPECT_EQ(polytope.axis_facet->next, polytope.spare_facet);
    EXPECT_EQ(memcmp(g1->coef, c1, sizeof c1), 0);
    for (facet* f : {polytope.axis_facet, polytope.spare_facet, g1, g2}) EXPECT_EQ(f->incidence[0], 0x40000000u);
    polytope.new_vertex = 0;
    polytope.id_pending = 0;
    approx_free();
}

}  // namespace
