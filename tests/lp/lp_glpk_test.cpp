// The solver against GLPK on generated LPs: single solves of many shapes, warm-started
// sequences of criterion objectives, and the goal LP.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <random>
#include <string>

#include "lp/goal_lp.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "tests/lp/lp_testkit.h"

namespace {

using namespace lptest;

struct glpk_test : ::testing::Test {
    void SetUp() override
    {
        lp_verbosity = 0;
        lp_language = 1;
        glp_term_out(GLP_OFF);
    }
    void TearDown() override
    {
        lp_free();
        lp_scaling = 0;
        lp_method = 0;
        lp_confirm_pivots = 0;
    }
};

// Every comparison runs by both of the solver's rules: the lab's (Dantzig pricing, the eta file
// refactorised when full) and the faster one chstool uses (Devex on kept reduced costs).
const int16_t methods[] = {0, 1};

// Solves md with lp_solve from a fresh preparation; *code gets the failing result.
outcome our_solve(const model& md, double* obj, int16_t* code)
{
    // Test cases run as parallel processes in one directory: each its own file.
    loaded l = load(md, "lp_glpk_test_model_" + std::to_string(getpid()) + ".dat");
    *obj = 0.0;
    *code = l.result;
    if (l.result != lp_ok) return failed;
    int16_t prepared = lp_prepare(l.m, lp.struct_count, lp.struct_elems);
    *code = prepared;
    if (prepared == lp_infeasible) return infeasible;
    if (prepared != lp_ok) return failed;
    *code = lp_solve(l.m, l.n, l.c);
    return our_outcome(*code, l.m, obj);
}

// Our answer to md and the reference's: GLPK's, or exact arithmetic's where the two disagree
// (GLPK's floating-point answer may be the wrong one). *exact_runs counts the exact solves.
struct judged {
    outcome ours, ref;
    double ours_obj, ref_obj;
    int16_t code;   // our failing result
};
judged judge(const model& md, int* exact_runs)
{
    judged j;
    j.ours = our_solve(md, &j.ours_obj, &j.code);
    j.ref = glpk_solve(md, &j.ref_obj);
    if (j.ours != j.ref || (j.ours == optimal && !close_enough(j.ours_obj, j.ref_obj))) {
        j.ref = glpk_exact(md, &j.ref_obj);
        (*exact_runs)++;
    }
    return j;
}

// Breaks a feasible model: its bounding row sum x <= B gets the companion sum x >= B + 5.
void make_infeasible(model& md)
{
    int r = md.m;   // the bounding row
    md.m++;
    md.rhs.push_back(md.rhs[r - 1] + 5.0);
    md.type.push_back(2);
    for (auto& c : md.cols) c.push_back({md.m, 1.0});
}

// A >= row that nothing non-negative can meet: the preparation's quick test.
void add_impossible_row(model& md)
{
    md.m++;
    md.rhs.push_back(3.0);
    md.type.push_back(2);
    for (auto& c : md.cols) c.push_back({md.m, -1.0});
}

// Two rows that contradict each other on the first two columns: x1 - x2 >= 5, x1 - x2 <= 3.
void add_contradicting_pair(model& md)
{
    for (int t = 0; t < 2; t++) {
        md.m++;
        md.rhs.push_back(t == 0 ? 5.0 : 3.0);
        md.type.push_back(t == 0 ? 2 : 0);
        md.cols[0].push_back({md.m, 1.0});
        md.cols[1].push_back({md.m, -1.0});
    }
}

TEST_F(glpk_test, generated_lps_agree)
{
    struct family {
        const char* id;
        shape sh;
        int count;
        int breaker;   // 0 none, 1 contradicting rows, 2 impossible row, 3 contradicting pair
        bool may_fail;   // large near-square bases and badly scaled data: an honest failure
                         // code is allowed (pivot limit, all pivots too small)
    } families[] = {
        {"open-contradicting", {10, 14, 0.4, 15, 30, 20, false, false}, 60, 3, false},
        {"badly-scaled", {12, 15, 0.4, 15, 30, 20, false, true, 3}, 150, 0, true},
        {"badly-scaled-open", {10, 14, 0.4, 15, 30, 20, false, false, 3}, 60, 0, true},
        {"small-units", {8, 10, 0.5, 10, 30, 10, false, true, 0, 1e-3}, 40, 0, true},
        {"le-small", {5, 8, 0.6, 0, 0, 0, false, true}, 40, 0, false},
        {"mixed", {12, 15, 0.4, 20, 30, 20, false, true}, 50, 0, false},
        {"mixed-open", {10, 14, 0.4, 15, 30, 20, false, false}, 40, 0, false},
        {"degenerate", {15, 12, 0.5, 10, 20, 10, true, true}, 50, 0, false},
        {"equalities", {8, 20, 0.5, 70, 10, 30, false, true}, 30, 0, false},
        {"lab-size", {40, 80, 0.15, 20, 20, 10, true, true}, 30, 0, false},
        {"tall", {60, 20, 0.2, 5, 40, 20, true, true}, 20, 0, false},
        {"infeasible", {10, 12, 0.5, 10, 30, 10, false, true}, 25, 1, false},
        {"impossible-row", {6, 8, 0.5, 10, 30, 10, false, true}, 10, 2, false},
        {"wide-large", {100, 1400, 0.08, 10, 20, 10, true, true}, 3, 0, false},
        {"square-large", {250, 300, 0.03, 10, 20, 10, true, true}, 3, 0, true},
        {"mid-large", {120, 200, 0.04, 10, 20, 10, true, true}, 6, 0, true},
    };
    for (int16_t method : methods) {
        lp_method = method;
        std::mt19937 rng(20261222);
        int compared = 0, agreed = 0, gave_up = 0, exact_runs = 0;
        int by_outcome[4] = {0, 0, 0, 0};
        for (auto& f : families) {
            for (int t = 0; t < f.count; t++) {
                model md = random_model(rng, f.sh);
                if (f.breaker == 1) make_infeasible(md);
                if (f.breaker == 2) add_impossible_row(md);
                if (f.breaker == 3) add_contradicting_pair(md);
                std::string id =
                    "method " + std::to_string(method) + " " + f.id + "-" + std::to_string(t);
                SCOPED_TRACE(id);
                const judged j = judge(md, &exact_runs);
                const outcome ours = j.ours, ref = j.ref;
                const double ours_obj = j.ours_obj, ref_obj = j.ref_obj;
                const int16_t code = j.code;
                if (f.may_fail && ours == failed && code != lp_no_memory) {
                    // A failure reported as such, never a wrong status or optimum; the element
                    // storage itself grows as the etas need, so -5 is never one of them.
                    gave_up++;
                    lp_free();
                    continue;
                }
                compared++;
                EXPECT_EQ(outcome_name(ours), std::string(outcome_name(ref))) << "result " << code;
                if (ours == ref) {
                    by_outcome[ours]++;
                    if (ours == optimal) {
                        EXPECT_PRED3(close_enough, ours_obj, ref_obj, 1e-7)
                            << ours_obj << " vs " << ref_obj;
                        agreed += close_enough(ours_obj, ref_obj);
                    } else {
                        agreed++;
                    }
                }
                lp_free();
            }
        }
        printf("[ lp vs glpk ] lp_method %d: %d LPs compared, %d agree (optimal %d, infeasible %d, "
               "unbounded %d); %d judged in exact arithmetic; %d ended with a failure code\n",
               method, compared, agreed, by_outcome[optimal], by_outcome[infeasible],
               by_outcome[unbounded], exact_runs, gave_up);
        EXPECT_GT(by_outcome[infeasible], 20);
        EXPECT_GT(by_outcome[unbounded], 0);
    }
}

// The solver with its scaling on, on LPs whose coefficients span 1e-3 ... 1e3 and 1e-6 ... 1e6
// (rows and columns scaled by random powers of ten) and on the plain families: every status and
// optimum GLPK's (exact arithmetic deciding a disagreement), and no failure code on the badly
// scaled ones (unscaled, all 150 LPs of the widest spans of the 12 x 15 family end with -4, -7
// or -22; scaled, one of them did until the rescue round accepted smaller pivots on a scaled
// model). Only the large family may end with an honest failure code.
TEST_F(glpk_test, scaled_solves_agree)
{
    struct family {
        const char* id;
        shape sh;
        int count;
        bool may_fail;
    } families[] = {
        {"span-1e3", {12, 15, 0.4, 15, 30, 20, false, true, 3}, 150, false},
        {"span-1e3-open", {10, 14, 0.4, 15, 30, 20, false, false, 3}, 60, false},
        {"span-1e6", {12, 15, 0.4, 15, 30, 20, false, true, 6}, 150, false},
        {"span-1e6-small", {6, 8, 0.5, 15, 30, 20, false, true, 6}, 100, false},
        {"span-1e6-tall", {29, 17, 0.3, 15, 30, 20, false, true, 6}, 60, false},
        {"small-units", {8, 10, 0.5, 10, 30, 10, false, true, 0, 1e-3}, 40, false},
        {"mixed", {12, 15, 0.4, 20, 30, 20, false, true}, 50, false},
        {"degenerate", {15, 12, 0.5, 10, 20, 10, true, true}, 50, false},
        {"equalities", {8, 20, 0.5, 70, 10, 30, false, true}, 30, false},
        {"lab-size", {40, 80, 0.15, 20, 20, 10, true, true}, 30, false},
        {"mid-large", {120, 200, 0.04, 10, 20, 10, true, true}, 6, true},
    };
    for (int16_t method : methods) {
        lp_scaling = 1;
        lp_method = method;
        std::mt19937 rng(20261225);
        int compared = 0, failures = 0, exact_runs = 0;
        for (auto& f : families) {
            int family_failures = 0;
            for (int t = 0; t < f.count; t++) {
                model md = random_model(rng, f.sh);
                std::string id =
                    "method " + std::to_string(method) + " " + f.id + "-" + std::to_string(t);
                SCOPED_TRACE(id);
                const judged j = judge(md, &exact_runs);
                const outcome ours = j.ours, ref = j.ref;
                const double ours_obj = j.ours_obj, ref_obj = j.ref_obj;
                const int16_t code = j.code;
                lp_free();
                if (ours == failed) {
                    family_failures++;
                    if (f.may_fail) continue;
                }
                compared++;
                EXPECT_EQ(outcome_name(ours), std::string(outcome_name(ref))) << "result " << code;
                if (ours == optimal && ref == optimal) {
                    EXPECT_PRED3(close_enough, ours_obj, ref_obj, 1e-7)
                        << ours_obj << " vs " << ref_obj;
                }
            }
            failures += family_failures;
            if (family_failures)
                printf("[ scaled ] lp_method %d, %s: %d failure codes\n", method, f.id,
                       family_failures);
        }
        lp_scaling = 0;
        printf("[ scaled ] lp_method %d: %d LPs compared, %d judged in exact arithmetic, %d "
               "failure codes\n", method, compared, exact_runs, failures);
    }
}

// A model (span 1e-3 ... 1e3) whose scaled solve met a flipped basic variable after a
// refactorisation that only the column which had left the basis last could lift; pricing passed
// over that column, and the solve ended "infeasible".
const char* left_last_lifts =
    "15 114 13 13\n"
    "0.46300000000000002 2 1.079 4 3.4300000000000002 5 12.82 7 7.9100000000000001 8 11.44 9 1 13 10.17 0\n"
    "15.880000000000001 1 1713 3 8.1899999999999995 4 38.199999999999996 8 126.40000000000001 9 1 13 8.5500000000000007 0\n"
    "91 3 15.56 5 -1.6299999999999999 9 0.13870000000000002 11 1 13 6.6799999999999997 0\n"
    "3.6800000000000002 1 1003.9999999999999 3 1.23 6 1723.9999999999998 12 1 13 4.3099999999999996 0\n"
    "1.1850000000000001 1 61.299999999999997 3 -0.30299999999999999 4 0.99299999999999999 6 8.3699999999999992 9 0.032100000000000004 11 1 13 -0.92000000000000004 0\n"
    "115.60000000000001 3 0.74400000000000011 4 159.09999999999999 12 1 13 2.2000000000000002 0\n"
    "0.031 1 1.0010000000000001 2 -16.299999999999997 3 0.68400000000000005 4 -1.29 5 -0.033000000000000002 6 -1.8500000000000001 7 -1.1899999999999999 8 93.5 12 1 13 8.6199999999999992 0\n"
    "1.736 1 1.7930000000000001 2 82.400000000000006 3 0.90100000000000002 4 -3.98 5 0.91000000000000003 7 11.529999999999999 8 0.81000000000000005 10 0.066000000000000003 11 122.89999999999999 12 1 13 -0.57999999999999996 0\n"
    "159.5 1 17520 3 559 5 119.5 6 -241 8 2.1899999999999999 11 640 12 1 13 8.7400000000000002 0\n"
    "-0.23599999999999999 2 13.98 7 -0.014200000000000003 11 3.7000000000000002 12 1 13 -4.4400000000000004 0\n"
    "1.97 2 159.09999999999999 5 6.7699999999999996 6 -12.800000000000001 8 1.0570000000000002 11 -28.000000000000004 12 1 13 -1.72 0\n"
    "-1.01 1 -23.300000000000001 5 7.9500000000000002 6 64.400000000000006 7 0.65700000000000003 11 1 13 11.76 0\n"
    "59.299999999999997 1 44.100000000000001 2 449 7 -164 8 997.00000000000011 9 1 13 9.9900000000000002 0\n"
    "77.599999999999994 2 4410 3 1027 5 1142 7 501 9 -1113 10 1 13 3.3799999999999999 0\n"
    "-316 3 -2.6499999999999999 6 -59.400000000000006 10 -0.098000000000000004 11 1 13 8.1199999999999992 0\n"
    "449.29680000000002 0\n"
    "223.17490000000001 0\n"
    "47938.349999999999 2\n"
    "216.6096 0\n"
    "1634.7829999999999 0\n"
    "203.02010000000001 0\n"
    "1373.7460000000001 0\n"
    "1149.4679999999998 0\n"
    "2305.8809999999999 2\n"
    "50.821999999999989 2\n"
    "26.730130000000003 0\n"
    "25267.780000000002 0\n"
    "591 0\n";

TEST_F(glpk_test, the_column_that_left_last_is_priced_before_a_verdict)
{
    const std::string path = "lp_glpk_test_left_last_" + std::to_string(getpid()) + ".dat";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    fputs(left_last_lifts, f);
    fclose(f);
    model md;
    ASSERT_TRUE(read_model_file(path, &md));
    double ref_obj;
    ASSERT_EQ(glpk_solve(md, &ref_obj), optimal);
    for (int16_t method : methods) {
        SCOPED_TRACE(method);
        lp_scaling = 1;
        lp_method = method;
        int16_t m, n, c;
        ASSERT_EQ(lp_read_model(path.c_str(), &m, &n, &c), lp_ok);
        ASSERT_EQ(lp_prepare(m, lp.struct_count, lp.struct_elems), lp_ok);
        double obj;
        EXPECT_EQ(outcome_name(our_outcome(lp_solve(m, n, c), m, &obj)), std::string("optimal"));
        EXPECT_PRED3(close_enough, obj, ref_obj, 1e-7) << obj << " vs " << ref_obj;
        lp_free();
    }
    remove(path.c_str());
}

TEST_F(glpk_test, warm_started_directions_agree)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> gauss(0.0, 1.0);
    int solves = 0;
    for (int rep = 0; rep < 6; rep++) {
        lp_method = methods[rep % 2];
        model md = criterion_model(rng, 40, 80);
        loaded l = load(md, "lp_glpk_test_warm.dat");
        ASSERT_EQ(l.result, lp_ok);
        ASSERT_EQ(lp_prepare(l.m, lp.struct_count, lp.struct_elems), lp_ok);
        glp_prob* P = glpk_problem(md);
        const int16_t crit[3] = {1, 2, 3};
        for (int s = 0; s < 60; s++) {
            SCOPED_TRACE(std::to_string(rep) + "-" + std::to_string(s));
            float d[3];
            double norm = 0.0, g[3];
            for (int t = 0; t < 3; t++) {
                g[t] = gauss(rng);
                norm += g[t] * g[t];
            }
            for (int t = 0; t < 3; t++) d[t] = (float)(g[t] / std::sqrt(norm));
            ASSERT_EQ(lp_set_objective(d, crit, 3), lp_ok);
            double ours_obj, ref_obj;
            outcome ours = our_outcome(lp_solve(l.m, l.n, l.c), l.m, &ours_obj);
            for (int t = 0; t < 3; t++) glp_set_obj_coef(P, t + 1, (double)d[t]);
            outcome ref = glpk_run(P, &ref_obj);
            ASSERT_EQ(outcome_name(ours), std::string(outcome_name(ref)));
            EXPECT_PRED3(close_enough, ours_obj, ref_obj, 1e-7) << ours_obj << " vs " << ref_obj;
            solves++;
        }
        glp_delete_prob(P);
        lp_free();
    }
    printf("[ lp vs glpk ] %d warm-started solves compared\n", solves);
}

