// What a finished run claims, held against the LP itself: the refinement runs as chstool approx
// runs it, the set is written, and every facet of the written file is measured afresh by an LP in
// its normal's direction. A run that ends over claims that no point of the set lies farther
// beyond any facet than the precision asked (or the resolution of the distance at the set's
// scale, where that is coarser); and on a fixed model the refinement does not stop early.
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "approx/approx.h"
#include "bench/molp_model.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"
#include "tests/setfile/set_fixture.h"

namespace {

// Writes g.dat, g.mcd and g.chs for a generated model of k criteria (the benchmarks' MOLP).
void write_generated(int k, int rows, int cols, unsigned seed)
{
    write_bytes("g.dat", model_text(generated(k, rows, cols, seed)));
    write_bytes("g.mcd", description(k, "g.dat"));
    write_bytes("g.chs", header(k, "g.mcd"));
}

// Copies the regional model's pristine files into the working directory.
void copy_regional()
{
    for (const char* name : {"inlabr9.chs", "outputr9.mcd", "modelr9.dat"}) {
        std::string bytes = read_bytes((std::string(KELVO_DATA_DIR) + "/" + name).c_str());
        ASSERT_FALSE(bytes.empty()) << name;
        write_bytes(name, bytes);
    }
}

struct claim_run {
    int16_t outcome = 0;
    long lps = 0;
    float resolution = 0;   // the distance's resolution at the set's scale
    float worst = -1;       // largest distance of the set beyond a facet of the written file
    long facets = 0;        // facets measured
    long above = 0;         // facets whose distance exceeds the claim
};

// The refinement on input with chstool's settings at precision p, the set written to out.chs,
// then every facet of out.chs measured by an LP. rhs edits are (row, value) pairs.
claim_run refine_and_measure(const char* input, float p, int vertex_limit,
                             std::vector<std::pair<int, double>> rhs = {})
{
    claim_run r;
    polytope.precision = p;
    polytope.vertex_limit = vertex_limit;
    polytope.facet_check = 0;
    polytope.progress_level = 0;
    polytope.free_spares = 1;
    lp_verbosity = 0;
    set_print_failures = 0;
    char data[set_data_name_size];
    int16_t state = set_read(input, "lpm", data, crit_columns);
    EXPECT_GT(state, 0);
    int16_t m, n, c;
    EXPECT_EQ(lp_read_model(data, &m, &n, &c), lp_ok);
    for (auto& e : rhs) lp.rhs[e.first - 1] = e.second;
    EXPECT_EQ(lp_prepare(m, lp.struct_count, lp.struct_elems), lp_ok);
    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    state = approx_step(approx_direction, approx_point, state);
    while (state == approx_solve) {
        int16_t s = set_compute_round(m, n, c, &state);
        EXPECT_EQ(s, lp_optimal);
        if (s != lp_optimal) break;
        r.lps++;
    }
    r.outcome = state;
    r.resolution = approx_resolution();
    EXPECT_EQ(set_write("out.chs"), set_write_ok);
    approx_free();

    FILE* f = fopen("out.chs", "rb");
    EXPECT_NE(f, nullptr);
    if (!f) return r;
    set_header h;
    set_body body;
    bool ok = set_header_read(f, &h, 1) == set_header_ok &&
              set_body_read(f, h.crit_count, &body) == set_body_ok;
    fclose(f);
    EXPECT_TRUE(ok);
    if (!ok) return r;
    const int k = h.crit_count;
    const long F = body.facet_count;
    const float claim = r.outcome == approx_over ? std::max(p, r.resolution) : 1e30f;
    for (long j = 0; j < F; j++) {
        if (body.facets[(k + 1) * F + j] == ideal_mark) continue;
        float d[approx_max_criteria];
        for (int t = 0; t < k; t++) d[t] = body.facets[t * F + j];
        if (lp_set_objective(d, crit_columns, (int16_t)k) != lp_ok || lp_solve(m, n, c) != lp_optimal) {
            ADD_FAILURE() << "the LP of facet " << j << " failed";
            break;
        }
        double reach = body.facets[k * F + j];
        double terms = fabs(reach);
        for (int16_t i = 0; i < m; i++)
            for (int t = 0; t < k; t++)
                if (lp.basis_header[i] == crit_columns[t]) {
                    reach += (double)d[t] * lp.x_basic[i];
                    terms += fabs((double)d[t] * lp.x_basic[i]);
                }
        r.facets++;
        if (reach > r.worst) r.worst = (float)reach;
        // the single-precision rounding of the estimates: the criterion values narrowed and each
        // product rounded, half a unit in the last place each
        if (reach > claim + FLT_EPSILON * terms) r.above++;
    }
    lp_free();
    set_body_free(&body);
    return r;
}

class SetClaimTest : public SetFileTest {};

// The regional model at the lab's settings and at other areas, and generated models of 3 and 4
// criteria: a run that ends over leaves no facet that the set reaches beyond by more than the
// claim. A refinement that picked the wrong facet to add ended over with facets far out.
TEST_F(SetClaimTest, EveryFacetOfAFinishedSetIsWithinThePrecisionClaimed)
{
    struct model_case {
        const char* what;
        int k, rows, cols;           // k = 0: the regional model
        unsigned seed;
        float precision;
        int vertex_limit;
        std::vector<std::pair<int, double>> rhs;
        float tolerance = tol_relative;   // the distance's relative cancellation
    };
    const model_case cases[] = {
        {"regional, lab settings", 0, 0, 0, 0, 1e-4f, 128, {}},
        {"regional, 80 and 60 thousand ha", 0, 0, 0, 0, 1e-3f, 0, {{15, 80}, {19, 60}}},
        {"3 criteria 30 x 40", 3, 30, 40, 1, 1e-3f, 0, {}},
        {"4 criteria 30 x 40", 4, 30, 40, 2, 1e-2f, 0, {}},
        {"3 criteria 50 x 70", 3, 50, 70, 3, 1e-2f, 0, {}},
        // the fine cancellation of the distance reaches what single precision allows
        {"4 criteria 30 x 40, fine distances", 4, 30, 40, 2, 1e-4f, 0, {}, tol_relative_fine},
        {"3 criteria 50 x 70, fine distances", 3, 50, 70, 3, 1e-4f, 0, {}, tol_relative_fine},
    };
    for (const model_case& mc : cases) {
        SCOPED_TRACE(mc.what);
        if (mc.k == 0) copy_regional();
        else write_generated(mc.k, mc.rows, mc.cols, mc.seed);
        polytope.distance_tolerance = mc.tolerance;
        claim_run r = refine_and_measure(mc.k == 0 ? "inlabr9.chs" : "g.chs", mc.precision,
                                         mc.vertex_limit, mc.rhs);
        polytope.distance_tolerance = tol_relative;
        EXPECT_EQ(r.outcome, approx_over);
        EXPECT_GT(r.facets, 3);
        if (mc.tolerance < tol_relative) {
            EXPECT_LT(r.resolution, mc.precision);
        }
        EXPECT_EQ(r.above, 0) << "worst reach " << r.worst << " beyond a facet; claimed "
                              << std::max(mc.precision, r.resolution);
    }
}

// A silent early stop: on fixed models the refinement needs at least this many LPs to reach its
// precision (the counts of today's method are given beside; a method that needs fewer is
// welcome down to these floors, below them it has stopped before its work was done).
TEST_F(SetClaimTest, TheRefinementDoesNotStopEarly)
{
    struct count_case {
        int k, rows, cols;
        unsigned seed;
        float precision;
        long at_least;   // today: 538 LPs (3 criteria, 1e-3) and 1,723 (4 criteria, 1e-2)
    };
    const count_case cases[] = {{3, 30, 40, 1, 1e-3f, 270}, {4, 30, 40, 2, 1e-2f, 860}};
    for (const count_case& cc : cases) {
        SCOPED_TRACE(std::to_string(cc.k) + " criteria");
        write_generated(cc.k, cc.rows, cc.cols, cc.seed);
        claim_run r = refine_and_measure("g.chs", cc.precision, 0);
        EXPECT_EQ(r.outcome, approx_over);
        EXPECT_GE(r.lps, cc.at_least);
    }
}

}  // namespace
