// Pricing of the simplex solver: the multipliers from the basic costs and the reduced cost of
// every non-basic column, and the smallest-index choice used while the solve is stalled.
#ifndef KELVO_LP_LP_PRICING_H
#define KELVO_LP_LP_PRICING_H

#include <stdint.h>

#include "lp/lp_phases.h"

// What pricing found.
struct lp_price_result {
    int32_t q;       // entering column, 0 = none improves
    double dmax;     // its reduced cost
    float basmax;    // largest |reduced cost| of a basic column (rounding noise of the prices)
};

// Puts the multipliers into lp.work (BTRAN of the basic costs) and prices every column that is
// neither frozen nor the one that left last: the largest positive reduced cost enters, the
// lowest-numbered column winning ties.
lp_price_result lp_price(const lp_solve_run& run);

// The smallest-index rule: the first non-basic column below p->q whose reduced cost (from the
// multipliers in lp.work) is positive and, unless any_gain, above thr. Updates p->q and p->dmax
// when one is found.
void lp_price_lowest(const lp_solve_run& run, bool any_gain, float thr, lp_price_result* p);

#endif
