// Times the attainable-set run's LP workload: on models of the lab's size (40 rows, 80 columns,
// three criterion columns), 500 solves for random unit directions over the criterion columns,
// each from the basis the previous one left, with lp_solve and with GLPK's simplex; prints both
// times, their ratio and the largest difference between the optima.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "tests/lp/lp_testkit.h"

using namespace lptest;
using bench_clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    int models = argc > 1 ? atoi(argv[1]) : 5;
    int solves = argc > 2 ? atoi(argv[2]) : 500;
    if (models < 1 || solves < 1) {
        fprintf(stderr, "usage: lp_bench [MODELS [SOLVES]]\n");
        return 1;
    }
    lp_verbosity = 0;
    lp_language = 1;
    glp_term_out(GLP_OFF);
    std::mt19937 rng(2026);
    std::normal_distribution<double> gauss(0.0, 1.0);
    double ours_s = 0.0, glpk_s = 0.0, worst = 0.0;
    int disagree = 0;
    for (int rep = 0; rep < models; rep++) {
        model md = criterion_model(rng, 40, 80);
        std::vector<float> dirs(3 * solves);
        for (int s = 0; s < solves; s++) {
            double g[3], norm = 0.0;
            for (int t = 0; t < 3; t++) {
                g[t] = gauss(rng);
                norm += g[t] * g[t];
            }
            for (int t = 0; t < 3; t++) dirs[3 * s + t] = (float)(g[t] / std::sqrt(norm));
        }
        std::vector<double> ours(solves), ref(solves);

        loaded l = load(md, "lp_bench_model.dat");
        if (l.result != lp_ok || lp_prepare(l.m, lp.struct_count, lp.struct_elems) != lp_ok) {
            fprintf(stderr, "lp_bench: generated model refused\n");
            return 1;
        }
        const int16_t crit[3] = {1, 2, 3};
        auto t0 = bench_clock::now();
        for (int s = 0; s < solves; s++) {
            lp_set_objective(&dirs[3 * s], crit, 3);
            if (our_outcome(lp_solve(l.m, l.n, l.c), l.m, &ours[s]) != optimal)
                ours[s] = NAN;
        }
        auto t1 = bench_clock::now();
        lp_free();

        glp_prob* P = glpk_problem(md);
        auto t2 = bench_clock::now();
        for (int s = 0; s < solves; s++) {
            for (int t = 0; t < 3; t++) glp_set_obj_coef(P, t + 1, (double)dirs[3 * s + t]);
            if (glpk_run(P, &ref[s]) != optimal) ref[s] = NAN;
        }
        auto t3 = bench_clock::now();
        glp_delete_prob(P);

        ours_s += std::chrono::duration<double>(t1 - t0).count();
        glpk_s += std::chrono::duration<double>(t3 - t2).count();
        for (int s = 0; s < solves; s++) {
            double d = std::fabs(ours[s] - ref[s]);
            if (!(d <= 1e-7 * std::max(1.0, std::fabs(ref[s])))) disagree++;
            if (d > worst || std::isnan(d)) worst = std::isnan(d) ? INFINITY : d;
        }
    }
    int total = models * solves;
    printf("lp_bench: %d models of 40 rows x 80 columns, %d warm-started solves each\n", models,
           solves);
    printf("  lp_solve   %10.3f ms  (%7.2f us per solve)\n", ours_s * 1e3, ours_s * 1e6 / total);
    printf("  glp_simplex%10.3f ms  (%7.2f us per solve)\n", glpk_s * 1e3, glpk_s * 1e6 / total);
    printf("  ratio glpk / lp_solve: %.2f\n", glpk_s / ours_s);
    printf("  largest difference between the optima: %.3g; %d of %d beyond 1e-7 relative\n",
           worst, disagree, total);
    return 0;
}
