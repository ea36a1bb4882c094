// Times the attainable-set approximation as a teacher runs it (chstool approx, a program reading a
// model and writing its set file) side by side with a general MOLP solver, Bensolve 2.0.1 (a
// Benson outer approximation on GLPK), on the same models: generated bounded MOLPs with 3, 4 and
// 5 criteria at 30 x 40, 50 x 70 and 100 x 150 (fixed seeds, criterion values around 40) and the
// regional model at its default areas, each at precisions 1e-2, 1e-3 and 1e-4. The two programs
// run alternately, each run timed from start to end; the table gives the medians, the LP counts,
// our time over Bensolve's and our LP count over Bensolve's; beside the programs' times the core
// times without program start-up (ours: the same run in this process; Bensolve's: the CPU time
// it reports itself) and their ratio; whether the set written passes
// chstool check, and a hash of it. Bensolve is run when KELVO_BENSOLVE names its program;
// without it only our own figures are printed. Nothing here stands in for a measurement.
//   approx_bench [--quick] [--repeat N] [--limit SECONDS] [--lp-start nearest|previous]
//                [--only K,ROWSxCOLS]
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "approx/approx.h"
#include "bench/molp_model.h"
#include "approx/polytope.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_format.h"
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

// One in-process run's input.
struct bench_case_args {
    const char* chs;
    const char* prec;
    std::vector<std::pair<int, double>> rhs;
    int16_t lp_start;
};

// Reads a model data file (the regional model) with the criteria of its description.
static bool read_model(const std::string& data, const std::string& mcd, molp* p)
{
    FILE* f = fopen(data.c_str(), "r");
    if (!f) return false;
    int nstruct, nz, m, k;
    bool ok = fscanf(f, "%d %d %d %d", &nstruct, &nz, &m, &k) == 4 && nstruct > 0 && m > 0;
    if (ok) {
        p->rows = m;
        p->cols = nstruct;
        p->col.assign(nstruct, {});
        int j = 0;
        for (int e = 0; ok && e < nz; e++) {
            double v;
            int r;
            ok = fscanf(f, "%lf %d", &v, &r) == 2 && j < nstruct;
            if (!ok) break;
            if (r == 0)
                j++;
            else
                p->col[j].push_back({r, v});
        }
        for (int i = 0; ok && i < m; i++) {
            double v;
            int t;
            ok = fscanf(f, "%lf %d", &v, &t) == 2 && t >= 0 && t <= 2;
            p->rhs.push_back(v);
            p->type.push_back(t);
        }
    }
    fclose(f);
    if (!ok) return false;
    // Description lines "c+ COL ..." or "c- COL ...".
    std::string text = read_bytes(mcd);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() > 2 && line[0] == 'c' && (line[1] == '+' || line[1] == '-')) {
            p->crit.push_back(atoi(line.c_str() + 2));
            p->sign.push_back(line[1] == '+' ? 1 : -1);
        }
    }
    return !p->crit.empty();
}

// One run of a program with its standard output in a file; the time from start to end. A run
// longer than limit seconds is ended. Result: the exit status, -1 when it could not run or was
// ended.
static int run_program(const std::vector<std::string>& args, const std::string& out_file,
                       double limit, double* seconds)
{
    fflush(stdout);
    auto t0 = bench_clock::now();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        FILE* o = freopen(out_file.c_str(), "w", stdout);
        if (!o) _exit(127);
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0) return -1;
        if (std::chrono::duration<double>(bench_clock::now() - t0).count() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            *seconds = limit;
            return -1;
        }
        usleep(200);
    }
    *seconds = std::chrono::duration<double>(bench_clock::now() - t0).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// chstool approx's run in this process (the same calls, from reading the input to writing the
