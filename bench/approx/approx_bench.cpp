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
//
// With --web JS the native core is set beside the WebAssembly build of this program (JS, run by
// node, KELVO_NODE or node on the PATH), both in process, alternating on the same models (see
// approx_web.h). Built as WebAssembly, the program cannot start programs: it times its core in
// process only, and with --serve it answers the native side's requests.
//   approx_bench [--quick] [--repeat N] [--limit SECONDS] [--lp-start nearest|previous]
//                [--only K,ROWSxCOLS|regional] [--precision P] [--web JS]
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/approx/approx_cases.h"
#include "bench/approx/approx_web.h"
#include "setfile/set_compute.h"

using bench_clock = std::chrono::steady_clock;

// What a run of the benchmark was asked for.
struct bench_options {
    bench_selection sel;
    int repeat = 3;
    double limit = 120.0;
    std::string lp_start = "nearest";
    std::string web;      // the WebAssembly build to set beside the native core
    bool serve = false;   // answer run requests on standard input
};

#ifndef __EMSCRIPTEN__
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

#endif

static int16_t start_code(const bench_options& o)
{
    return o.lp_start == "previous" ? set_start_previous : set_start_nearest;
}

#ifdef __EMSCRIPTEN__
// The in-process runs alone, as the WebAssembly build gives them: medians of repeat runs per
// case after an untimed one (node compiles WebAssembly in tiers while it runs). Result: the exit
// status.
static int core_table(const bench_options& o, const std::vector<bench_case>& cases)
{
    printf("the core in process (read, run, write; --lp-start %s); one untimed run, then %d "
           "runs each, medians\n", o.lp_start.c_str(), o.repeat);
    printf("%-22s %5s %9s %7s %4s %s\n", "model", "prec", "core ms", "LPs", "out", "set hash");
    int status = 0;
    for (const bench_case& bc : cases)
        for (const char* prec : bench_precisions) {
            if (!bench_covers(o.sel, prec)) continue;
            std::vector<double> s;
            bench_run r;
            bool ok = bench_run_in_process(bc, prec, start_code(o), &r);
            for (int t = 0; ok && t < o.repeat; t++) {
                ok = bench_run_in_process(bc, prec, start_code(o), &r);
                s.push_back(r.seconds);
            }
            if (ok)
                printf("%-22s %5s %9.1f %7ld %4d %016llx\n", bc.name.c_str(), prec,
                       bench_median(s) * 1e3, r.lps, r.outcome, r.hash);
            else
                printf("%-22s %5s %9s %7ld %4d\n", bc.name.c_str(), prec, "failed", r.lps,
                       r.outcome);
            fflush(stdout);
            status = ok ? status : 1;
        }
    return status;
}

#endif

// Answers run requests, one a line on standard input ("TAG PRECISION"), with one line each:
// "run SECONDS LPS OUTCOME HASH", or "failed" and a reason; "ready" first. Ends at the end of
// the input.
static int serve(const bench_options& o, const std::vector<bench_case>& cases)
{
    printf("ready\n");
    fflush(stdout);
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char tag[64], prec[32];
        if (sscanf(line, "%63s %31s", tag, prec) != 2) {
            printf("failed unreadable request\n");
        } else {
            const bench_case* bc = nullptr;
            for (const bench_case& c : cases)
                if (c.tag == tag) bc = &c;
            bool known = false;
            for (const char* p : bench_precisions) known = known || !strcmp(p, prec);
            bench_run r;
            if (!bc) printf("failed no model %s here\n", tag);
            else if (!known) printf("failed no precision %s here\n", prec);
            else if (!bench_run_in_process(*bc, prec, start_code(o), &r))
                printf("failed outcome %d after %ld LPs\n", r.outcome, r.lps);
            else
                printf("run %.9f %ld %d %016llx\n", r.seconds, r.lps, r.outcome, r.hash);
        }
        fflush(stdout);
    }
    return 0;
}

#ifndef __EMSCRIPTEN__
// The number after the first occurrence of key in text, or -1.
static long number_after(const std::string& text, const char* key)
{
    size_t at = text.find(key);
    return at == std::string::npos ? -1 : atol(text.c_str() + at + strlen(key));
}

