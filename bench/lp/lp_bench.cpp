// Times the attainable-set run's LP workload against GLPK's simplex. First the approximation's
// own LP sequences: the directions a run of chstool approx asks for on generated MOLPs (3 and 4
// criteria at 50 x 70, 3 criteria at 100 x 150, precision 1e-3), recorded in this process and
// replayed by lp_solve as the run solves them (each LP from the optimal basis of the nearest
// earlier direction, the model scaled; and the lab's sequence, each from the previous basis)
// and by GLPK from its previous basis; then single cold LPs of growing size up to the store's
// element capacity. Then, on models of the lab's size (40 rows, 80 columns,
// three criterion columns), 500 solves for random unit directions over the criterion columns,
// each from the basis the previous one left, with lp_solve and with GLPK's simplex; prints both
// times, their ratio, the pivots each solver made per solve and the largest difference between
// the optima. Two generated families: dense random models with many degenerate vertices (a hard
// case: the vertices for neighbouring directions lie many pivots apart), and sparse models built
// like the regional model (zones of farming technologies, balance rows, a few resource limits).
// lp_bench --sequences [ROUNDS] runs only the approximation's sequences, each in full.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "approx/approx.h"
#include "approx/polytope.h"
#include "bench/molp_model.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"
#include "tests/lp/lp_testkit.h"

using namespace lptest;
using bench_clock = std::chrono::steady_clock;

static bool write_text_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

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

// The directions a run of the approximation asks for on a generated MOLP (at most limit), as
// chstool approx runs it; the model's data file is left at data.
static bool record_sequence(int k, int rows, int cols, const char* prec, long limit,
                            const std::string& data, std::vector<float>* dirs)
{
    molp p = generated(k, rows, cols, 1000u + 7u * (unsigned)k + (unsigned)rows);
    std::string base = data.substr(0, data.rfind('.'));
    if (!write_text_file(data, model_text(p)) ||
        !write_text_file(base + ".mcd", description(k, data)) ||
        !write_text_file(base + ".chs", header(k, base + ".mcd")))
        return false;
    polytope.precision = (float)atof(prec);
    polytope.vertex_limit = 0;
    polytope.progress_level = 0;
    polytope.free_spares = 1;
    set_print_failures = 0;
    char data_name[set_data_name_size];
    int16_t state = set_read((base + ".chs").c_str(), "lpm", data_name, crit_columns);
    if (state <= 0) return false;
    int16_t m, n, c;
    if (lp_read_model(data_name, &m, &n, &c) != lp_ok) {
        approx_free();
        return false;
    }
    lp_prepare(m, lp.struct_count, lp.struct_elems);
    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    lp_scaling = 1;
    // LPB_RECORD_M0 records by the lab's pricing rules, for the directions a build before the
    // faster rules recorded (the vertices found on ties, hence the directions, differ).
    lp_method = getenv("LPB_RECORD_M0") ? 0 : 1;
    lp_confirm_pivots = set_confirm_pivots;
    set_compute_begin(set_start_nearest, m, crit_count);
    state = approx_step(approx_direction, approx_point, state);
    bool ok = true;
    while (ok && state == approx_solve && (long)dirs->size() / k < limit) {
        dirs->insert(dirs->end(), approx_direction, approx_direction + k);
        ok = set_compute_round(m, n, c, &state) == lp_optimal;
    }
    set_compute_end();
    lp_free();
    approx_free();
    lp_scaling = 0;
    lp_method = 0;
    lp_confirm_pivots = 0;
    return ok;
}

struct replay {
    double seconds = 0.0;
    long pivots = 0, lps = 0;
    std::vector<double> obj;
};

// lp_solve over the recorded directions, from a fresh preparation, with the given start.
static bool replay_ours(const std::string& data, int k, const std::vector<float>& dirs,
                        int16_t start, replay* r)
{
    int16_t m, n, c;
    if (lp_read_model(data.c_str(), &m, &n, &c) != lp_ok) return false;
    lp_prepare(m, lp.struct_count, lp.struct_elems);
    set_compute_rules(start);   // as chstool approx
    if (getenv("LPB_CONFIRM0")) lp_confirm_pivots = 0;
    set_compute_begin(start, m, (int16_t)k);
    int16_t cols[8];
    for (int t = 0; t < k; t++) cols[t] = (int16_t)(t + 1);
    size_t count = dirs.size() / k;
    r->obj.assign(count, NAN);
    bool ok = true;
    auto t0 = bench_clock::now();
    for (size_t s = 0; s < count && ok; s++) {
        const float* d = &dirs[s * k];
        set_compute_start_lp(d, m);
        lp_set_objective(d, cols, (int16_t)k);
        ok = lp_solve(m, n, c) == lp_optimal;
        set_compute_keep(d, m);
        double v = 0.0;
        for (int i = 0; i < m; i++)
            if (lp.basis_header[i] >= 1 && lp.basis_header[i] <= k)
                v += d[lp.basis_header[i] - 1] * lp.x_basic[i];
        r->obj[s] = v;
    }
    r->seconds = std::chrono::duration<double>(bench_clock::now() - t0).count();
    r->pivots = lp.pivot_total;
    r->lps = (long)count;
    set_compute_end();
    lp_free();
    set_compute_rules(set_start_previous);
    return ok;
}

