// Times the attainable-set approximation the way the lab and chstool approx run it: one LP per
// direction the refinement asks for, the optimum handed back, until the refinement ends. Models:
// generated bounded MOLPs of 50 rows and 70 columns (3 and 4 criteria, fixed seeds, criterion
// values around 40) and the regional model at its default areas, each at precisions 1e-2, 1e-3
// and 1e-4. Prints the outcome, LPs, vertices, facets, the time, the time outside the LP solver,
// LPs per final vertex, and a hash of the written set file (so that a speed-up can be shown to
// leave every output byte-identical); then the generated models' LP counts and times beside
// those of a general MOLP solver measured on models of the same kind, and the times aimed at.
// The general solver's figures come from models generated alike, not from these very ones, so
// their ratios are indications.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "approx/approx.h"
#include "approx/polytope.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_format.h"
#include "setfile/set_optimum.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"

using bench_clock = std::chrono::steady_clock;

static bool write_text(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

static std::string read_bytes(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

static unsigned long long fnv1a(const std::string& s)
{
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A bounded MOLP: criterion columns y1 .. yk defined by equality rows yt - sum c_tj x_j = 0, and
// rows - k resource rows sum a_ij x_j <= b_i over the cols - k activity columns, every activity in
// at least one resource row. Coefficients are sparse and non-negative, so the criteria conflict
// only through the shared resources; b is scaled so that each criterion's maximum is near 40.
static std::string molp_model(int k, int rows, int cols, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int acts = cols - k, res = rows - k;
    std::vector<std::vector<std::pair<int, double>>> col(cols);   // (row, value), 1-based rows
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

static std::string description(int k, const char* data)
{
    std::string s = "benchmark model\ngenerated MOLP\nSign Col Name (Unit) Dec Scale\n";
    for (int t = 0; t < k; t++)
        s += "c+ " + std::to_string(t + 1) + " Y" + std::to_string(t + 1) + " (u) .2 1.0\ncriterion\n";
    return s + "-\nlpm " + data + "\n";
}

static std::string header(int k, const char* description_name)
{
    std::string s = std::string(set_magic) + " benchmark\n" + std::string(description_name) + "\n" +
                     std::to_string(k) + "\n";
    for (int t = 0; t < k; t++) s += "Y" + std::to_string(t + 1) + " +\n";
    return s;
}

struct run_result {
    int16_t outcome = 0;
    long lps = 0, vertices = 0, facets = 0;
    double total_s = 0, lp_s = 0;
    unsigned long long hash = 0;
    bool ok = false;
};

// The run of chstool approx, in process, with the LP's share of the time measured apart.
static run_result run_approx(const char* input, const char* output, float prec,
                             const std::vector<std::pair<int, double>>& rhs)
{
    run_result r;
    polytope.precision = prec;
    polytope.vertex_limit = 0;
    polytope.approx_language = 1;
    polytope.facet_check = 0;
    polytope.progress_level = 0;
    polytope.free_spares = 1;
    lp_verbosity = 0;
    char data_name[set_data_name_size];
    auto t0 = bench_clock::now();
    int16_t state = set_read(input, "lpm", data_name, crit_columns);
    if (state <= 0) return r;
    int16_t m, n, c;
    if (lp_read_model(data_name, &m, &n, &c) != lp_ok) {
        approx_free();
        return r;
    }
    for (auto& e : rhs) lp.rhs[e.first - 1] = e.second;
    lp_prepare(m, lp.struct_count, lp.struct_elems);
    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    double lp_s = 0;
    state = approx_step(approx_direction, approx_point, state);
    while (state == approx_solve) {
        auto a = bench_clock::now();
        int16_t s = lp_set_objective(approx_direction, crit_columns, crit_count);
        if (s == lp_ok) s = lp_solve(m, n, c);
        if (s != lp_optimal || set_optimum_point(approx_point, crit_columns, crit_count,
                                                 lp.basis_header, lp.x_basic, m) != set_optimum_ok) {
            lp_free();
            approx_free();
            return r;
        }
        lp_s += std::chrono::duration<double>(bench_clock::now() - a).count();
        r.lps++;
        state = approx_step(approx_direction, approx_point, approx_point_ready);
    }
    lp_free();
    auto t1 = bench_clock::now();
    r.outcome = state;
    for (vertex* v = polytope.vertex_list; v; v = v->next) r.vertices++;
    r.facets = polytope.facet_count;
    r.ok = set_write(output) == set_write_ok;
    approx_free();
    r.total_s = std::chrono::duration<double>(t1 - t0).count();
    r.lp_s = lp_s;
    r.hash = fnv1a(read_bytes(output));
    return r;
}

// Figures of a general vertex-enumeration MOLP solver (outer approximation on GLPK), measured
// once on generated 50 x 70 MOLPs of the same kind, and the times this code is meant to reach.
struct anchor {
    int k;
    float precision;
    long lps;
    double ms;
    double aim_ms;
};
static const anchor anchors[] = {
    {3, 1e-2f, 524, 39, 0},
    {3, 1e-3f, 1550, 83, 100},
    {4, 1e-2f, 11052, 910, 1000},
    {4, 1e-4f, 24291, 11600, 12000},
};

int main(int argc, char** argv)
{
    bool quick = false;
    int repeat = 1;
    for (int a = 1; a < argc; a++) {
        if (!strcmp(argv[a], "--quick")) {
            quick = true;
        } else if (!strcmp(argv[a], "--repeat") && a + 1 < argc && atoi(argv[a + 1]) > 0) {
            repeat = atoi(argv[++a]);
        } else {
            fprintf(stderr, "usage: approx_bench [--quick] [--repeat N]\n"
                            "  --quick     skip the 4-criteria run at 1e-4\n"
                            "  --repeat N  run each case N times and report the shortest times\n");
            return 2;
        }
    }
    char dir[] = "/tmp/kelvo-approx-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string here = dir;

    struct bench_case {
        std::string name, input;
        std::vector<std::pair<int, double>> rhs;
    };
    std::vector<bench_case> cases;
    // The regional model as the lab ships it, at its default areas 30 / 10.
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    std::string regional = std::string(cwd) + "/inlabr9.chs";
    // Set files keep their source's name in a short buffer: the run works in the temporary
    // directory with short names, the regional model's files copied there.
    if (chdir(dir) != 0) return 1;
    for (const char* f : {"inlabr9.chs", "outputr9.mcd", "modelr9.dat"})
        if (access((std::string(cwd) + "/" + f).c_str(), R_OK) == 0)
            write_text(f, read_bytes(std::string(cwd) + "/" + f));
    if (access("inlabr9.chs", R_OK) == 0)
        cases.push_back({"regional 30/10", "inlabr9.chs", {{15, 30}, {19, 10}}});
    for (int k : {3, 4}) {
        std::string base = "molp" + std::to_string(k);
        std::string data = base + ".dat", mcd = base + ".mcd", chs = base + ".chs";
        if (!write_text(data, molp_model(k, 50, 70, 1000u + (unsigned)k)) ||
            !write_text(mcd, description(k, data.c_str())) ||
            !write_text(chs, header(k, mcd.c_str()))) {
            fprintf(stderr, "approx_bench: cannot write the models in %s\n", dir);
            return 1;
        }
        cases.push_back({"MOLP 50x70, " + std::to_string(k) + " criteria", chs, {}});
    }

    printf("%-24s %9s %8s %8s %8s %8s %10s %10s %7s %s\n", "model", "precision", "outcome", "LPs",
           "vertices", "facets", "time ms", "outside ms", "LP/vtx", "set hash");
    struct measured {
        int k;
        float precision;
        run_result r;
    };
    std::vector<measured> molp;
    bool steady = true;   // every repeat wrote the same set
    for (const bench_case& bc : cases) {
        for (float prec : {1e-2f, 1e-3f, 1e-4f}) {
            if (quick && prec < 1e-3f && bc.name.find("4 criteria") != std::string::npos) continue;
            std::string out = "out.chs";
            run_result r = run_approx(bc.input.c_str(), out.c_str(), prec, bc.rhs);
            for (int t = 1; t < repeat && r.ok; t++) {
                run_result again = run_approx(bc.input.c_str(), out.c_str(), prec, bc.rhs);
                if (!again.ok || again.hash != r.hash || again.lps != r.lps) {
                    steady = false;
                    r.ok = again.ok;
                }
                if (again.total_s < r.total_s) {
                    r.total_s = again.total_s;
                    r.lp_s = again.lp_s;
                }
            }
            if (!r.ok) {
                printf("%-24s %9g   failed\n", bc.name.c_str(), prec);
                continue;
            }
            if (bc.name.find("MOLP") != std::string::npos)
                molp.push_back({bc.name.find("4 criteria") != std::string::npos ? 4 : 3, prec, r});
            printf("%-24s %9g %8d %8ld %8ld %8ld %10.1f %10.1f %7.2f %016llx\n", bc.name.c_str(),
                   prec, r.outcome, r.lps, r.vertices, r.facets, r.total_s * 1e3,
                   (r.total_s - r.lp_s) * 1e3, r.vertices ? (double)r.lps / r.vertices : 0.0,
                   r.hash);
            fflush(stdout);
        }
    }
    if (!steady) printf("a repeated run wrote another set or took other LPs\n");

    // The anchor table: LP counts and times against the general solver's, and the aims.
    printf("\n%-10s %9s %8s %8s %7s %10s %10s %7s %8s %s\n", "criteria", "precision", "LPs",
           "ref LPs", "ratio", "time ms", "ref ms", "ratio", "aim ms", "aim");
    for (const anchor& a : anchors)
        for (const measured& m : molp) {
            if (m.k != a.k || m.precision != a.precision) continue;
            double ms = m.r.total_s * 1e3;
            printf("%-10d %9g %8ld %8ld %7.2f %10.1f %10.1f %7.2f ", a.k, a.precision, m.r.lps,
                   a.lps, (double)m.r.lps / a.lps, ms, a.ms, ms / a.ms);
            if (a.aim_ms > 0)
                printf("%8.0f %s\n", a.aim_ms, ms < a.aim_ms ? "met" : "not met");
            else
                printf("%8s %s\n", "-", "-");
        }
    if (chdir(cwd) != 0) return 1;
    std::string cmd = "rm -rf '" + here + "'";
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
