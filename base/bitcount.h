// Population counts of bit-set words. The processor's popcnt instruction is used when the
// running x86-64 machine has it (decided once, at the first call); otherwise, and on other
// processors, a portable count. The build itself targets baseline x86-64, so the instruction is
// reached only through this run-time choice.
#ifndef KELVO_BASE_BITCOUNT_H
#define KELVO_BASE_BITCOUNT_H

#include <stdint.h>

// Number of set bits in w[0 .. count-1] (0 when count <= 0).
int bit_count(const uint32_t* w, int count);

// Number of set bits in a[i] & b[i] over i = 0 .. count-1 (0 when count <= 0).
int bit_count_and(const uint32_t* a, const uint32_t* b, int count);

// Number of set bits in a[at[i]] & b[at[i]] over i = 0 .. n-1, the words named by at; the count
// stops once it reaches enough (the result is then >= enough, not necessarily the full count).
int bit_count_and_at(const uint32_t* a, const uint32_t* b, const int* at, int n, int enough);

// Index of the lowest set bit of w (0 = least significant; w not 0).
static inline int bit_lowest(uint32_t w)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(w);
#else
    int b = 0;
    while (!(w & 1u)) {
        w >>= 1;
        b++;
    }
    return b;
#endif
}

// 1 when the counts above use the popcnt instruction, 0 when they use the portable count.
int bit_count_hardware();

// Makes the counts use the portable routine (use_hardware 0) or, where the machine has it, the
// instruction (1); result bit_count_hardware() afterwards. For tests and measurements.
int bit_count_select(int use_hardware);

#endif