// GLPK over the recorded directions, each from the basis the previous solve left.
static bool replay_glpk(const std::string& data, int k, const std::vector<float>& dirs, replay* r)
{
    model md;
    if (!read_model_file(data, &md)) return false;
    glp_prob* P = glpk_problem(md);
    size_t count = dirs.size() / k;
    r->obj.assign(count, NAN);
    auto t0 = bench_clock::now();
    for (size_t s = 0; s < count; s++) {
        for (int t = 0; t < k; t++) glp_set_obj_coef(P, t + 1, (double)dirs[s * k + t]);
        double v;
        if (glpk_run(P, &v) == optimal) r->obj[s] = v;
    }
    r->seconds = std::chrono::duration<double>(bench_clock::now() - t0).count();
    r->pivots = glp_get_it_cnt(P);
    r->lps = (long)count;
    glp_delete_prob(P);
    return true;
}

static int disagreements(const replay& a, const replay& b)
{
    int bad = 0;
    for (size_t s = 0; s < a.obj.size(); s++)
        if (!(std::fabs(a.obj[s] - b.obj[s]) <= 1e-7 * std::max(1.0, std::fabs(b.obj[s])))) bad++;
    return bad;
}

// The approximation's sequences, replayed three ways, alternating, the shortest of rounds runs.
static void approximation_sequences(int rounds, long limit)
{
    char dir[] = "/tmp/kelvo-lp-bench-XXXXXX";
    char cwd[4096];
    if (!mkdtemp(dir) || !getcwd(cwd, sizeof cwd) || chdir(dir) != 0) return;
    struct seq_case {
        int k, rows, cols;
    } cases[] = {{3, 50, 70}, {4, 50, 70}, {3, 100, 150}};
    printf("the approximation's own LP sequences (precision 1e-3, at most %ld LPs), us per LP, "
           "shortest of %d alternating rounds\n", limit, rounds);
    printf("%-18s %6s %12s %8s %12s %8s %10s %8s %7s %7s %9s\n", "model", "LPs", "nearest us",
           "piv/LP", "previous us", "piv/LP", "GLPK us", "piv/LP", "ratio", "prev.", "disagree");
    for (const seq_case& sc : cases) {
        std::string data = "s" + std::to_string(sc.k) + "_" + std::to_string(sc.rows) + ".dat";
        std::vector<float> dirs;
        if (!record_sequence(sc.k, sc.rows, sc.cols, "1e-3", limit, data, &dirs)) {
            printf("%d criteria %dx%d: the run failed\n", sc.k, sc.rows, sc.cols);
            continue;
        }
        replay best_n, best_p, best_g;
        for (int t = 0; t < rounds; t++) {
            replay n, p, g;
            replay_ours(data, sc.k, dirs, set_start_nearest, &n);
            replay_glpk(data, sc.k, dirs, &g);
            replay_ours(data, sc.k, dirs, set_start_previous, &p);
            if (t == 0 || n.seconds < best_n.seconds) best_n = n;
            if (t == 0 || p.seconds < best_p.seconds) best_p = p;
            if (t == 0 || g.seconds < best_g.seconds) best_g = g;
        }
        double lps = (double)best_n.lps;
        char name[32];
        snprintf(name, sizeof name, "%d crit. %dx%d", sc.k, sc.rows, sc.cols);
        printf("%-18s %6ld %12.1f %8.1f %12.1f %8.1f %10.1f %8.1f %7.2f %7.2f %4d/%-4d\n", name,
               best_n.lps, best_n.seconds * 1e6 / lps, best_n.pivots / lps,
               best_p.seconds * 1e6 / lps, best_p.pivots / lps, best_g.seconds * 1e6 / lps,
               best_g.pivots / lps, best_n.seconds / best_g.seconds,
               best_p.seconds / best_g.seconds, disagreements(best_n, best_g),
               disagreements(best_p, best_g));
        fflush(stdout);
    }
    printf("  ratio: nearest start / GLPK per LP; prev.: the lab's sequence / GLPK\n\n");
    if (chdir(cwd) != 0) return;
    std::string cmd = "rm -rf '" + std::string(dir) + "'";
    if (system(cmd.c_str()) != 0) return;
}

