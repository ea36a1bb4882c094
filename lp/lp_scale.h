// Scaling of the LP inside the solver: row and column factors (powers of two, so that scaling
// and unscaling are exact) from geometric-mean passes followed by an equilibration, as
// established LP codes scale. The solver works on the scaled model, so that its tolerances
// compare magnitudes of one order; rhs, costs and the solution outside a solve stay in the
// model's units.
#ifndef KELVO_LP_LP_SCALE_H
#define KELVO_LP_LP_SCALE_H

#include <stdint.h>

#include "lp/lp_store.h"

// Setting, a plain global: 0 (start-up) the solver works on the model as given, 1 it scales it
// at the first lp_solve after lp_prepare.
extern int16_t lp_scaling;

// Scales the prepared store unless lp_scaling is 0 or it is scaled already. Result: 1 when it
// scaled now (the eta file no longer fits the elements: the caller refactorises), 0 when
// nothing changed, -5 when the factors' arrays cannot be obtained (the store stays unscaled).
int16_t lp_scale_store();

// The factor of row i (0-based) and of column j (1-based); 1 while the store is unscaled.
static inline double lp_row_factor(int32_t i) { return lp.row_scale ? lp.row_scale[i] : 1.0; }
static inline double lp_col_factor(int32_t j) { return lp.col_scale ? lp.col_scale[j - 1] : 1.0; }

// Converts x_basic of m rows between the model's units and the solver's (exact).
void lp_scale_x_to_solver(int16_t m);
void lp_scale_x_to_model(int16_t m);

#endif
