// The approximation's core natively against the same core as WebAssembly (the benchmark built by
// the web build, run by node), both in process, on the same models in one run.
#ifndef KELVO_BENCH_APPROX_WEB_H
#define KELVO_BENCH_APPROX_WEB_H

#include <string>
#include <vector>

#include "bench/approx/approx_cases.h"

// Starts node (KELVO_NODE, or node on the PATH) on js (approx_bench_node.js) in src_dir with
// --serve and the same selection and LP start, then for every case and precision of the
// selection runs the native core in this process and the WebAssembly core in node alternately:
// one untimed run each, then repeat timed ones. Prints per case the medians, the ratio
// WebAssembly / native, both sides' LP counts, outcomes and set hashes, and whether they agree.
// Result: 0 when every case ran on both sides with the same LPs and set, 1 otherwise.
int web_compare(const std::string& js, const std::string& src_dir, const bench_selection& sel,
                const std::string& lp_start, int repeat, const std::vector<bench_case>& cases);

#endif
