// The polytope store: distances, identifiers, support points, release of the axis-pair state.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "approx/approx.h"
#include "approx/polytope.h"

namespace {

// Exercises the facet store both by direct calls and through approx_step, and checks the global
// state that each operation leaves. Facet lists, spare records, identifier counters and the
// criterion count are shared globals, so the tests reset the store before relying on them. The
// expected values follow from that reset and from the facets and identifiers made since. Tests
// that create facets release them with approx_free at the end.
TEST(polytope_store, facet_distance_cancels_below_the_relative_tolerance)
{
    approx_reset(3);
    struct distance_case {
        const char* id;
        float coef[5];
        float x[3];
        double expected;
        double tol;
    } cases[] = {
        {"on-plane", {0, 1, 1, 0, 0}, {-1, 5, 5}, 0.0, 0.0},
        {"below-tolerance", {0, 1, 1, 0, 0}, {-0.999999f, 0, 0}, 0.0, 0.0},
        {"above-tolerance", {0, 1, 1, 0, 0}, {-0.9f, 0, 0}, 0.1, 1e-7},
        {"ideal", {-1, -1, 0, 0, 0}, {123, -4, 1e6f}, -1.0, 0.0},
        {"ideal-origin", {-1, -1, 0, 0, 0}, {0, 0, 0}, -1.0, 0.0},
        {"all-zero", {0, 0, 0, 0, 0}, {1, 2, 3}, 0.0, 0.0},
        {"sum", {0, -2, 0.6f, 0.8f, 0}, {3, 4, 9}, 3.0, 1e-6},
    };
    for (const distance_case& c : cases) {
        SCOPED_TRACE(c.id);
        // The distance is coef[1] plus the dot product of x with the coefficients from coef[2] on:
        // the sum case is -2 + 0.6 * 3 + 0.8 * 4 = 3. In the below-tolerance case 1 - 0.999999
        // leaves about 1e-6, which must come back as exactly 0.
        double d = facet_distance(c.coef, c.x);
        // A zero tolerance asks for the exact value, so a small rounding remainder fails the case.
        if (c.tol == 0.0) {
            EXPECT_EQ(d, c.expected);
        } else {
            EXPECT_NEAR(d, c.expected, c.tol);
        }
    }
}

TEST(polytope_store, thirty_third_identifier_opens_word_one)
{
    approx_reset(3);
    // These facets exist before any identifier does, so their incidence words have to be supplied
    // when the words are opened.
    for (int i = 0; i < 2; i++) ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    ASSERT_EQ(facet_new(&polytope.spare_facet), approx_ok);
    ASSERT_EQ(facet_new(&polytope.spare_facet->next), approx_ok);  // a recycled record behind the spare
    EXPECT_EQ(incidence_new_id(), approx_ok);
    EXPECT_EQ(polytope.last_word, 0);
    EXPECT_EQ(polytope.id_mask, 0x80000000u);
    EXPECT_EQ(polytope.incidence_bytes, 4);
    for (facet* f = polytope.facet_list; f; f = f->next) EXPECT_EQ(f->incidence[0], 0u);
    // Together with the first, these 31 make identifiers 0 to 31; the mask moves from the top bit
    // down to bit 0 and word 0 is full.
    for (int i = 1; i < 32; i++) ASSERT_EQ(incidence_new_id(), approx_ok);
    EXPECT_EQ(polytope.last_word, 0);
    EXPECT_EQ(polytope.id_mask, 1u);
    // The pattern shows whether the old word survives when the facets get a second one.
    for (facet* f = polytope.facet_list; f; f = f->next) f->incidence[0] = 0xdeadbeefu;
    ASSERT_EQ(incidence_new_id(), approx_ok);  // identifier 32
    EXPECT_EQ(polytope.last_word, 1);
    EXPECT_EQ(polytope.id_mask, 0x80000000u);
    EXPECT_EQ(polytope.incidence_bytes, 8);
    for (facet* f = polytope.facet_list; f; f = f->next) {
        EXPECT_EQ(f->incidence[0], 0xdeadbeefu);
        EXPECT_EQ(f->incidence[1], 0u);
    }
    EXPECT_EQ(polytope.spare_facet->next, nullptr);  // the chain beyond the spare is released
    // The value is not read back; a buffer that is too short shows only in a build that checks
    // memory accesses.
    polytope.spare_facet->incidence[1] = 7;         // and the spare has room for word 1
    approx_free();
}

TEST(polytope_store, support_points_drop_and_move)
{
    approx_reset(2);
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    facet* a = polytope.facet_list;
    facet* b = a->next;

    // the marker stays where it is
    a->point = axis_marker;
    // Set by hand, since no estimates were made here; the drop of a real point must then take it
    // from 5 to 4.
    polytope.estimated_count = 5;
    facet_drop_point(a);
    EXPECT_EQ(a->point, axis_marker);
    EXPECT_EQ(polytope.estimated_count, 5);

    // a support point is released and counted off
    b->point = point_new();
    facet_drop_point(b);
    EXPECT_EQ(b->point, nullptr);
    EXPECT_EQ(polytope.estimated_count, 4);

    // a point moves only to a facet whose estimate still reaches min_estimate
    struct move_case {
        const char* id;
        float estimate;
        bool moves;
    } cases[] = {{"above", 1e-3f, true}, {"at", min_estimate, true}, {"below", 9e-6f, false}, {"zero", 0, false}};
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.id);
        a->point = point_new();
        // The point ends up in either facet, so its address is kept here to compare both and to
        // free it once.
        float* p = a->point;
        b->point = 0;
        b->coef[0] = c.estimate;
        // The first argument receives the point and the second gives it up; the receiver's
        // estimate in coef[0] decides.
        facet_move_point(b, a);
        EXPECT_EQ(b->point, c.moves ? p : nullptr);
        EXPECT_EQ(a->point, c.moves ? nullptr : p);
        free(p);
        // Both facets must forget the freed address before the next case and before approx_free.
        a->point = b->point = 0;
    }
    a->coef[0] = 1;
    a->point = point_new();
    float* p = a->point;
    // With the same facet on both sides, clearing the giver after the move would lose the point.
    // The estimate of 1 is high enough for a move to be allowed.
    facet_move_point(a, a);
    EXPECT_EQ(a->point, p);
    approx_free();
}

