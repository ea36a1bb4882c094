// Relative thresholds formed on the bit patterns of single-precision values, as the solver, the
// polytope code and the visualizer all do: "a scaled by t" adds t's exponent and mantissa bits to
// a's, which for a >= 0 is close to a * t and costs one integer addition.
#ifndef KELVO_BASE_SCALED_H
#define KELVO_BASE_SCALED_H

#include <stdint.h>
#include <string.h>

// The IEEE bit pattern of a float as a signed 32-bit integer.
static inline int32_t float_bits(float a)
{
    int32_t b;
    memcpy(&b, &a, sizeof b);
    return b;
}

// The float whose bit pattern is b.
static inline float bits_float(int32_t b)
{
    float a;
    memcpy(&a, &b, sizeof a);
    return a;
}

// a scaled by t: the float with bit pattern bits(a) + bits(t) - bits(1.0f); 0 stays 0.
static inline float scaled_by(float a, float t)
{
    if (a == 0.0f) return 0.0f;
    uint32_t b = (uint32_t)float_bits(a) + (uint32_t)float_bits(t) - (uint32_t)float_bits(1.0f);
    return bits_float((int32_t)b);
}

// a <= b for non-negative floats, compared through their bit patterns as signed integers.
static inline int bits_le(float a, float b)
{
    return float_bits(a) <= float_bits(b);
}

#endif