// Single cold LPs (from the slack basis, GLPK from its standard basis) of growing size, up to
// what the store's 16-bit element positions hold.
static void single_lps(int per_size, int16_t scaled, int16_t method)
{
    struct size_case {
        int m, n;
        double density;
    } sizes[] = {{50, 70, 0.1}, {100, 150, 0.06}, {200, 300, 0.04}, {300, 450, 0.025}};
    std::mt19937 rng(99);
    printf("single cold LPs, %d per size, total times, lp_solve %s, %s\n", per_size,
           scaled ? "scaling the model" : "on the model as given",
           method ? "Devex pricing on kept reduced costs (lp_method 1)"
                  : "the lab's rules (lp_method 0)");
    printf("%-12s %8s %12s %12s %7s %9s %9s %9s %9s\n", "size", "elements", "lp_solve ms",
           "GLPK ms", "ratio", "disagree", "failures", "piv/LP", "GLPK piv");
    for (const size_case& sz : sizes) {
        double ours_s = 0.0, glpk_s = 0.0;
        int bad = 0, failures = 0;
        long elements = 0, ours_pivots = 0, glpk_pivots = 0;
        for (int t = 0; t < per_size; t++) {
            shape sh = {sz.m, sz.n, sz.density, 10, 20, 10, false, true};
            model md = random_model(rng, sh);
            loaded l = load(md, "lp_bench_single.dat");
            if (l.result != lp_ok) {
                printf("%dx%d: refused (%d)\n", sz.m, sz.n, l.result);
                lp_free();
                break;
            }
            elements = l.c;
            lp_prepare(l.m, lp.struct_count, lp.struct_elems);
            lp_scaling = scaled;
            lp_method = method;
            auto a = bench_clock::now();
            double ours_obj;
            int16_t code = lp_solve(l.m, l.n, l.c);
            outcome o = our_outcome(code, l.m, &ours_obj);
            if (code != lp_optimal) failures++;
            ours_s += std::chrono::duration<double>(bench_clock::now() - a).count();
            ours_pivots += lp.pivot_total;
            lp_free();
            glp_prob* P = glpk_problem(md);
            a = bench_clock::now();
            double ref;
            outcome g = glpk_run(P, &ref);
            glpk_s += std::chrono::duration<double>(bench_clock::now() - a).count();
            glpk_pivots += glp_get_it_cnt(P);
            glp_delete_prob(P);
            if (o != g || (o == optimal && !close_enough(ours_obj, ref))) bad++;
        }
        char name[32];
        snprintf(name, sizeof name, "%dx%d", sz.m, sz.n);
        printf("%-12s %8ld %12.2f %12.2f %7.2f %9d %9d %9.0f %9.0f\n", name, elements,
               ours_s * 1e3, glpk_s * 1e3, ours_s / glpk_s, bad - failures, failures,
               (double)ours_pivots / per_size, (double)glpk_pivots / per_size);
        fflush(stdout);
    }
    lp_scaling = 0;
    lp_method = 0;
    printf("  ratio: lp_solve / GLPK; disagree: another status or optimum than GLPK's; failures:\n"
           "  lp_solve's own failure codes (-22 pivot limit, -4)\n\n");
}

int main(int argc, char** argv)
{
    // --sequences: only the approximation's sequences (ROUNDS alternating rounds, 3 unless given)
    if (argc > 1 && !strcmp(argv[1], "--sequences")) {
        int rounds = argc > 2 ? atoi(argv[2]) : 3;
        if (rounds < 1) {
            fprintf(stderr, "usage: lp_bench --sequences [ROUNDS]\n");
            return 1;
        }
        lp_verbosity = 0;
        lp_language = 1;
        polytope.approx_language = 1;
        glp_term_out(GLP_OFF);
        approximation_sequences(rounds, 100000);
        return 0;
    }
    int solves = argc > 1 ? atoi(argv[1]) : 500;
    int models = argc > 2 ? atoi(argv[2]) : 5;
    long limit = argc > 3 ? atol(argv[3]) : 5000;
    // Which parts run: s the approximation's sequences, c the cold LPs (scaled), u the cold LPs
    // unscaled, o the cold LPs by the lab's rules, l the lab-sized sequences.
    std::string parts = argc > 4 ? argv[4] : "sculo";
    if (models < 1 || solves < 1 || limit < 1) {
        fprintf(stderr, "usage: lp_bench [SOLVES [MODELS [SEQUENCE-LPS [PARTS]]]] | --sequences [ROUNDS]\n");
        return 1;
    }
    lp_verbosity = 0;
    lp_language = 1;
    polytope.approx_language = 1;
    glp_term_out(GLP_OFF);
    if (parts.find('s') != std::string::npos) approximation_sequences(3, limit);
    if (parts.find('c') != std::string::npos) single_lps(5, 1, 1);
    if (parts.find('u') != std::string::npos) single_lps(5, 0, 1);
    if (parts.find('o') != std::string::npos) single_lps(5, 0, 0);
    if (parts.find('l') == std::string::npos) return 0;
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
