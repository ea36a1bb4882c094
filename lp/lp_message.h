// The solver's result codes, settings, trace sink and message texts (Russian and English,
// indexed by the negated result code). Used by every lp_ module and by the callers that report
// failures; below the solver, so that the store and the solver's parts need not include it.
#ifndef KELVO_LP_LP_MESSAGE_H
#define KELVO_LP_LP_MESSAGE_H

#include <stdint.h>
#include <stdio.h>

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
extern int16_t lp_method;      // 0 (start-up): Dantzig pricing on multipliers recomputed at every
                               // pivot, the eta file refactorised when full (the lab's LPs keep
                               // this pivot sequence); 1: Devex pricing on reduced costs kept up
                               // to date, refactorisation as soon as the pivots' etas outgrow
                               // the factorisation

// The stream traces go to: lp_trace_file, or standard output when that is null.
FILE* lp_trace_sink();

// Text of message code -1 ... -29 in lp_language, code page 866; "" for other codes.
const char* lp_message(int16_t code);

#endif
