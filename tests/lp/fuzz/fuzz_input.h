// Shared by the LP fuzz targets: each input is written to a model data file in the working
// directory (the readers take a path), and the criterion columns, signs and directions that the
// targets solve with are chosen here from the input's first count.
#ifndef KELVO_TESTS_LP_FUZZ_INPUT_H
#define KELVO_TESTS_LP_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lp/lp_solve.h"

static inline void fuzz_write(const char* name, const uint8_t* data, size_t size)
{
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

// Columns 1 ... k with k = min(3, nstruct) as the lab's criteria (the regional model's are 1, 2,
// 3), so that small models reach the solver too; 0 when the first count is not a positive number.
static inline int16_t fuzz_criteria(const uint8_t* data, size_t size, int16_t* columns)
{
    char head[64];
    size_t n = size < sizeof head - 1 ? size : sizeof head - 1;
    memcpy(head, data, n);
    head[n] = 0;
    long nstruct = 0;
    if (sscanf(head, "%ld", &nstruct) != 1 || nstruct < 1) return 0;
    int16_t k = nstruct < 3 ? (int16_t)nstruct : 3;
    for (int16_t t = 0; t < k; t++) columns[t] = (int16_t)(t + 1);
    return k;
}

// Traces at full detail into the null device: the printing paths read the store too. Pivots
// are bounded so that a cycling solve ends.
static inline void fuzz_settings()
{
    lp_language = 1;
    lp_verbosity = 3;
    lp_trace_file = fopen("/dev/null", "w");
    if (!lp_trace_file) abort();
    lp_iter_limit = 400;
}

#endif
