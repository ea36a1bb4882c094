// Times the attainable-set run's LP workload: on models of the lab's size (40 rows, 80 columns,
// three criterion columns), 500 solves for random unit directions over the criterion columns,
// each from the basis the previous one left, with lp_solve and with GLPK's simplex; prints both
// times, their ratio, the pivots each solver made per solve and the largest difference between
// the optima. Two generated families: dense random models with many degenerate vertices (a hard
// case: the vertices for neighbouring directions lie many pivots apart), and sparse models built
// like the regional model (zones of farming technologies, balance rows, a few resource limits).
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
    long ours_pivots = 0, glpk_pivots = 0;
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
    tot->ours_pivots += lp.pivot_total;
    lp_free();

    glp_prob* P = glpk_problem(md);
    for (int j = 0; j < md.nstruct(); j++) glp_set_obj_coef(P, j + 1, 0.0);
    auto t2 = bench_clock::now();
    for (int s = 0; s < solves; s++) {
        for (int t = 0; t < 3; t++) glp_set_obj_coef(P, t + 1, (double)dirs[3 * s + t]);
        if (glpk_run(P, &ref[s]) != optimal) ref[s] = NAN;
    }
    auto t3 = bench_clock::now();
    tot->glpk_pivots += glp_get_it_cnt(P);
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
    printf("  pivots per solve: lp_solve %.1f, glp_simplex %.1f\n",
           (double)tot.ours_pivots / tot.solves, (double)tot.glpk_pivots / tot.solves);
    printf("  largest difference between the optima: %.3g; %d of %d beyond 1e-7 relative\n",
           tot.worst, tot.disagree, tot.solves);
}

