// Fuzz target: kelvo's set_ranges on any bytes.
#include "fuzz_input.h"

#include "setfile/set_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write("fz.chs", data, size);
    float lo[5], hi[5];
    set_ranges("fz.chs", lo, hi, 5);
    return 0;
}
