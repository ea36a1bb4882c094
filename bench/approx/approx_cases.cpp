// The approximation benchmark's models (generated bounded MOLPs with fixed seeds and the regional
// model at its default areas) and chstool approx's run in this process.
#include "bench/approx/approx_cases.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "approx/approx.h"
#include "approx/polytope.h"
#include "bench/molp_model.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"

using bench_clock = std::chrono::steady_clock;

// The process's CPU time in seconds; the wall time where the system keeps none.
static double cpu_now()
{
    // Seconds and nanoseconds join into one double: 2 s and 500000000 ns give 2.5.
    timespec t;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0) return t.tv_sec + t.tv_nsec * 1e-9;
    // This clock has an arbitrary start, so only the difference of two calls means anything.
    return std::chrono::duration<double>(bench_clock::now().time_since_epoch()).count();
}

// Kept as text: bench_covers compares one by value and bench_run_in_process converts it with atof.
const char* const bench_precisions[3] = {"1e-2", "1e-3", "1e-4"};

// The set file the in-process run writes.
static const char inproc_set[] = "inproc.chs";

bool bench_write_text(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose flushes buffered bytes, so a full disk may show only here. It stands left of && so
    // that the file is closed after a short write too.
    return fclose(f) == 0 && ok;
}

std::string bench_read_bytes(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    // A missing file and an empty one look the same to the caller; bench_make_cases relies on
    // this.
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

unsigned long long bench_hash(const std::string& bytes)
{
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Taken by value, so sorting leaves the caller's order alone. For {4, 1, 3, 2} the middle pair
// after sorting is 2 and 3, giving 2.5.
double bench_median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool bench_remove_dir(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    // The names are collected before anything is deleted, so the directory does not change while
    // readdir walks it.
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    bool ok = true;
    // remove stands left of && so that one failure does not keep the later files from being tried.
    for (const std::string& n : names) ok = remove((dir + "/" + n).c_str()) == 0 && ok;
    return rmdir(dir.c_str()) == 0 && ok;
}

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
        // One list per column, filled with (row, value) pairs; columns without entries stay empty.
        p->col.assign(nstruct, {});
        int j = 0;
        // nz counts the column terminators as well as the entries. The pairs "2.5 1", "4 3", "0 0"
        // put (1, 2.5) and (3, 4) in the current column, and the row 0 then moves on to the next.
        for (int e = 0; ok && e < nz; e++) {
            double v;
            int r;
            // A pair after the last column's terminator makes the file invalid, which also keeps
            // p->col[j] in range.
            ok = fscanf(f, "%lf %d", &v, &r) == 2 && j < nstruct;
            if (!ok) break;
            if (r == 0)
                j++;
            else
                p->col[j].push_back({r, v});
        }
        // One right-hand side and a type code from 0 to 2 for each row, in row order.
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
    std::string text = bench_read_bytes(mcd);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() > 2 && line[0] == 'c' && (line[1] == '+' || line[1] == '-')) {
            // atoi skips the blanks after the sign and stops at the first non-digit, so "c+ 12
            // cost" gives column 12 with sign 1. crit and sign grow together and share their
            // index.
            p->crit.push_back(atoi(line.c_str() + 2));
            p->sign.push_back(line[1] == '+' ? 1 : -1);
        }
    }
    // A model without criteria counts as unreadable, and so does a missing description, which
    // reads as empty text.
    return !p->crit.empty();
}

bool bench_covers(const bench_selection& sel, const char* prec)
{
    // Compared as numbers, so "0.01" selects "1e-2". A named precision overrides quick.
    if (!sel.precision.empty()) return atof(sel.precision.c_str()) == atof(prec);
    return !(sel.quick && !strcmp(prec, "1e-4"));
}

