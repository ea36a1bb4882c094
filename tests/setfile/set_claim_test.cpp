// What a finished run claims, held against the LP itself: the refinement runs as chstool approx
// runs it, the set is written, and every facet of the written file is measured afresh by an LP in
// its normal's direction. A run that ends over claims that no point of the set lies farther
// beyond any facet than the precision asked (or the resolution of the distance at the set's
// scale, where that is coarser); and on a fixed model the refinement does not stop early.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

#include "approx/approx.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"
#include "tests/setfile/set_fixture.h"

namespace {

// A bounded MOLP of k criteria over rows - k resource rows and cols - k activities: criterion
// rows y_t - sum c_tj x_j = 0 and resource rows sum a_ij x_j <= b_i, sparse non-negative
// coefficients, criterion maxima near 40 (the kind of model a teacher builds).
std::string molp_model(int k, int rows, int cols, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int acts = cols - k, res = rows - k;
    std::vector<std::vector<std::pair<int, double>>> col(cols);
    for (int t = 0; t < k; t++) col[t].push_back({t + 1, 1.0});
    for (int j = 0; j < acts; j++) {
        std::vector<std::pair<int, double>>& c = col[k + j];
        for (int t = 0; t < k; t++)
            if (u(rng) < 0.6) c.push_back({t + 1, -(0.2 + u(rng))});
        bool any = false;
        for (int i = 0; i < res; i++)
            if (u(rng) < 0.12) {
                c.push_back({k + i + 1, 0.1 + u(rng)});
                any = true;
            }
        if (!any) c.push_back({k + 1 + (int)(u(rng) * res) % res, 0.1 + u(rng)});
    }
    std::string pairs;
    int nz = 0;
    char buf[64];
    for (int j = 0; j < cols; j++) {
        for (auto& e : col[j]) {
            snprintf(buf, sizeof buf, "%.6f %d\n", e.second, e.first);
            pairs += buf;
            nz++;
        }
        pairs += "0 0\n";
        nz++;
    }
    std::string text = std::to_string(cols) + " " + std::to_string(nz) + " " +
                       std::to_string(rows) + " " + std::to_string(res) + "\n" + pairs;
    for (int t = 0; t < k; t++) text += "0 1\n";
    for (int i = 0; i < res; i++) {
        snprintf(buf, sizeof buf, "%.4f 0\n", 4.0 + 4.0 * u(rng));
        text += buf;
    }
    return text;
}

// Writes g.dat, g.mcd and g.chs for a generated model of k criteria.
void write_generated(int k, int rows, int cols, unsigned seed)
{
    write_bytes("g.dat", molp_model(k, rows, cols, seed));
    std::string d = "generated\nmodel\nSign Col Name (Unit) Dec Scale\n";
    std::string h = std::string(set_magic) + " generated\ng.mcd\n" + std::to_string(k) + "\n";
    for (int t = 1; t <= k; t++) {
        d += "c+ " + std::to_string(t) + " Y" + std::to_string(t) + " (u) .2 1.0\ncriterion\n";
        h += "Y" + std::to_string(t) + " +\n";
    }
    write_bytes("g.mcd", d + "-\nlpm g.dat\n");
    write_bytes("g.chs", h);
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
        for (int16_t i = 0; i < m; i++)
            for (int t = 0; t < k; t++)
                if (lp.basis_header[i] == crit_columns[t]) reach += (double)d[t] * lp.x_basic[i];
        r.facets++;
        if (reach > r.worst) r.worst = (float)reach;
        // the single-precision rounding of the facet and of the criterion values
        if (reach > claim + 1e-6 * (1.0 + fabs(body.facets[k * F + j]))) r.above++;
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
        // a finer cancellation of the distance reaches what single precision allows
        {"4 criteria 30 x 40, finer distances", 4, 30, 40, 2, 1e-4f, 0, {}, 3e-7f},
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