// The attainable-set run's faster start: each LP from the saved optimal basis of the nearest
// direction solved before. Every optimum must still be GLPK's.
TEST_F(glpk_test, solves_from_the_nearest_saved_basis_agree)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> gauss(0.0, 1.0);
    int solves = 0, restored = 0, by_pivots = 0;
    // as the run solves them: an optimum a few pivots from the restored basis stands
    lp_confirm_pivots = 8;
    for (int rep = 0; rep < 6; rep++) {
        lp_method = methods[rep % 2];
        model md = criterion_model(rng, 40, 80);
        loaded l = load(md, "lp_glpk_test_nearest.dat");
        ASSERT_EQ(l.result, lp_ok);
        ASSERT_EQ(lp_prepare(l.m, lp.struct_count, lp.struct_elems), lp_ok);
        glp_prob* P = glpk_problem(md);
        const int16_t crit[3] = {1, 2, 3};
        std::vector<std::vector<float>> dirs;
        std::vector<std::vector<int16_t>> bases;
        for (int s = 0; s < 60; s++) {
            SCOPED_TRACE(std::to_string(rep) + "-" + std::to_string(s));
            // Directions in clusters, as the refinement's facets come.
            float d[3];
            double norm = 0.0, g[3];
            for (int t = 0; t < 3; t++) {
                g[t] = gauss(rng) + (s % 3 == 0 || dirs.empty() ? 0.0 : 8.0 * dirs.back()[t]);
                norm += g[t] * g[t];
            }
            for (int t = 0; t < 3; t++) d[t] = (float)(g[t] / std::sqrt(norm));
            int best = -1;
            float best_dot = -2.0f;
            for (size_t e = 0; e < dirs.size(); e++) {
                float dot = dirs[e][0] * d[0] + dirs[e][1] * d[1] + dirs[e][2] * d[2];
                if (dot > best_dot) {
                    best_dot = dot;
                    best = (int)e;
                }
            }
            if (best >= 0) {
                int16_t factors = lp.factor_count;
                ASSERT_EQ(lp_basis_restore(bases[best].data(), l.m), lp_ok);
                restored++;
                if (lp.factor_count == factors) {
                    // Brought in by pivots: the basic values are those of a factorisation.
                    by_pivots++;
                    std::vector<double> value(l.n + 1, 0.0);
                    for (int i = 0; i < l.m; i++)
                        if (lp.basis_header[i] > 0) value[lp.basis_header[i]] = lp.x_basic[i];
                    ASSERT_EQ(lp_refactorize(l.m, l.n, l.c), lp_ok);
                    for (int i = 0; i < l.m; i++) {
                        int j = lp.basis_header[i];
                        ASSERT_GT(j, 0);
                        EXPECT_NEAR(value[j], lp.x_basic[i], 1e-9 * (1.0 + std::fabs(lp.x_basic[i])));
                    }
                }
            }
            ASSERT_EQ(lp_set_objective(d, crit, 3), lp_ok);
            double ours_obj, ref_obj;
            outcome ours = our_outcome(lp_solve(l.m, l.n, l.c), l.m, &ours_obj);
            for (int t = 0; t < 3; t++) glp_set_obj_coef(P, t + 1, (double)d[t]);
            outcome ref = glpk_run(P, &ref_obj);
            ASSERT_EQ(outcome_name(ours), std::string(outcome_name(ref)));
            EXPECT_PRED3(close_enough, ours_obj, ref_obj, 1e-7) << ours_obj << " vs " << ref_obj;
            dirs.push_back({d[0], d[1], d[2]});
            bases.emplace_back(l.m);
            ASSERT_EQ(lp_basis_save(bases.back().data(), l.m), lp_ok);
            solves++;
        }
        glp_delete_prob(P);
        lp_free();
    }
    EXPECT_GT(by_pivots, 0);
    EXPECT_LT(by_pivots, restored);
    printf("[ lp vs glpk ] %d solves from the nearest saved basis compared (%d restored, %d of "
           "them by pivots)\n", solves, restored, by_pivots);
}

