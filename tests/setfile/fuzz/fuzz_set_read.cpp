// Fuzz target: kelvo's set_read on any bytes. A file it loads must be written back by set_write
// and read again to the same counts.
#include "fuzz_input.h"

#include "approx/polytope.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_description();
    polytope.approx_language = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write("fz.chs", data, size);
    char name[set_data_name_size];
    int16_t r = set_read("fz.chs", "nul", name, crit_columns);
    if (r == set_start_body) {
        int32_t facets = polytope.facet_count, tops = polytope.top_count;
        if (set_write("fz_out.chs") != set_write_ok) abort();
        if (set_read("fz_out.chs", "nul", name, crit_columns) != set_start_body) abort();
        if (polytope.facet_count != facets || polytope.top_count != tops) abort();
    }
    approx_free();
    return 0;
}
