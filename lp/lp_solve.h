// The simplex solver: a revised simplex method with a product-form inverse (eta file) rebuilt
// by a factorisation that uses triangular basis columns in place and sets spikes aside, and a
// big-M penalty for artificial and sign-flipped basic variables. Also the solver's messages,
// settings and trace sink. Used by the attainable-set run, the goal run and chstool.
#ifndef KELVO_LP_LP_SOLVE_H
#define KELVO_LP_LP_SOLVE_H

#include <stdint.h>
#include <stdio.h>

#include "lp/lp_store.h"
#include "lp/lp_basis.h"       // lp_check_basis
#include "lp/lp_scale.h"       // lp_scaling
#include "lp/lp_transform.h"   // lp_transform, subtract_clean

// Results of lp_solve and lp_factorize, and the codes whose texts the solver prints; the
// store's own codes (-1, -5, -9, -23 ...) are in lp/lp_store.h.
enum : int16_t {
    lp_optimal = 1,          // lp_solve: optimal basic solution in basis_header / x_basic
    lp_unbounded = -2,       // lp_solve: an improving ray from a feasible basis
    lp_precision = -3,       // printed only: precision check failed, forces refactorisation
    lp_small_pivots = -4,    // lp_solve: every possible pivot is too small
    lp_small_pivot = -6,     // printed with -11 when a column is frozen
    lp_pivot_not_found = -7, // lp_factorize: a singleton row's column has no usable pivot
    lp_damage = -8,          // lp_factorize: a singleton row has no active column left
    lp_no_room = -10,        // printed only: no room for an eta vector, forces refactorisation
    lp_pivot_limit = -22     // lp_solve: lp_iter_limit pivots in one solve (a cycling solve)
};

// Message numbers that are only texts (labels and suffixes of the trace).
enum : int16_t {
    lp_msg_frozen = -11, lp_msg_unfrozen = -12, lp_msg_discrepancy = -13, lp_msg_zero = -14,
    lp_msg_row = -15, lp_msg_rejected = -16, lp_msg_pivot = -17, lp_msg_max = -18,
    lp_msg_in_row = -19, lp_msg_factor_head = -20, lp_msg_iter_head = -21
};

const int16_t lp_message_count = 29;   // codes -1 ... -29 have texts

// Settings, plain globals that callers change at will.
extern int16_t lp_language;    // 0 Russian (start-up), 1 English
extern int16_t lp_verbosity;   // 0 silent, 1 (start-up) failures, 2 iteration log, 3 details
extern FILE* lp_trace_file;    // where traces go; null (start-up) means standard output
extern int16_t lp_confirm_pivots; // an optimum reached within this many pivots of a fresh
                                  // factorisation, every basic value feasible, is reported
                                  // without another one; 0 (start-up): always refactorise first
extern int32_t lp_iter_limit;  // pivots allowed in one lp_solve; 0 (start-up) means
                               // 1000 + 50 * (m + n)

// The stream traces go to: lp_trace_file, or standard output when that is null.
FILE* lp_trace_sink();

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
// scaled model; x_basic is handed back in the model's units.
// Result: 1 optimal (every basic variable feasible); -1 infeasible; -2 unbounded; -4 all
// possible pivots too small, or no status could be confirmed; -5 not enough memory (a fresh
// factorisation does not fit in the largest storage); -7, -8 factorisation failures; -22 pivot
// limit reached; -25 m, n, c do not match the store or it is not prepared.
int16_t lp_solve(int16_t m, int16_t n, int16_t c);

// Rebuilds the eta file from basis_header (internal to the solver; declared for its tests).
// Result: 0; -5 no room for the basis columns' lists; -7 or -8 damage.
int16_t lp_factorize(int16_t m, int16_t n, int16_t c);

// Text of message code -1 ... -29 in lp_language, code page 866; "" for other codes.
const char* lp_message(int16_t code);

#endif
