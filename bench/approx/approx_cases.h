// The approximation benchmark's models and its in-process run, shared by the native benchmark
// (chstool and Bensolve as programs, or its own core against the WebAssembly build's) and the
// WebAssembly build run under node.
#ifndef KELVO_BENCH_APPROX_CASES_H
#define KELVO_BENCH_APPROX_CASES_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

// One model of the benchmark, its files written in the current directory.
struct bench_case {
    std::string name;   // as the tables show it
    std::string tag;    // as --only names it: "regional" or K,ROWSxCOLS
    std::string chs, vlp;   // chstool's input set file; the same MOLP for Bensolve
    std::vector<std::string> rhs;   // chstool --rhs values
    std::vector<std::pair<int, double>> rhs_values;   // the same as (row, value)
};

// Which models and precisions a run covers: --quick leaves out 100 x 150, 5 criteria above
// 30 x 40 and 1e-4; only (a tag) keeps one generated model and the regional one ("regional": that
// alone); precision (empty: all) keeps one precision.
struct bench_selection {
    bool quick = false;
    std::string only, precision;
};

// One in-process run's result.
struct bench_run {
    double seconds = 0.0;       // wall time
    double cpu_seconds = 0.0;   // the process's CPU time over the run (Bensolve reports its own)
    long lps = 0;
    int16_t outcome = 0;   // approx_over or approx_top_limit
    unsigned long long hash = 0;   // of the set file written
};

extern const char* const bench_precisions[3];

// Writes the selected models into the current directory, the regional model from the files
// inlabr9.chs, outputr9.mcd and modelr9.dat in src (a path ending in '/'; left out when they are
// missing). Result: false when a model cannot be written.
bool bench_make_cases(const std::string& src, const bench_selection& sel,
                      std::vector<bench_case>* cases);

// Whether the selection covers precision prec.
bool bench_covers(const bench_selection& sel, const char* prec);

// chstool approx's run in this process on one model (the same calls, from reading the input to
// writing the set file inproc.chs): no program start-up in the time. lp_start is
// set_start_nearest or set_start_previous. Result: false when the run failed.
bool bench_run_in_process(const bench_case& bc, const char* prec, int16_t lp_start,
                          bench_run* r);

// A file's bytes (empty when it cannot be read); a text written as a file (false on failure).
std::string bench_read_bytes(const std::string& path);
bool bench_write_text(const std::string& path, const std::string& text);

// The FNV-1a hash of bytes.
unsigned long long bench_hash(const std::string& bytes);

// The median of times (0 for none).
double bench_median(std::vector<double> v);

// Removes a directory of plain files and the directory. Result: false when something is left.
bool bench_remove_dir(const std::string& dir);

#endif
