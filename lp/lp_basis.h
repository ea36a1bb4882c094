// The basis of the simplex solver: the refactorisation with its sign flips, the pivot that
// appends one eta vector, the costs the multipliers see, and the check of the basis a solve left.
#ifndef KELVO_LP_LP_BASIS_H
#define KELVO_LP_LP_BASIS_H

#include <stdint.h>
#include <stdlib.h>

#include "lp/lp_store.h"

// Column j's first position and its terminator (1-based j; the basis marks are ignored).
static inline int32_t lp_col_first(int32_t j) { return abs(lp.col_start[j - 1]); }
static inline int32_t lp_col_end(int32_t j) { return abs(lp.col_start[j]) - 1; }

// The cost the multipliers see for the variable basic in a row: its column's cost (0 while the
// penalty alone is maximised), or the big-M penalty for an artificial or sign-flipped variable.
float lp_basic_cost(int16_t header, bool penalty_only);

// Removes the marks of the last factorisation and the basis marks, refactorises, recomputes
// x_basic and flips every basic variable that came out negative; a factorisation that does not
// fit beside the model enlarges the element storage and is made again. Result: 0; -5 when the
// storage cannot grow any more; -7, -8 factorisation failures.
int16_t lp_refactorize(int16_t m, int16_t n, int16_t c);

// True when the eta file holds no pivot since the last factorisation, so that x_basic and the
// multipliers come from the basis itself rather than from a chain of updates.
bool lp_freshly_factored();

// Pivots in the eta file since the last factorisation (-1 when none was made).
int32_t lp_pivots_since_factor();

// Values the iteration log shows for one pivot.
struct lp_pivot_log {
    double dmax;     // entering reduced cost
    float basmax;    // largest basic |reduced cost|
};

// Makes column q basic in row r with step theta, lp.work holding its transformed column: the
// precision check, one eta vector, the header update. Result: 1 when the eta file is full and the
// basis must be refactorised, 0 otherwise.
int lp_pivot(int32_t m, int32_t q, int32_t r, double theta, const lp_pivot_log& log,
             bool penalty_only);

// Checks the basis a solve left: 0 when every row holds a structural or slack column taken
// with its own sign; -1 when some row still holds an artificial or sign-flipped variable at a
// value above lp_zero_level (lp_solve then reports -1, not an optimum). At zero level such a
// variable only marks a redundant row.
int16_t lp_check_basis(int16_t m);

// Copies the basis a solve left (basis_header of m rows) into header[0 .. m-1], flipped columns
// taken with their own sign, for a later lp_basis_restore on the same model. Result: 0; -25
// when m is not the store's row count.
int16_t lp_basis_save(int16_t* header, int16_t m);

// Installs a basis saved from the same model (its matrix and right-hand sides unchanged: only the
// costs may differ), so that the next lp_solve starts from it: by a few pivots on the current eta
// file when it differs from the basis held in no more than a few columns, by a refactorisation
// otherwise; either way its basic values are computed afresh. Result: 0; -25 when m is not the
// store's row count or a column lies outside 1 ... n; or the factorisation's failure (-5, -7,
// -8), after which the basis held before is back in place and factorised.
int16_t lp_basis_restore(const int16_t* header, int16_t m);

// A basic variable that the penalty drives: artificial or sign-flipped.
static inline bool lp_penalised(int32_t i) { return lp.basis_header[i] <= 0; }

#endif