// set): no program start-up in the time. Result: the seconds, or -1 when the run failed; *lps the
// LPs solved.
static double run_in_process(const bench_case_args& a, long* lps)
{
    polytope.precision = (float)atof(a.prec);
    polytope.vertex_limit = 0;
    polytope.approx_language = 1;
    polytope.facet_check = 0;
    polytope.progress_level = 0;
    polytope.free_spares = 1;
    lp_verbosity = 0;
    lp_language = 1;
    set_print_failures = 0;
    *lps = 0;
    auto t0 = bench_clock::now();
    char data_name[set_data_name_size];
    int16_t state = set_read(a.chs, "lpm", data_name, crit_columns);
    if (state <= 0) return -1;
    int16_t m, n, c;
    if (lp_read_model(data_name, &m, &n, &c) != lp_ok) {
        approx_free();
        return -1;
    }
    for (const auto& e : a.rhs) lp.rhs[e.first - 1] = e.second;
    lp_prepare(m, lp.struct_count, lp.struct_elems);
    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    lp_scaling = a.lp_start == set_start_nearest;   // as chstool approx does
    lp_method = a.lp_start == set_start_nearest;
    lp_confirm_pivots = a.lp_start == set_start_nearest ? set_confirm_pivots : 0;
    set_compute_begin(a.lp_start, m, crit_count);
    state = approx_step(approx_direction, approx_point, state);
    bool ok = true;
    while (ok && state == approx_solve) {
        ok = set_compute_round(m, n, c, &state) == lp_optimal;
        (*lps)++;
    }
    set_compute_end();
    lp_free();
    ok = ok && (state == approx_over || state == approx_top_limit) && set_write("inproc.chs") == set_write_ok;
    approx_free();
    double sec = std::chrono::duration<double>(bench_clock::now() - t0).count();
    return ok ? sec : -1;
}

// The number after the first occurrence of key in text, or -1.
static long number_after(const std::string& text, const char* key)
{
    size_t at = text.find(key);
    return at == std::string::npos ? -1 : atol(text.c_str() + at + strlen(key));
}

static double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct bench_case {
    std::string name;
    std::string chs, vlp;
    std::vector<std::string> rhs;   // chstool --rhs values
    std::vector<std::pair<int, double>> rhs_values;   // the same as (row, value)
};

struct side {
    std::vector<double> s;
    std::vector<double> core;   // ours in process; Bensolve's own CPU time figure
    long lps = -1;
    bool ended = false;   // a run passed the time limit
    bool failed = false;  // a run ended badly
};

