// Fuzz target: gorix4m's read_criteria_file on any bytes.
#include "fuzz_input.h"

#include "setfile/set_viz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write("fz.mcd", data, size);
    crit_description d = {};
    read_criteria_file("fz.mcd", &d);
    crit_description_free(&d);
    return 0;
}
