// FTRAN and BTRAN over the eta file of the product-form inverse.
#include "lp/lp_transform.h"

#include "lp/lp_store.h"

void subtract_clean(double* x, double y)
{
    lp_clean_sub(x, y);
}

// acc := acc - a * wi as lp_clean_sub does it, except that a zero wi leaves acc as it is (a zero
// multiplier contributes nothing). No branch on wi is needed: acc - 0 is acc itself whenever the
// quick test keeps the result, so only the rare bit test has to know.
static inline void clean_sub_nonzero(double* acc, double a, double wi)
{
    double xo = *acc;
    double v = xo - a * wi;
    if (fabs(v) > fabs(xo) * lp_cancel_quick + lp_cancel_quick_floor) {
        *acc = v;
        return;
    }
    if (wi != 0.0) lp_clean_sub(acc, a * wi);
}

// Each eta vector is a run of consecutive positions: its pivot first, the run's last element
// with its row number negated. The forward pass spreads each pivot row's value over the others;
// a zero value changes nothing and is skipped.
static void ftran()
{
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    const int16_t* start = lp.eta_start;
    double* w = lp.work;
    for (int32_t s = 0, count = lp.eta_count; s < count; s++) {
        int32_t k = start[s];
        if (k == 0) continue;
        int32_t r = row[k];
        bool single = r < 0;
        if (single) r = -r;
        double v = w[r - 1] / value[k];
        w[r - 1] = v;
        if (single || v == 0.0) continue;
        for (int32_t q = k + 1;; q++) {
            int32_t i = row[q];
            bool last = i < 0;
            if (last) i = -i;
            lp_clean_sub(&w[i - 1], value[q] * v);
            if (last) break;
        }
    }
}

// The backward pass: each eta vector gathers its pivot row's new value from the others.
static void btran()
{
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    const int16_t* start = lp.eta_start;
    double* w = lp.work;
    for (int32_t s = lp.eta_count - 1; s >= 0; s--) {
        int32_t k = start[s];
        if (k == 0) continue;
        int32_t r = row[k];
        bool single = r < 0;
        if (single) r = -r;
        double acc = w[r - 1];
        if (!single) {
            for (int32_t q = k + 1;; q++) {
                int32_t i = row[q];
                bool last = i < 0;
                if (last) i = -i;
                clean_sub_nonzero(&acc, value[q], w[i - 1]);
                if (last) break;
            }
        }
        w[r - 1] = acc / value[k];
    }
}

void lp_transform(int16_t forward)
{
    if (forward)
        ftran();
    else
        btran();
}
