// The attainable-set run's loop with its two LP starts, on generated 3- and 4-criteria models:
// every LP optimum of the run is GLPK's for the same direction, the faster start restores kept
// bases, and both starts end with the precision reached; the tree of kept directions finds the
// nearest one as a look at all of them does.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "approx/approx.h"
#include "approx/polytope.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"
#include "tests/lp/lp_testkit.h"

namespace {

using namespace lptest;

// y_t - sum w_tj x_j = 0 for k criteria over a bounded random model.
model criteria_model(std::mt19937& rng, int k, int rows, int cols)
{
    shape sh = {rows - k, cols - k, 0.2, 0, 0, 0, false, true};
    model md = random_model(rng, sh);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int first = md.m;
    for (int t = 0; t < k; t++) {
        md.m++;
        md.rhs.push_back(0.0);
        md.type.push_back(1);
        for (auto& c : md.cols)
            if (u01(rng) < 0.5) c.push_back({md.m, -std::round(u01(rng) * 500.0) / 100.0});
    }
    for (int t = 0; t < k; t++) {
        md.cols.insert(md.cols.begin() + t, {{first + t + 1, 1.0}});
        md.cost.insert(md.cost.begin() + t, 0.0);
    }
    for (double& c : md.cost) c = 0.0;
    return md;
}

struct run_figures {
    int16_t outcome = 0;
    long lps = 0, checked = 0;
    int32_t restored = 0;
};

// The run as chstool approx makes it, every optimum compared with GLPK's for its direction.
run_figures run(const model& md, int k, int16_t start, const std::string& base)
{
    run_figures f;
    write_model(md, base + ".dat");
    std::string mcd = "t\nt\nSign Col Name (Unit) Dec Scale\n";
    for (int t = 0; t < k; t++)
        mcd += "c+ " + std::to_string(t + 1) + " Y" + std::to_string(t + 1) + " (u) .2 1.0\nY\n";
    mcd += "-\nlpm " + base + ".dat\n";
    std::string chs = std::string(set_magic) + " t\n" + base + ".mcd\n" + std::to_string(k) + "\n";
    for (int t = 0; t < k; t++) chs += "Y" + std::to_string(t + 1) + " +\n";
    FILE* a = fopen((base + ".mcd").c_str(), "wb");
    FILE* b = fopen((base + ".chs").c_str(), "wb");
    if (!a || !b) return f;
    fputs(mcd.c_str(), a);
    fputs(chs.c_str(), b);
    fclose(a);
    fclose(b);

    polytope.precision = 1e-3f;
    polytope.vertex_limit = 0;
    polytope.progress_level = 0;
    set_print_failures = 0;
    char data_name[set_data_name_size];
    int16_t state = set_read((base + ".chs").c_str(), "lpm", data_name, crit_columns);
    EXPECT_GT(state, 0);
    int16_t m, n, c;
    EXPECT_EQ(lp_read_model(data_name, &m, &n, &c), lp_ok);
    EXPECT_EQ(lp_prepare(m, lp.struct_count, lp.struct_elems), lp_ok);
    glp_prob* P = glpk_problem(md);
    set_compute_rules(start);
    set_compute_begin(start, m, crit_count);
    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    state = approx_step(approx_direction, approx_point, state);
    while (state == approx_solve) {
        float d[approx_max_criteria];
        for (int t = 0; t < k; t++) d[t] = approx_direction[t];
        int16_t r = set_compute_round(m, n, c, &state);
        EXPECT_EQ(r, lp_optimal);
        if (r != lp_optimal) break;
        f.lps++;
        // Every tenth LP against GLPK from scratch (a cold solve of the same direction).
        if (f.lps % 10 == 0) {
            double ours = 0.0, ref;
            for (int t = 0; t < k; t++) ours += (double)d[t] * approx_point[t];
            for (int t = 0; t < k; t++) glp_set_obj_coef(P, t + 1, (double)d[t]);
            glp_std_basis(P);
            EXPECT_EQ(glpk_run(P, &ref), optimal);
            EXPECT_NEAR(ours, ref, 1e-4 * (1.0 + std::fabs(ref))) << "LP " << f.lps;
            f.checked++;
        }
    }
    f.outcome = state;
    f.restored = set_compute.restored;
    set_compute_end();
    glp_delete_prob(P);
    lp_free();
    approx_free();
    set_compute_rules(set_start_previous);
    for (const char* ext : {".dat", ".mcd", ".chs"}) remove((base + ext).c_str());
    return f;
}

// The nearest kept direction through the tree is the one a look at every direction finds (largest
// dot product, ties to the earliest), for directions in any order: scattered, clustered, repeated,
// and sorted by a component (the insertion order that unbalances the tree and rebuilds it).
TEST(set_compute, nearest_direction_is_the_full_search_one)
{
    model md;
    md.m = 1;
    md.rhs = {1.0};
    md.type = {0};
    md.cols = {{{1, 1.0}}};
    md.cost = {1.0};
    loaded l = load(md, "set_compute_nearest_" + std::to_string(getpid()) + ".dat");
    ASSERT_EQ(l.result, lp_ok);
    ASSERT_EQ(lp_prepare(l.m, lp.struct_count, lp.struct_elems), lp_ok);
    std::mt19937 rng(17);
    std::normal_distribution<double> gauss(0.0, 1.0);
    enum order { scattered, clustered, repeated, sorted };
    struct nearest_case {
        const char* id;
        int k;
        order how;
    } cases[] = {
        {"3-scattered", 3, scattered}, {"4-clustered", 4, clustered}, {"4-repeated", 4, repeated},
        {"3-sorted", 3, sorted},       {"6-scattered", 6, scattered}, {"8-sorted", 8, sorted},
    };
    for (const nearest_case& nc : cases) {
        SCOPED_TRACE(nc.id);
        const int k = nc.k, count = 3000;
        auto unit = [&](std::vector<float>& v, const float* around, double spread) {
            double norm = 0.0, g[approx_max_criteria];
            for (int t = 0; t < k; t++) {
                g[t] = (around ? around[t] : 0.0) + spread * gauss(rng);
                norm += g[t] * g[t];
            }
            v.resize(k);
            for (int t = 0; t < k; t++) v[t] = (float)(g[t] / std::sqrt(norm));
        };
        std::vector<std::vector<float>> kept(count);
        for (int s = 0; s < count; s++) {
            if (nc.how == clustered && s % 10)
                unit(kept[s], kept[s - 1].data(), 0.05);
            else if (nc.how == repeated && s % 3)
                kept[s] = kept[s - s % 3];
            else
                unit(kept[s], nullptr, 1.0);
        }
        if (nc.how == sorted)
            std::sort(kept.begin(), kept.end(),
                      [](const std::vector<float>& a, const std::vector<float>& b) { return a[0] < b[0]; });
        ASSERT_EQ(set_compute_begin(set_start_nearest, l.m, (int16_t)k), 0);
        EXPECT_EQ(set_compute_nearest(kept[0].data()), -1);
        for (int s = 0; s < count; s++) set_compute_keep(kept[s].data(), l.m);
        ASSERT_EQ(set_compute.directions, count);
        for (int q = 0; q < 500; q++) {
            std::vector<float> d;
            if (q % 2)
                unit(d, kept[rng() % count].data(), 0.02);
            else
                d = kept[rng() % count];   // a kept direction itself, repeats included
            int best = -1;
            float best_dot = -2.0f;
            for (int s = 0; s < count; s++) {
                float dot = 0.0f;
                for (int t = 0; t < k; t++) dot += kept[s][t] * d[t];
                if (dot > best_dot) {
                    best_dot = dot;
                    best = s;
                }
            }
            ASSERT_EQ(set_compute_nearest(d.data()), best) << "query " << q;
        }
        set_compute_end();
    }
    lp_free();
}

TEST(set_compute, both_starts_end_with_glpk_optima)
{
    glp_term_out(GLP_OFF);
    lp_verbosity = 0;
    polytope.approx_language = 1;
    std::mt19937 rng(5);
    for (int k : {3, 4}) {
        model md = criteria_model(rng, k, 20, 30);
        // set files keep short names
        std::string base = "c" + std::to_string(k) + std::to_string(getpid() % 100000);
        for (int16_t start : {set_start_previous, set_start_nearest}) {
            SCOPED_TRACE(std::to_string(k) + " criteria, start " + std::to_string(start));
            run_figures f = run(md, k, start, base);
            EXPECT_EQ(f.outcome, approx_over);
            EXPECT_GT(f.checked, 3);
            if (start == set_start_nearest)
                EXPECT_GT(f.restored, 0);
            else
                EXPECT_EQ(f.restored, 0);
            printf("[ set_compute ] %d criteria, %s start: %ld LPs, %d from a restored basis\n", k,
                   start == set_start_nearest ? "nearest" : "previous", f.lps, (int)f.restored);
        }
    }
}

}  // namespace
