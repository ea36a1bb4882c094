// Pricing of the simplex solver: the multipliers from the basic costs and the reduced cost of
// every non-basic column, and the smallest-index choice used while the solve is stalled. With
// lp_method 1 the reduced costs and multipliers are kept up to date from pivot to pivot (one
// BTRAN of the pivot row instead of the basic costs, one pass over the non-basic columns), and
// the entering column is chosen by Devex weights, which approximate each column's steepest edge
// and cut the pivots of large LPs by half or more.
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

// Starts the pricing of one solve: the reduced costs kept from an earlier solve no longer hold
// (the costs may have changed) and the Devex weights start again from 1.
void lp_price_begin(const lp_solve_run& run);

// lp_method 0: puts the multipliers into lp.work (BTRAN of the basic costs) and prices every
// column that is neither frozen nor the one that left last: the largest positive reduced cost
// enters, the lowest-numbered column winning ties.
// lp_method 1: takes the reduced costs kept up to date (computing them afresh, as above, after a
// factorisation, when the costs changed, or to confirm that no column improves) and picks, among
// the columns whose reduced cost passes the entering test (above the basic columns' noise scaled
// by 10, or positive while any gain counts), the one with the largest d^2 / weight; lp.work
// then holds the multipliers too.
lp_price_result lp_price(const lp_solve_run& run);

// lp_method 1, after lp_pivot made column q basic in row r with an eta vector (it returned 0):
// updates the multipliers, the reduced costs and the Devex weights from row r of the new basis
// inverse. Uses lp.work. With lp_method 0, or when the prices were not those of the basis before
// the pivot, it only marks them for a fresh computation.
void lp_price_update(const lp_solve_run& run, int32_t q, int32_t r, double alpha_r);

// Reduced cost of column j from the multipliers y (the costs as pricing counts them in run).
double lp_price_column(const lp_solve_run& run, int32_t j, const double* y);

// The smallest-index rule: the first non-basic column below p->q whose reduced cost (from the
// multipliers in lp.work) is positive and, unless any_gain, above thr. Updates p->q and p->dmax
// when one is found.
void lp_price_lowest(const lp_solve_run& run, bool any_gain, float thr, lp_price_result* p);

#endif
