// Pricing of the simplex solver.
#include "lp/lp_pricing.h"

#include <math.h>

#include "lp/lp_scale.h"
#include "lp/lp_transform.h"

lp_price_result lp_price(const lp_solve_run& run)
{
    const int32_t m = run.m, n = run.n;
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    const double cost_weight = run.penalty_only ? 0.0 : 1.0;
    double* w = lp.work;

    // Multipliers.
    for (int32_t i = 0; i < m; i++) w[i] = lp_basic_cost(lp.basis_header[i], run.penalty_only);
    lp_transform(0);

    // The lowest-numbered column wins ties.
    lp_price_result p = {0, 0.0, 0.0f};
    for (int32_t j = 1; j <= n; j++) {
        if (j == lp.last_leaving || lp.frozen[j - 1]) continue;
        int32_t first = lp_col_first(j), end = lp_col_end(j);
        double d = 0.0;
        // A zero multiplier leaves d as it is, so no test for it.
        for (int32_t k = first; k < end; k++) lp_clean_sub(&d, value[k] * w[abs(row[k]) - 1]);
        lp_clean_sub(&d, -value[end] * lp_col_factor(j) * cost_weight);
        if (lp.col_start[j - 1] < 0) {
            float a = fabsf((float)d);
            if (a > p.basmax) p.basmax = a;
        } else if (d > p.dmax) {
            p.dmax = d;
            p.q = j;
        }
    }
    return p;
}

void lp_price_lowest(const lp_solve_run& run, bool any_gain, float thr, lp_price_result* p)
{
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    const double cost_weight = run.penalty_only ? 0.0 : 1.0;
    const double* w = lp.work;
    // The first column that would be accepted, instead of the best one: with the matching
    // choice of the leaving row this cannot cycle.
    for (int32_t j = 1; j < p->q; j++) {
        if (j == lp.last_leaving || lp.frozen[j - 1] || lp.col_start[j - 1] < 0) continue;
        int32_t first = lp_col_first(j), end = lp_col_end(j);
        double d = 0.0;
        for (int32_t k = first; k < end; k++) {
            int32_t i = abs(row[k]);
            if (w[i - 1] != 0.0) lp_clean_sub(&d, value[k] * w[i - 1]);
        }
        subtract_clean(&d, -value[end] * lp_col_factor(j) * cost_weight);
        if (d > 0.0 && (any_gain || (float)d > thr)) {
            p->q = j;
            p->dmax = d;
            return;
        }
    }
}