int main(int argc, char** argv)
{
    bool quick = false;
    int repeat = 3;
    double limit = 120.0;
    std::string lp_start = "nearest", only;
    for (int a = 1; a < argc; a++) {
        if (!strcmp(argv[a], "--quick")) {
            quick = true;
        } else if (!strcmp(argv[a], "--repeat") && a + 1 < argc && atoi(argv[a + 1]) > 0) {
            repeat = atoi(argv[++a]);
        } else if (!strcmp(argv[a], "--limit") && a + 1 < argc && atof(argv[a + 1]) > 0) {
            limit = atof(argv[++a]);
        } else if (!strcmp(argv[a], "--lp-start") && a + 1 < argc) {
            lp_start = argv[++a];
        } else if (!strcmp(argv[a], "--only") && a + 1 < argc) {
            only = argv[++a];
        } else {
            fprintf(stderr,
                    "usage: approx_bench [--quick] [--repeat N] [--limit S] [--lp-start HOW] "
                    "[--only K,RxC]\n"
                    "  --quick        3 and 4 criteria at 30x40 and 50x70, 5 criteria at 30x40,\n"
                    "                 precisions 1e-2 and 1e-3, and the regional model\n"
                    "  --repeat N     runs of each program per case, alternating (3)\n"
                    "  --limit S      a run longer than S seconds is ended (120)\n"
                    "  --lp-start HOW chstool approx's LP start: nearest (default) or previous\n"
                    "  --only K,RxC   one generated model, e.g. 4,50x70 (and the regional one)\n"
                    "  KELVO_BENSOLVE=PATH  the Bensolve 2.0.1 program to compare with\n");
            return 2;
        }
    }
    const char* bensolve_env = getenv("KELVO_BENSOLVE");
    std::string bensolve = bensolve_env && *bensolve_env ? bensolve_env : "";
    if (!bensolve.empty() && access(bensolve.c_str(), X_OK) != 0) {
        fprintf(stderr, "approx_bench: KELVO_BENSOLVE=%s is no program\n", bensolve.c_str());
        return 2;
    }

    // chstool is built beside this program.
    char self[4096];
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return 1;
    self[len] = 0;
    std::string bin = self;
    bin = bin.substr(0, bin.rfind('/'));
    std::string chstool = bin + "/chstool";
    if (access(chstool.c_str(), X_OK) != 0) {
        fprintf(stderr, "approx_bench: no chstool beside it (%s)\n", chstool.c_str());
        return 1;
    }

    char dir[] = "/tmp/kelvo-approx-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string here = dir;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    // Set files keep their source's name in a short buffer: the runs work in the temporary
    // directory with short names.
    if (chdir(dir) != 0) return 1;

    std::vector<bench_case> cases;
    std::string src = std::string(cwd) + "/";
    bool regional = true;
    for (const char* f : {"inlabr9.chs", "outputr9.mcd", "modelr9.dat"})
        regional = regional && write_text(f, read_bytes(src + f)) && !read_bytes(f).empty();
    molp reg;
    if (regional && read_model("modelr9.dat", "outputr9.mcd", &reg)) {
        reg.rhs[14] = 30.0;
        reg.rhs[18] = 10.0;
        write_text("regional.vlp", vlp_text(reg));
        cases.push_back({"regional 30/10", "inlabr9.chs", "regional.vlp", {"15=30", "19=10"},
                         {{15, 30.0}, {19, 10.0}}});
    }
    struct size {
        int rows, cols;
    };
    const size sizes[] = {{30, 40}, {50, 70}, {100, 150}};
    for (const size& sz : sizes)
        for (int k : {3, 4, 5}) {
            std::string tag = std::to_string(k) + "," + std::to_string(sz.rows) + "x" +
                              std::to_string(sz.cols);
            if (!only.empty() && only != tag) continue;
            if (only.empty() && quick && (sz.rows > 50 || (k == 5 && sz.rows > 30))) continue;
            std::string base = "m" + std::to_string(k) + "_" + std::to_string(sz.rows);
            molp p = generated(k, sz.rows, sz.cols, 1000u + 7u * (unsigned)k + (unsigned)sz.rows);
            if (!write_text(base + ".dat", model_text(p)) ||
                !write_text(base + ".mcd", description(k, base + ".dat")) ||
                !write_text(base + ".chs", header(k, base + ".mcd")) ||
                !write_text(base + ".vlp", vlp_text(p))) {
                fprintf(stderr, "approx_bench: cannot write the models in %s\n", dir);
                return 1;
            }
            cases.push_back({std::to_string(k) + " criteria " + std::to_string(sz.rows) + "x" +
                                 std::to_string(sz.cols),
                             base + ".chs", base + ".vlp", {}, {}});
        }

    printf("chstool approx (--lp-start %s) against %s; %d alternating runs each, medians; "
           "runs above %.0f s ended\n", lp_start.c_str(),
           bensolve.empty() ? "nothing (KELVO_BENSOLVE not set)" : "Bensolve", repeat, limit);
    // What each program costs before it works (loading its libraries): its help text, timed as
    // the runs are. The last ratio column takes it off both times.
    std::vector<double> ours_start, theirs_start;
    for (int t = 0; t < 7; t++) {
        double sec;
        if (run_program({chstool, "approx", "--help"}, "start.txt", limit, &sec) >= 0)
            ours_start.push_back(sec);
        if (!bensolve.empty() && run_program({bensolve, "--help"}, "start.txt", limit, &sec) >= 0)
            theirs_start.push_back(sec);
    }
    printf("start-up (help text): chstool %.1f ms, Bensolve %.1f ms\n", median(ours_start) * 1e3,
           median(theirs_start) * 1e3);
    printf("programs: wall time of each program, start to end; core: ours in this process (read,\n"
           "run, write), Bensolve's own CPU time figure; ratios ours / Bensolve's\n");
    printf("%-22s %5s %9s %9s %6s %9s %9s %6s %7s %7s %4s %6s %s\n", "model", "prec",
           "ours ms", "Bens. ms", "ratio", "core ms", "core ms", "ratio", "LPs", "LPs", "out",
           "check", "set hash");
    struct row {
        std::string name;
        const char* prec;
        double ratio, lp_ratio;
        bool have;
        double program_ratio;
    };
    std::vector<row> rows;
    for (const bench_case& bc : cases) {
        for (const char* prec : {"1e-2", "1e-3", "1e-4"}) {
            if (quick && !strcmp(prec, "1e-4")) continue;
            side ours, theirs;
            int outcome = 0;
            std::string ours_out = "ours.txt", theirs_out = "theirs.txt";
            std::vector<std::string> ours_args = {chstool, "approx", bc.chs, "out.chs",
                                                  "--precision", prec, "--vertex-limit", "0",
                                                  "--lp-start", lp_start};
            for (const std::string& r : bc.rhs) {
                ours_args.push_back("--rhs");
                ours_args.push_back(r);
            }
            std::vector<std::string> theirs_args = {bensolve, bc.vlp, "-e", prec, "-b",
                                                    "-m", "1", "-o", "bs"};
            for (int t = 0; t < repeat; t++) {
                if (!ours.ended && !ours.failed) {
                    remove("out.chs");
                    double s;
                    int st = run_program(ours_args, ours_out, limit, &s);
                    std::string text = read_bytes(ours_out);
                    if (st < 0) ours.ended = true;
                    else if (st != 0 || text.find("outcome") == std::string::npos) ours.failed = true;
                    else {
                        ours.s.push_back(s);
                        ours.lps = number_after(text, " lps ");
                        outcome = (int)number_after(text, "outcome ");
                    }
                }
                if (!ours.ended && !ours.failed) {
                    long lps;
                    double s = run_in_process({bc.chs.c_str(), prec, bc.rhs_values,
                                               lp_start == "previous" ? set_start_previous
                                                                      : set_start_nearest},
                                              &lps);
                    if (s < 0 || lps != ours.lps) ours.failed = true;
                    else ours.core.push_back(s);
                }
                if (!bensolve.empty() && !theirs.ended && !theirs.failed) {
                    double s;
                    int st = run_program(theirs_args, theirs_out, limit, &s);
                    std::string text = read_bytes(theirs_out);
                    if (st < 0) theirs.ended = true;
                    else if (text.find("Number of LPs solved:") == std::string::npos) theirs.failed = true;
                    else {
                        theirs.s.push_back(s);
                        theirs.lps = number_after(text, "Number of LPs solved:");
                        size_t at = text.find("CPU time");
                        at = at == std::string::npos ? at : text.find(':', at);
                        if (at != std::string::npos) {
                            // "CPU time : 12.3 ms." or, for long runs, "... 4.0 s."
                            char* end;
                            double v = strtod(text.c_str() + at + 1, &end);
                            while (*end == ' ') end++;
                            theirs.core.push_back(end[0] == 'm' ? v * 1e-3 : v);
                        }
                    }
                }
            }
            std::string check = "-";
            unsigned long long hash = 0;
            if (!ours.s.empty()) {
                double s;
                check = run_program({chstool, "check", "out.chs"}, "check.txt", limit, &s) == 0
                            ? "sound" : "FAILS";
                hash = fnv1a(read_bytes("out.chs"));
            }
            char ours_ms[32], theirs_ms[32], ratio[32], core_ms[32], theirs_core[32], core[32];
            auto show = [&](const side& sd, const std::vector<double>& v, char* buf) {
                if (sd.failed) snprintf(buf, 32, "failed");
                else if (sd.ended) snprintf(buf, 32, ">%.0fs", limit);
                else if (v.empty()) snprintf(buf, 32, "-");
                else snprintf(buf, 32, "%.1f", median(v) * 1e3);
            };
            show(ours, ours.s, ours_ms);
            show(ours, ours.core, core_ms);
            show(theirs, theirs.s, theirs_ms);
            show(theirs, theirs.core, theirs_core);
            bool have = !ours.s.empty() && !theirs.s.empty() && !ours.ended && !theirs.ended &&
                        !ours.failed && !theirs.failed;
            bool have_core = have && !ours.core.empty() && !theirs.core.empty() &&
                             median(theirs.core) > 0;
            double rt = have ? median(ours.s) / median(theirs.s) : 0.0;
            double rc = have_core ? median(ours.core) / median(theirs.core) : 0.0;
            double rl = have && theirs.lps > 0 ? (double)ours.lps / theirs.lps : 0.0;
            snprintf(ratio, 32, have ? "%.2f" : "-", rt);
            snprintf(core, 32, have_core ? "%.2f" : "-", rc);
            printf("%-22s %5s %9s %9s %6s %9s %9s %6s %7ld %7ld %4d %6s %016llx\n",
                   bc.name.c_str(), prec, ours_ms, theirs_ms, ratio, core_ms, theirs_core, core,
                   ours.lps, theirs.lps, outcome, check.c_str(), hash);
            fflush(stdout);
            rows.push_back({bc.name, prec, rc, rl, have_core, rt});
        }
    }
    if (!bensolve.empty()) {
        // The ratios as one table: our core time / Bensolve's, after the slash our LPs / its LPs,
        // in brackets the programs' ratio.
        printf("\n%-24s %20s %20s %20s\n", "core / LPs (programs)", "1e-2", "1e-3", "1e-4");
        for (const bench_case& bc : cases) {
            printf("%-24s", bc.name.c_str());
            for (const char* prec : {"1e-2", "1e-3", "1e-4"}) {
                const row* r = nullptr;
                for (const row& x : rows)
                    if (x.name == bc.name && !strcmp(x.prec, prec)) r = &x;
                char cell[40];
                if (r && r->have)
                    snprintf(cell, sizeof cell, "%.2f / %.2f (%.2f)", r->ratio, r->lp_ratio,
                             r->program_ratio);
                else
                    snprintf(cell, sizeof cell, "-");
                printf(" %20s", cell);
            }
            printf("\n");
        }
    }
    if (chdir(cwd) != 0) return 1;
    std::string cmd = "rm -rf '" + here + "'";
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
