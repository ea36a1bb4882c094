// The simplex solver: a revised simplex method with a product-form inverse (eta file) rebuilt
// by a factorisation that uses triangular basis columns in place and sets spikes aside, and a
// big-M penalty for artificial and sign-flipped basic variables. Its result codes, settings and
// messages are in lp/lp_message.h. Used by the attainable-set run, the goal run and chstool.
#ifndef KELVO_LP_LP_SOLVE_H
#define KELVO_LP_LP_SOLVE_H

#include <stdint.h>
#include <stdio.h>

#include "lp/lp_store.h"
#include "lp/lp_basis.h"       // lp_check_basis
#include "lp/lp_scale.h"       // lp_scaling
#include "lp/lp_transform.h"   // lp_transform, subtract_clean
#include "lp/lp_message.h"     // result codes, settings, messages
#include "lp/lp_factor.h"      // lp_factorize

// Maximises the cost row over the prepared store, starting from the basis the previous call
// left. An optimum or a ray is only reported from a fresh factorisation (the iterations go on
// when it shows negative basic values or an improving column). When the big-M optimum or a ray
// still holds a penalised variable above zero level, the penalty alone is maximised to decide
// feasibility; a ray whose column has entries the pivot tolerance skipped, or that would lift a
// penalised variable, is no evidence of unboundedness (-4). A column whose alphas are all below
// the absolute pivot tolerance is judged against its own largest alpha. Before reporting an
// optimum that still holds artificial or sign-flipped variables at zero level it refactorises
// or exchanges them with a zero step where a column allows; after a long run of zero steps it
// prices by the smallest-index rule until a real step is made. Before reporting -4 it
// refactorises and gives the frozen columns one more round in which a pivot ten times smaller
// against its column, or any zero-step pivot, is accepted. A factorisation that does not fit
// beside the model enlarges the element storage (up to lp_capacity_limit). With lp_scaling on,
// the first solve after lp_prepare scales the store (lp/lp_scale.h) and every solve works on the
// scaled model; x_basic is handed back in the model's units. lp_method (lp/lp_message.h) picks
// the pricing and refactorisation rules: the lab's (0) or Devex on kept reduced costs (1).
// Result: 1 optimal (every basic variable feasible); -1 infeasible; -2 unbounded; -4 all
// possible pivots too small, or no status could be confirmed; -5 not enough memory (a fresh
// factorisation does not fit in the largest storage); -7, -8 factorisation failures; -22 pivot
// limit reached; -25 m, n, c do not match the store or it is not prepared.
int16_t lp_solve(int16_t m, int16_t n, int16_t c);

#endif