// A model built like the regional one, at about the lab's size: six farming zones of nine
// technologies each (three upstream of the dam irrigating from its reservoir, three below it
// from canals), each zone with its grain, water and fertiliser balance rows and its land; the
// three criteria (income, profit, morbidity) defined by equality rows; the reservoir, the flow
// limits, the mill, the fertiliser supply, the canals and the irrigation labour as resource
// rows. 40 rows, 81 structural columns, about four coefficients per column. Every variable is
// bounded through the land and the dam, so every direction has an optimum.
static model structured_model(std::mt19937& rng)
{
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    auto around = [&](double v, double spread) {   // v within +- spread, two decimals kept
        return std::round(v * (1.0 + spread * (2.0 * u01(rng) - 1.0)) * 1e4) / 1e4;
    };
    const int zones = 6, techs = 9, upstream = 3;
    // Columns, 1-based: the criteria, the shared flows, then per zone grain, water, fertiliser
    // and its technologies.
    const int income = 1, profit = 2, morbidity = 3, washoff = 4, release = 5, grain_mill = 6,
              grain_out = 7, power = 8, city_flow = 9;
    auto grain = [&](int z) { return 10 + 12 * z; };
    auto water = [&](int z) { return 11 + 12 * z; };
    auto fert = [&](int z) { return 12 + 12 * z; };
    auto tech = [&](int z, int t) { return 13 + 12 * z + t; };
    const int ncols = 9 + 12 * zones;
    const double yield[techs] = {1.3, 2.0, 2.4, 2.2, 3.3, 3.7, 2.7, 4.1, 4.5};
    const double irrigation[3] = {0.0, 3.0, 6.0}, fert_rate[3] = {0.0, 0.15, 0.35};
    const double season_s = 12.96;

    struct row_def {
        int type;
        double rhs;
        std::vector<std::pair<int, double>> terms;   // (column, coefficient)
    };
    std::vector<row_def> rows;
    auto add_row = [&](int type, double rhs) {
        rows.push_back({type, rhs, {}});
        return (int)rows.size() - 1;
    };
    auto put = [&](int r, int col, double v) { rows[r].terms.push_back({col, v}); };

    int r_income = add_row(1, 0.0), r_profit = add_row(1, 0.0);
    int r_morb = add_row(1, around(10.8, 0.1)), r_wash = add_row(1, 0.0);
    put(r_income, income, 1.0);
    put(r_income, grain_mill, -around(0.16, 0.2));
    put(r_income, grain_out, -around(0.12, 0.2));
    put(r_profit, profit, 1.0);
    put(r_profit, grain_mill, -around(0.05, 0.3));
    put(r_profit, power, -around(0.04, 0.3));
    put(r_morb, morbidity, 1.0);
    put(r_morb, washoff, -around(3.7, 0.2));
    put(r_morb, city_flow, around(0.16, 0.2));
    put(r_wash, washoff, 1.0);
    double price_fert = around(0.35, 0.2), margin_fert = around(0.25, 0.2);
    double total_land = 0.0;
    std::vector<int> r_water(zones);
    for (int z = 0; z < zones; z++) {
        double fertility = 0.7 + 0.7 * u01(rng);
        double wash = (z < upstream ? 0.15 : 0.04) * (0.7 + 0.6 * u01(rng));
        int r_grain = add_row(1, 0.0);
        r_water[z] = add_row(1, 0.0);
        int r_fert = add_row(1, 0.0);
        double land = std::round(5.0 + 35.0 * u01(rng));
        total_land += land;
        int r_land = add_row(0, land);
        put(r_grain, grain(z), 1.0);
        put(r_water[z], water(z), 1.0);
        put(r_fert, fert(z), 1.0);
        put(r_income, water(z), around(0.012, 0.2));
        put(r_income, fert(z), price_fert);
        put(r_profit, fert(z), -margin_fert);
        for (int t = 0; t < techs; t++) {
            int col = tech(z, t), irr = t / 3, fer = t % 3;
            put(r_income, col, around(0.10, 0.3));
            put(r_grain, col, -around(yield[t] * fertility, 0.1));
            if (irr) put(r_water[z], col, -around(irrigation[irr], 0.1));
            if (fer) {
                put(r_fert, col, -fert_rate[fer]);
                put(r_wash, col, -around(fert_rate[fer] * wash * (1.0 + 0.6 * irr), 0.1));
            }
            put(r_land, col, 1.0);
        }
    }
    int r_res = add_row(0, std::round(600.0 + 500.0 * u01(rng)));
    for (int z = 0; z < upstream; z++) put(r_res, water(z), 1.0);
    put(r_res, release, season_s);
    put(add_row(2, 15.0), release, 1.0);
    put(add_row(0, 60.0), release, 1.0);
    int r_sales = add_row(1, 0.0);
    for (int z = 0; z < zones; z++) put(r_sales, grain(z), 1.0);
    put(r_sales, grain_mill, -1.0);
    put(r_sales, grain_out, -1.0);
    put(add_row(0, std::round(60.0 + 80.0 * u01(rng))), grain_mill, 1.0);
    int r_fsup = add_row(0, std::round(8.0 + 12.0 * u01(rng)));
    for (int z = 0; z < zones; z++) put(r_fsup, fert(z), 1.0);
    for (int z = upstream; z < zones; z++) {
        int r_canal = add_row(0, 0.0);
        put(r_canal, water(z), 1.0);
        put(r_canal, release, -around(0.15, 0.4) * season_s);
    }
    int r_power = add_row(1, 0.0);
    put(r_power, power, 1.0);
    put(r_power, release, -around(1.25, 0.2));
    int r_city = add_row(1, 0.0);
    put(r_city, city_flow, 1.0);
    put(r_city, release, -1.0);
    for (int z = upstream; z < zones; z++) put(r_city, water(z), 1.0 / season_s);
    // Irrigation labour: the irrigated land of all zones together.
    int r_labour = add_row(0, std::round(total_land * (0.4 + 0.4 * u01(rng))));
    for (int z = 0; z < zones; z++)
        for (int t = 3; t < techs; t++) put(r_labour, tech(z, t), 1.0);

    model md;
    md.m = (int)rows.size();
    md.cols.assign(ncols, {});
    md.cost.assign(ncols, 0.0);
    for (int i = 0; i < md.m; i++) {
        md.rhs.push_back(rows[i].rhs);
        md.type.push_back(rows[i].type);
        for (auto& e : rows[i].terms) md.cols[e.first - 1].push_back({i + 1, e.second});
    }
    return md;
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
    snprintf(what, sizeof what, "%d generated dense degenerate models of 40 rows x 80 columns",
             models);
    print_total(what, tot);

    // Generated models built like the regional one.
    bench_total st;
    model shown;
    for (int rep = 0; rep < models; rep++) {
        shown = structured_model(rng);
        if (!run_sequence(shown, solves, rng, &st)) {
            fprintf(stderr, "lp_bench: a structured model was refused\n");
            return 1;
        }
    }
    snprintf(what, sizeof what, "%d generated structured models of %d rows x %d columns", models,
             shown.m, shown.nstruct());
    print_total(what, st);
    return 0;
}