// The start leaves the store in the axis-pair state; both reconnecting and releasing must reach
// the detached facets.
TEST(polytope_store, axis_pair_state_reconnects)
{
    approx_reset(3);
    polytope.progress_level = 0;
    memset(approx_direction, 0, sizeof approx_direction);
    ASSERT_EQ(approx_step(approx_direction, approx_point, approx_start_plain), approx_solve);
    // In this state the list begins with the axis facet and the spare, while other facets wait in
    // detached_list.
    ASSERT_EQ(polytope.facet_list, polytope.axis_facet);
    ASSERT_EQ(polytope.facet_list->next, polytope.spare_facet);
    ASSERT_NE(polytope.detached_list, nullptr);
    approx_reconnect();
    int n = 0;
    int ideal = 0;
    for (facet* f = polytope.facet_list; f; f = f->next) {
        n++;
        // The spare was linked into the list before; reconnecting must take it out, or it would
        // count as a facet.
        EXPECT_NE(f, polytope.spare_facet);
        if (f->coef[0] == ideal_mark) ideal++;
    }
    EXPECT_EQ(n, 4);  // three criterion facets and the ideal facet
    EXPECT_EQ(ideal, 1);
    EXPECT_EQ(polytope.facet_count, 4);
    EXPECT_EQ(polytope.axis_facet, nullptr);
    approx_reconnect();  // nothing more to do
    EXPECT_EQ(polytope.facet_count, 4);
    approx_free();
    EXPECT_EQ(polytope.facet_list, nullptr);
    EXPECT_EQ(polytope.spare_facet, nullptr);
    EXPECT_EQ(polytope.bounded_mode, 0);

    // released straight from the axis-pair state (the sanitizer build checks for leaks)
    approx_reset(3);
    ASSERT_EQ(approx_step(approx_direction, approx_point, approx_start_plain), approx_solve);
    // There is no reconnect before this call, so the release itself has to deal with
    // detached_list.
    approx_free();
    EXPECT_EQ(polytope.detached_list, nullptr);
}

TEST(polytope_store, reset_checks_the_criterion_count)
{
    for (int k : {0, -1, approx_max_criteria + 1}) {
        SCOPED_TRACE(k);
        // A valid reset comes first, so that a criterion count of 3 afterwards shows the refused
        // value was not stored.
        approx_reset(3);
        EXPECT_EQ(approx_reset((int16_t)k), approx_bad_k);
        EXPECT_EQ(crit_count, 3);
    }
    EXPECT_EQ(approx_reset(approx_max_criteria), approx_ok);
    // A facet has two leading values before its k coefficients, a point only k, at 4 bytes each:
    // for k = 3 that is 20 and 12 bytes.
    EXPECT_EQ(polytope.coef_bytes, 4 * (approx_max_criteria + 2));
    EXPECT_EQ(polytope.point_bytes, 4 * approx_max_criteria);
    // With no word open, the first identifier has to open word 0.
    EXPECT_EQ(polytope.last_word, -1);
    EXPECT_EQ(polytope.id_mask, 0u);
    EXPECT_EQ(polytope.max_inconsistency, tol_on_facet);
    EXPECT_EQ(polytope.min_extent, estimate_start);
}

}  // namespace
