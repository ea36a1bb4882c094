// The core natively and as WebAssembly side by side. The WebAssembly side is one node process kept
// for the whole run and fed requests through a pipe, so neither side's time holds a program
// start, and both have run each model once before they are timed (node compiles WebAssembly in
// tiers while it runs).
#include "bench/approx/approx_web.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "setfile/set_compute.h"

// The node process and its two pipe ends.
struct web_side {
    pid_t pid = -1;
    FILE* to = nullptr;     // its standard input
    FILE* from = nullptr;   // its standard output
};

static bool web_start(const std::string& js, const std::string& src_dir,
                      const bench_selection& sel, const std::string& lp_start, web_side* w)
{
    const char* env = getenv("KELVO_NODE");
    std::string node = env && *env ? env : "node";
    std::vector<std::string> args = {node, "--no-experimental-fetch", js, "--serve",
                                      "--lp-start", lp_start};
    if (sel.quick) args.push_back("--quick");
    if (!sel.only.empty()) args.insert(args.end(), {"--only", sel.only});
    if (!sel.precision.empty()) args.insert(args.end(), {"--precision", sel.precision});
    int in[2], out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    fflush(stdout);
    w->pid = fork();
    if (w->pid == 0) {
        // The regional model's files are read from the directory the native side started in.
        if (chdir(src_dir.c_str()) != 0) _exit(127);
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (w->pid < 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    w->to = fdopen(in[1], "w");
    w->from = fdopen(out[0], "r");
    return w->to && w->from;
}

// The next line from node starting with one of the answers' words; false at its end.
static bool web_answer(web_side* w, std::string* line)
{
    char buf[512];
    while (fgets(buf, sizeof buf, w->from)) {
        *line = buf;
        while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
        if (!line->compare(0, 4, "run ") || !line->compare(0, 6, "failed") || *line == "ready")
            return true;
    }
    return false;
}

// One run in node. Result: false when it failed (why says how).
static bool web_run(web_side* w, const bench_case& bc, const char* prec, bench_run* r,
                    std::string* why)
{
    fprintf(w->to, "%s %s\n", bc.tag.c_str(), prec);
    std::string line;
    if (fflush(w->to) != 0 || !web_answer(w, &line)) {
        *why = "node ended";
        return false;
    }
    int outcome = 0;
    if (sscanf(line.c_str(), "run %lf %ld %d %llx", &r->seconds, &r->lps, &outcome, &r->hash) != 4) {
        *why = line;
        return false;
    }
    r->outcome = (int16_t)outcome;
    return true;
}

// What one side gave on one case: times, and whether every run gave the first run's LPs and set.
struct web_tally {
    std::vector<double> s;
    bench_run first;
    bool ran = false, steady = true, failed = false;
    std::string why;
};

static void web_count(web_tally* t, bool ok, const bench_run& r, bool timed)
{
    if (!ok) {
        t->failed = true;
        return;
    }
    if (!t->ran) t->first = r;
    t->ran = true;
    t->steady = t->steady && r.lps == t->first.lps && r.hash == t->first.hash &&
                r.outcome == t->first.outcome;
    if (timed) t->s.push_back(r.seconds);
}

int web_compare(const std::string& js, const std::string& src_dir, const bench_selection& sel,
                const std::string& lp_start, int repeat, const std::vector<bench_case>& cases)
{
    signal(SIGPIPE, SIG_IGN);   // a node that ends is seen at its pipe's end
    web_side w;
    std::string line;
    if (!web_start(js, src_dir, sel, lp_start, &w) || !web_answer(&w, &line) || line != "ready") {
        fprintf(stderr, "approx_bench: node did not start %s (KELVO_NODE names node)\n",
                js.c_str());
        if (w.pid > 0) waitpid(w.pid, nullptr, 0);
        return 1;
    }
    int16_t start = lp_start == "previous" ? set_start_previous : set_start_nearest;
    printf("the core in process (read, run, write; --lp-start %s): native (this program)\n"
           "against WebAssembly (%s under node), alternating: one untimed\n"
           "run each, then %d timed runs each, medians; same: both sides gave the same LP count,\n"
           "outcome and set file\n", lp_start.c_str(), js.c_str(), repeat);
    printf("%-22s %5s %10s %10s %8s %7s %7s %4s %4s %16s %16s %s\n", "model", "prec",
           "native ms", "wasm ms", "wasm/nat", "LPs", "LPs", "out", "out", "set hash native",
           "set hash wasm", "same");
    int status = 0, agreed = 0, rows = 0;
    std::vector<double> ratios;
    bool node_ended = false;
    for (const bench_case& bc : cases)
        for (const char* prec : bench_precisions) {
            if (!bench_covers(sel, prec) || node_ended) continue;
            web_tally nat, web;
            for (int t = 0; t <= repeat && !nat.failed && !web.failed; t++) {
                bench_run r;
                web_count(&nat, bench_run_in_process(bc, prec, start, &r), r, t > 0);
                if (nat.failed) break;
                web_count(&web, web_run(&w, bc, prec, &r, &web.why), r, t > 0);
            }
            bool same = nat.ran && web.ran && !nat.failed && !web.failed && nat.steady &&
                        web.steady && nat.first.lps == web.first.lps &&
                        nat.first.outcome == web.first.outcome && nat.first.hash == web.first.hash;
            char nat_ms[32] = "failed", web_ms[32] = "failed", ratio[32] = "-";
            auto show = [](const web_tally& t, char* buf) {
                if (t.failed) snprintf(buf, 32, "failed");
                else if (t.s.empty()) snprintf(buf, 32, "-");
                else snprintf(buf, 32, "%.1f", bench_median(t.s) * 1e3);
            };
            show(nat, nat_ms);
            show(web, web_ms);
            if (!nat.s.empty() && !web.s.empty() && !nat.failed && !web.failed &&
                bench_median(nat.s) > 0) {
                double q = bench_median(web.s) / bench_median(nat.s);
                ratios.push_back(q);
                snprintf(ratio, sizeof ratio, "%.2f", q);
            }
            printf("%-22s %5s %10s %10s %8s %7ld %7ld %4d %4d %016llx %016llx %s\n",
                   bc.name.c_str(), prec, nat_ms, web_ms, ratio, nat.first.lps, web.first.lps,
                   nat.first.outcome, web.first.outcome, nat.first.hash, web.first.hash,
                   same ? "yes" : "NO");
            if (web.failed) printf("  WebAssembly: %s\n", web.why.c_str());
            fflush(stdout);
            rows++;
            agreed += same;
            status = same ? status : 1;
            node_ended = web.failed && web.why == "node ended";
        }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        printf("\nwasm / native over %zu cases: %.2f ... %.2f, median %.2f; same LPs and set on "
               "both sides: %d of %d\n", ratios.size(), ratios.front(), ratios.back(),
               bench_median(ratios), agreed, rows);
    }
    fclose(w.to);   // node ends at the end of its input
    fclose(w.from);
    int ws = 0;
    waitpid(w.pid, &ws, 0);
    return status;
}