TEST_F(glpk_test, goal_lp_agrees)
{
    std::mt19937 rng(99);
    for (int rep = 0; rep < 6; rep++) {
        SCOPED_TRACE(rep);
        model md = criterion_model(rng, 30, 40);
        // A goal inside the criterion ranges found by GLPK.
        double hi[3];
        for (int t = 0; t < 3; t++) {
            model one = md;
            one.cost[t] = 1.0;
            ASSERT_EQ(glpk_solve(one, &hi[t]), optimal);
        }
        const int16_t crit[3] = {1, 2, 3};
        const float s[3] = {1.0f, 1.0f, -1.0f};
        const float g[3] = {(float)(0.5 * hi[0]), (float)(0.3 * hi[1]), (float)(0.4 * hi[2])};
        const float tol = 0.001f;
        write_model(md, "lp_glpk_test_goal.dat");
        int16_t m, n, c, nstruct;
        ASSERT_EQ(goal_read_model("lp_glpk_test_goal.dat", &m, &n, &c, &nstruct, 3, crit, s),
                  lp_ok);
        remove("lp_glpk_test_goal.dat");
        goal_build_lp(3, crit, g, s, tol, m, nstruct);
        double ours_obj = 0.0;
        outcome ours = our_outcome(lp_solve(m, n, c), m, &ours_obj);
        // our_outcome sums over the model's structural columns; add u1, u2.
        for (int i = 0; i < m; i++) {
            int b = lp.basis_header[i];
            if (b == nstruct + 1) ours_obj -= lp.x_basic[i];
            if (b == nstruct + 2) ours_obj += lp.x_basic[i];
        }
        // The same goal LP written out for GLPK.
        model gm = md;
        int m0 = gm.m;
        for (int t = 0; t < 3; t++) {
            gm.m++;
            gm.rhs.push_back(-(double)g[t] * (double)s[t]);
            gm.type.push_back(0);
            gm.cols[crit[t] - 1].push_back({gm.m, -(double)s[t]});
            gm.cost[crit[t] - 1] = (double)s[t] * (double)tol;
        }
        std::vector<std::pair<int, double>> u1, u2;
        for (int t = 0; t < 3; t++) {
            u1.push_back({m0 + t + 1, -1.0});
            u2.push_back({m0 + t + 1, 1.0});
        }
        gm.cols.push_back(u1);
        gm.cost.push_back(-1.0);
        gm.cols.push_back(u2);
        gm.cost.push_back(1.0);
        double ref_obj;
        outcome ref = glpk_solve(gm, &ref_obj);
        ASSERT_EQ(outcome_name(ours), std::string(outcome_name(ref)));
        EXPECT_PRED3(close_enough, ours_obj, ref_obj, 1e-7) << ours_obj << " vs " << ref_obj;
        float decision[3];
        EXPECT_EQ(lp_solution(decision, 3, m), lp_ok);
        lp_free();
    }
}

}  // namespace
