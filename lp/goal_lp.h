// The goal LP: the regional model with one goal row per criterion and two added columns u1, u2,
// built in place in the LP store, whose optimum meets a goal point as closely as the model
// allows. Used by the goal run and chstool goal.
#ifndef KELVO_LP_GOAL_LP_H
#define KELVO_LP_GOAL_LP_H

#include <stdint.h>

#include "lp/lp_store.h"

// Set by goal_read_model, read again by goal_build_lp.
extern int16_t goal_held;    // z: criteria held at their goal (|sign| < 0.1); always 0 here
extern int16_t goal_added;   // p: added columns (2: u1 and u2)

// Reads the model data file into a store with room for the goal rows and u1, u2, builds them
// with placeholder values and prepares the store; outputs m' = m + k, n' = nstruct + 2 + q + k,
// c' = nz + 2 + 2q + 5k and nstruct. No store may be held at the call. Result: the result of
// lp_prepare (0, -1, -9); -5 (capacity); -23 ... -26, -29 as lp_read_model; -27 a criterion
// column outside 1 ... nstruct or shared; -28 a sign of magnitude below 0.1. On a result other
// than 0 or -1 no store is held.
int16_t goal_read_model(const char* name, int16_t* m, int16_t* n, int16_t* c, int16_t* nstruct,
                        int16_t k, const int16_t* crit_columns, const float* s);

// Puts the goal g, the signs s and the tolerance tol into the goal rows and criterion columns
// built by the goal_read_model call made with the same k, crit_columns and s; m is m'.
void goal_build_lp(int16_t k, const int16_t* crit_columns, const float* g, const float* s,
                   double tol, int16_t m, int16_t nstruct);

#endif
