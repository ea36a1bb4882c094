// Fuzz target: gorix4m's read_set_file on any bytes (binary set files and the plain-text variant).
#include "fuzz_input.h"

#include "setfile/set_viz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write("fz.chs", data, size);
    set_data d = {};
    char base[set_base_size];
    if (read_set_file("fz.chs", &d, base) == set_viz_ok) {
        // Touch every array end so that a short allocation shows.
        volatile float sink = 0;
        const long n = d.crit_count, m = d.facet_count, v = d.point_count;
        if (m > 0) sink = d.facets[(n + 1) * m - 1] + d.estimates[m - 1];
        if (v > 0) sink = d.points[n * v - 1];
        (void)sink;
    }
    set_data_free(&d);
    return 0;
}