bool bench_make_cases(const std::string& src, const bench_selection& sel,
                      std::vector<bench_case>* cases)
{
    // A missing source file is copied as an empty one; reading the copy back then clears the flag,
    // and the regional model is left out without an error.
    bool regional = true;
    for (const char* f : {"inlabr9.chs", "outputr9.mcd", "modelr9.dat"})
        regional = regional && bench_write_text(f, bench_read_bytes(src + f)) &&
                   !bench_read_bytes(f).empty();
    molp reg;
    if (regional && read_model("modelr9.dat", "outputr9.mcd", &reg)) {
        // Rows count from 1 in the case's rhs lists and from 0 here, so rhs[14] is row 15. The
        // values must agree, since the .vlp file has them built in while chstool and the
        // in-process run apply them to the unchanged data.
        reg.rhs[14] = 30.0;
        reg.rhs[18] = 10.0;
        if (!bench_write_text("regional.vlp", vlp_text(reg))) return false;
        cases->push_back({"regional 30/10", "regional", "inlabr9.chs", "regional.vlp",
                          {"15=30", "19=10"}, {{15, 30.0}, {19, 10.0}}});
    }
    if (sel.only == "regional") return true;
    struct size {
        int rows, cols;
    };
    const size sizes[] = {{30, 40}, {50, 70}, {100, 150}};
    for (const size& sz : sizes)
        for (int k : {3, 4, 5}) {
            std::string tag = std::to_string(k) + "," + std::to_string(sz.rows) + "x" +
                              std::to_string(sz.cols);
            if (!sel.only.empty() && sel.only != tag) continue;
            // Quick keeps 30x40 with 3, 4 and 5 criteria and 50x70 with 3 and 4. A model named by
            // its tag is made even under quick.
            if (sel.only.empty() && sel.quick && (sz.rows > 50 || (k == 5 && sz.rows > 30)))
                continue;
            std::string base = "m" + std::to_string(k) + "_" + std::to_string(sz.rows);
            // The seed depends only on the model: 3 criteria and 30 rows give 1000 + 21 + 30 =
            // 1051, whichever other models are selected.
            molp p = generated(k, sz.rows, sz.cols, 1000u + 7u * (unsigned)k + (unsigned)sz.rows);
            // The files are chained by name: the .chs names the .mcd, which names the .dat.
            if (!bench_write_text(base + ".dat", model_text(p)) ||
                !bench_write_text(base + ".mcd", description(k, base + ".dat")) ||
                !bench_write_text(base + ".chs", header(k, base + ".mcd")) ||
                !bench_write_text(base + ".vlp", vlp_text(p)))
                return false;
            cases->push_back({std::to_string(k) + " criteria " + std::to_string(sz.rows) + "x" +
                                  std::to_string(sz.cols),
                              tag, base + ".chs", base + ".vlp", {}, {}});
        }
    return true;
}

bool bench_run_in_process(const bench_case& bc, const char* prec, int16_t lp_start, bench_run* r)
{
    // These settings are globals, so each run sets them again rather than inheriting what an
    // earlier one left.
    polytope.precision = (float)atof(prec);
    polytope.vertex_limit = 0;
    polytope.approx_language = 1;
    polytope.facet_check = 0;
    polytope.progress_level = 0;
    polytope.free_spares = 1;
    lp_verbosity = 0;
    lp_language = 1;
    set_print_failures = 0;
    r->lps = 0;
    // A failed run must not leave an earlier run's set file behind.
    remove(inproc_set);
    auto t0 = bench_clock::now();
    double c0 = cpu_now();
    char data_name[set_data_name_size];
    // state starts as the result of reading the set, goes into the refinement by pointer and comes
    // back as the outcome.
    int16_t state = set_read(bc.chs.c_str(), "lpm", data_name, crit_columns);
    if (state <= 0) return false;
    int16_t m, n, c;
    if (lp_read_model(data_name, &m, &n, &c) != lp_ok) {
        approx_free();
        return false;
    }
    // The list's rows count from 1: {15, 30.0} sets lp.rhs[14].
    for (const auto& e : bc.rhs_values) lp.rhs[e.first - 1] = e.second;
    lp_prepare(m, lp.struct_count, lp.struct_elems);
    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    set_compute_rules(lp_start);   // as chstool approx does
    set_compute_begin(lp_start, m, crit_count);
    // chstool's default tolerance: chosen by the set's scale, standard with the lab's sequence
    polytope.distance_tolerance = tol_relative;
    long switched_at;
    float standard;
    bool ok = set_compute_refine(m, n, c, lp_start == set_start_nearest, &state, &r->lps,
                                 &switched_at, &standard) == lp_optimal;
    set_compute_end();
    lp_free();
    // set_write is reached only after a refinement with one of the two accepted outcomes. It gets
    // just a path, so approx_free has to wait until after it.
    ok = ok && (state == approx_over || state == approx_top_limit) &&
         set_write(inproc_set) == set_write_ok;
    approx_free();
    // Both times are taken before the file is read back and hashed, which keeps that work out of
    // them.
    r->seconds = std::chrono::duration<double>(bench_clock::now() - t0).count();
    r->cpu_seconds = cpu_now() - c0;
    r->outcome = state;
    r->hash = ok ? bench_hash(bench_read_bytes(inproc_set)) : 0;
    return ok;
}
