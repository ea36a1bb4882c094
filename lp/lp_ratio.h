// The ratio test of the simplex solver: the entering column transformed by FTRAN, and the
// choice of the leaving row with its tolerances, ties and the smallest-index rule.
#ifndef KELVO_LP_LP_RATIO_H
#define KELVO_LP_LP_RATIO_H

#include <stdint.h>

#include "lp/lp_phases.h"

// What the ratio test found.
struct lp_ratio_result {
    int32_t r;       // leaving row (0-based), -1 when no row limits the step
    float pbest;     // the pivot's |alpha| (the column's largest when taken on the second look)
    float amax;      // largest |alpha| of the column
    double xbest;    // the leaving variable's value
    double theta;    // the step
};

// lp.work := the basis inverse times column q.
void lp_column_transform(const lp_solve_run& run, int32_t q);

// Chooses the leaving row for the column in lp.work. A row qualifies with alpha above the pivot
// tolerance; a second look, when none does, takes alphas small in absolute terms but not against
// the column.
lp_ratio_result lp_ratio_test(const lp_solve_run& run);

#endif