struct side {
    std::vector<double> s;
    std::vector<double> core;   // ours in process; Bensolve's own CPU time figure
    long lps = -1;
    bool ended = false;   // a run passed the time limit
    bool failed = false;  // a run ended badly
};

// chstool approx and Bensolve as programs, alternating, with our core in process beside them.
// Result: the exit status.
static int programs_table(const bench_options& o, const std::vector<bench_case>& cases,
                          const std::string& chstool, const std::string& bensolve)
{
    const int repeat = o.repeat;
    const double limit = o.limit;
    const std::string& lp_start = o.lp_start;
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
    printf("start-up (help text): chstool %.1f ms, Bensolve %.1f ms\n", bench_median(ours_start) * 1e3,
           bench_median(theirs_start) * 1e3);
    printf("programs: wall time of each program, start to end; core: CPU time, ours in this\n"
           "process (read, run, write), Bensolve's own figure; ratios ours / Bensolve's\n");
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
        for (const char* prec : bench_precisions) {
            if (!bench_covers(o.sel, prec)) continue;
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
                    std::string text = bench_read_bytes(ours_out);
                    if (st < 0) ours.ended = true;
                    else if (st != 0 || text.find("outcome") == std::string::npos) ours.failed = true;
                    else {
                        ours.s.push_back(s);
                        ours.lps = number_after(text, " lps ");
                        outcome = (int)number_after(text, "outcome ");
                    }
                }
                if (!ours.ended && !ours.failed) {
                    bench_run r;
                    if (!bench_run_in_process(bc, prec, start_code(o), &r) || r.lps != ours.lps)
                        ours.failed = true;
                    else
                        ours.core.push_back(r.cpu_seconds);
                }
                if (!bensolve.empty() && !theirs.ended && !theirs.failed) {
                    double s;
                    int st = run_program(theirs_args, theirs_out, limit, &s);
                    std::string text = bench_read_bytes(theirs_out);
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
                hash = bench_hash(bench_read_bytes("out.chs"));
            }
            char ours_ms[32], theirs_ms[32], ratio[32], core_ms[32], theirs_core[32], core[32];
            auto show = [&](const side& sd, const std::vector<double>& v, char* buf) {
                if (sd.failed) snprintf(buf, 32, "failed");
                else if (sd.ended) snprintf(buf, 32, ">%.0fs", limit);
                else if (v.empty()) snprintf(buf, 32, "-");
                else snprintf(buf, 32, "%.1f", bench_median(v) * 1e3);
            };
            show(ours, ours.s, ours_ms);
            show(ours, ours.core, core_ms);
            show(theirs, theirs.s, theirs_ms);
            show(theirs, theirs.core, theirs_core);
            bool have = !ours.s.empty() && !theirs.s.empty() && !ours.ended && !theirs.ended &&
                        !ours.failed && !theirs.failed;
            bool have_core = have && !ours.core.empty() && !theirs.core.empty() &&
                             bench_median(theirs.core) > 0;
            double rt = have ? bench_median(ours.s) / bench_median(theirs.s) : 0.0;
            double rc = have_core ? bench_median(ours.core) / bench_median(theirs.core) : 0.0;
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
    return 0;
}
#endif

static int usage()
{
    fprintf(stderr,
            "usage: approx_bench [--quick] [--repeat N] [--limit S] [--lp-start HOW] "
            "[--only K,RxC|regional] [--precision P] [--web JS]\n"
            "  --quick        3 and 4 criteria at 30x40 and 50x70, 5 criteria at 30x40,\n"
            "                 precisions 1e-2 and 1e-3, and the regional model\n"
            "  --repeat N     runs of each program per case, alternating (3)\n"
            "  --limit S      a run longer than S seconds is ended (120)\n"
            "  --lp-start HOW chstool approx's LP start: nearest (default) or previous\n"
            "  --only K,RxC   one generated model, e.g. 4,50x70 (and the regional one);\n"
            "                 --only regional: the regional model alone\n"
            "  --precision P  one precision of 1e-2, 1e-3 and 1e-4\n"
            "  --web JS       the core in process against the WebAssembly build JS\n"
            "                 (WEB/bench/approx_bench_node.js) run by node, alternating\n"
            "  KELVO_BENSOLVE=PATH  the Bensolve 2.0.1 program to compare with\n"
            "  KELVO_NODE=PATH      node, for --web (default: node on the PATH)\n");
    return 2;
}

