// The solves with the product-form inverse: FTRAN and BTRAN over the eta file, and the
// subtraction with cancellation cleanup that every update of the solver uses.
#ifndef KELVO_LP_LP_TRANSFORM_H
#define KELVO_LP_LP_TRANSFORM_H

#include <math.h>
#include <stdint.h>

#include "base/scaled.h"
#include "lp/lp_tolerance.h"

// Applies the eta file to lp.work: forward 1 slots in order (FTRAN), 0 in reverse (BTRAN).
void lp_transform(int16_t forward);

// *x := *x - y, set to exactly 0 when the result is below |x| scaled by 1e-11 (cancellation).
void subtract_clean(double* x, double y);

// bits(1e-11f) - bits(1.0f): adding it to a float's bits scales the float by 1e-11.
static const int32_t lp_cancel_shift = float_bits(tol_cancel) - float_bits(1.0f);

// Almost every subtraction keeps its result, so a test in double precision comes first: the
// bit-pattern threshold never exceeds the product of the single-precision |x| and 1e-11 (adding
// mantissa bits underestimates their product), so a result above |x| * 2e-11 that is also well
// inside the normal single-precision range is kept exactly as the bit test would keep it. NaN
// and infinite values fail the quick test and take the bit test.
static const double lp_cancel_quick = 2e-11;       // safely above (1e-11f scaled) / |x|
static const double lp_cancel_quick_floor = 1e-30; // results below go through the bit test

// subtract_clean for the inner loops. The threshold "|x| scaled by 1e-11" is compared on the bit
// patterns, which for non-negative floats orders them as their values do; a threshold whose
// bits come out negative (|x| below about 1e-27) is met by no |x - y|, as with floats.
static inline void lp_clean_sub(double* x, double y)
{
    double xo = *x;
    double v = xo - y;
    if (fabs(v) > fabs(xo) * lp_cancel_quick + lp_cancel_quick_floor) {
        *x = v;
        return;
    }
    int32_t a = float_bits(fabsf((float)xo));
    int32_t r = float_bits(fabsf((float)v));
    int32_t limit = a == 0 ? 0 : a + lp_cancel_shift;
    *x = r <= limit ? 0.0 : v;
}

#endif
