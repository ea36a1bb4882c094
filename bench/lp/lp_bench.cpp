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
#include <string>
#include <vector>

#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "tests/lp/lp_testkit.h"

using namespace lptest;
using bench_clock = std::chrono::steady_clock;

struct bench_total {
    double ours_s = 0.0, glpk_s = 0.0, worst = 0.0;
    int solves = 0, disagree = 0;
};

// One warm-started sequence of random unit directions over criterion columns 1, 2, 3.
static bool run_sequence(const model& md, int solves, std::mt19937& rng, bench_total* tot)
{
    std::normal_distribution<double> gauss(0.0, 1.0);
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
        lp_free();
        return false;
    }
    const int16_t crit[3] = {1, 2, 3};
    auto t0 = bench_clock::now();
    for (int s = 0; s < solves; s++) {
        lp_set_objective(&dirs[3 * s], crit, 3);
        if (our_outcome(lp_solve(l.m, l.n, l.c), l.m, &ours[s]) != optimal) ours[s] = NAN;
    }
    auto t1 = bench_clock::now();
    lp_free();

    glp_prob* P = glpk_problem(md);
    for (int j = 0; j < md.nstruct(); j++) glp_set_obj_coef(P, j + 1, 0.0);
    auto t2 = bench_clock::now();
    for (int s = 0; s < solves; s++) {
        for (int t = 0; t < 3; t++) glp_set_obj_coef(P, t + 1, (double)dirs[3 * s + t]);
        if (glpk_run(P, &ref[s]) != optimal) ref[s] = NAN;
    }
    auto t3 = bench_clock::now();
    glp_delete_prob(P);

    tot->ours_s += std::chrono::duration<double>(t1 - t0).count();
    tot->glpk_s += std::chrono::duration<double>(t3 - t2).count();
    for (int s = 0; s < solves; s++) {
        double d = std::fabs(ours[s] - ref[s]);
        if (!(d <= 1e-7 * std::max(1.0, std::fabs(ref[s])))) tot->disagree++;
        if (std::isnan(d)) d = INFINITY;
        if (d > tot->worst) tot->worst = d;
    }
    tot->solves += solves;
    return true;
}

static void print_total(const char* what, const bench_total& tot)
{
    printf("%s: %d warm-started solves\n", what, tot.solves);
    printf("  lp_solve    %10.3f ms  (%7.2f us per solve)\n", tot.ours_s * 1e3,
           tot.ours_s * 1e6 / tot.solves);
    printf("  glp_simplex %10.3f ms  (%7.2f us per solve)\n", tot.glpk_s * 1e3,
           tot.glpk_s * 1e6 / tot.solves);
    printf("  ratio glp_simplex / lp_solve: %.2f\n", tot.glpk_s / tot.ours_s);
    printf("  largest difference between the optima: %.3g; %d of %d beyond 1e-7 relative\n",
           tot.worst, tot.disagree, tot.solves);
}

int main(int argc, char** argv)
{
    int solves = argc > 1 ? atoi(argv[1]) : 500;
    int models = argc > 2 ? atoi(argv[2]) : 5;
    if (models < 1 || solves < 1) {
        fprintf(stderr, "usage: lp_bench [SOLVES [MODELS]]\n");
        return 1;
    }
    lp_verbosity = 0;
    lp_language = 1;
    glp_term_out(GLP_OFF);
    std::mt19937 rng(2026);

    // The regional model itself, when the build has produced it beside the programs.
    model region;
    const char* dir = getenv("KELVO_RUN_DIR");
    std::string path = std::string(dir ? dir : ".") + "/modelr9.dat";
    if (read_model_file(path, &region) || read_model_file("modelr9.dat", &region)) {
        bench_total tot;
        for (int rep = 0; rep < models; rep++)
            if (!run_sequence(region, solves, rng, &tot)) {
                fprintf(stderr, "lp_bench: the regional model was refused\n");
                return 1;
            }
        char what[96];
        snprintf(what, sizeof what, "regional model (%d rows, %d structural columns), %d runs",
                 region.m, region.nstruct(), models);
        print_total(what, tot);
    } else {
        printf("regional model: modelr9.dat not found (build kelvo_model_data)\n");
    }

    // Generated models of about the lab's size: 40 rows, 80 columns, degenerate vertices.
    bench_total tot;
    for (int rep = 0; rep < models; rep++)
        if (!run_sequence(criterion_model(rng, 40, 80), solves, rng, &tot)) {
            fprintf(stderr, "lp_bench: a generated model was refused\n");
            return 1;
        }
    char what[96];
    snprintf(what, sizeof what, "%d generated models of 40 rows x 80 columns", models);
    print_total(what, tot);
    return 0;
}