int main(int argc, char** argv)
{
    bench_options o;
    for (int a = 1; a < argc; a++) {
        if (!strcmp(argv[a], "--quick")) {
            o.sel.quick = true;
        } else if (!strcmp(argv[a], "--repeat") && a + 1 < argc && atoi(argv[a + 1]) > 0) {
            o.repeat = atoi(argv[++a]);
        } else if (!strcmp(argv[a], "--limit") && a + 1 < argc && atof(argv[a + 1]) > 0) {
            o.limit = atof(argv[++a]);
        } else if (!strcmp(argv[a], "--lp-start") && a + 1 < argc &&
                   (!strcmp(argv[a + 1], "nearest") || !strcmp(argv[a + 1], "previous"))) {
            o.lp_start = argv[++a];
        } else if (!strcmp(argv[a], "--only") && a + 1 < argc) {
            o.sel.only = argv[++a];
        } else if (!strcmp(argv[a], "--precision") && a + 1 < argc &&
                   (!strcmp(argv[a + 1], "1e-2") || !strcmp(argv[a + 1], "1e-3") ||
                    !strcmp(argv[a + 1], "1e-4"))) {
            o.sel.precision = argv[++a];
        } else if (!strcmp(argv[a], "--web") && a + 1 < argc) {
            o.web = argv[++a];
        } else if (!strcmp(argv[a], "--serve")) {
            o.serve = true;
        } else {
            return usage();
        }
    }
#ifdef __EMSCRIPTEN__
    if (!o.web.empty()) {
        fprintf(stderr, "approx_bench: --web is the native build's; this is the WebAssembly one\n");
        return 2;
    }
    if (!o.serve)
        printf("WebAssembly: chstool approx and Bensolve are not run as programs (WebAssembly under "
               "node cannot start a program); the core alone, in process, as on the page\n");
#else
    std::string chstool, bensolve;
    if (o.web.empty() && !o.serve) {
        const char* bensolve_env = getenv("KELVO_BENSOLVE");
        bensolve = bensolve_env && *bensolve_env ? bensolve_env : "";
        if (!bensolve.empty() && access(bensolve.c_str(), X_OK) != 0) {
            fprintf(stderr, "approx_bench: KELVO_BENSOLVE=%s is no program\n", bensolve.c_str());
            return 2;
        }
        // chstool is built beside this program.
        char self[4096];
        ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
        if (len <= 0) return 1;
        self[len] = 0;
        chstool = self;
        chstool = chstool.substr(0, chstool.rfind('/')) + "/chstool";
        if (access(chstool.c_str(), X_OK) != 0) {
            fprintf(stderr, "approx_bench: no chstool beside it (%s)\n", chstool.c_str());
            return 1;
        }
    } else if (!o.web.empty() && access(o.web.c_str(), R_OK) != 0) {
        fprintf(stderr, "approx_bench: --web %s: no such file\n", o.web.c_str());
        return 2;
    }
#endif

    char dir[] = "/tmp/kelvo-approx-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    // Set files keep their source's name in a short buffer: the runs work in the temporary
    // directory with short names.
    if (chdir(dir) != 0) return 1;
    std::vector<bench_case> cases;
    int status = 1;
    if (!bench_make_cases(std::string(cwd) + "/", o.sel, &cases))
        fprintf(stderr, "approx_bench: cannot write the models in %s\n", dir);
    else if (o.serve)
        status = serve(o, cases);
#ifdef __EMSCRIPTEN__
    else
        status = core_table(o, cases);
#else
    else if (!o.web.empty())
        status = web_compare(o.web, cwd, o.sel, o.lp_start, o.repeat, cases);
    else
        status = programs_table(o, cases, chstool, bensolve);
#endif
    if (chdir(cwd) != 0) return 1;
    return bench_remove_dir(dir) ? status : 1;
}
