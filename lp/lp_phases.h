// The phases of one solve around the plain simplex steps: what happens when no column enters
// (unfreezing, the rescue round before -4, the check of an optimum from a fresh factorisation,
// the penalty-only phase that decides feasibility, the exchange of penalised variables left at
// zero level), when no row limits the step (the evidence for a ray), when a pivot is too small
// (freezing), and the switch to the smallest-index rule after a long run of zero steps.
#ifndef KELVO_LP_LP_PHASES_H
#define KELVO_LP_LP_PHASES_H

#include <stdint.h>

#include "lp/lp_basis.h"

// The state of one lp_solve call, kept by the driver and read by pricing and the ratio test.
struct lp_solve_run {
    int16_t m, n, c;
    int32_t limit;            // pivots allowed in this solve
    int32_t pivots;           // pivots made in this solve
    int32_t cleaned_at;       // pivots when the zero-level clean-up last ran
    int32_t stalled;          // consecutive pivots with a zero step
    bool lowest_index;        // stalled too long: smallest-index rule until a real step
    int32_t rescue_at;        // pivot_total when small zero-step pivots were last allowed; they
                              // stay allowed until the next pivot
    // Once the penalty alone has found a feasible basis, a penalised variable left at zero level
    // must stay there: a row holding one limits every step that would lift it (ratio 0).
    bool hold_zero_level;
    int32_t penalty_rounds;   // times the penalty alone was maximised in this solve
    // While set, the columns' own costs count as 0 and only the penalty is maximised: the solve
    // then decides whether the LP is feasible at all before it reports a ray or an infeasible
    // optimum.
    bool penalty_only;
};

// Result of a phase operation that lets the iterations go on; any other value is lp_solve's
// final result.
const int16_t lp_go_on = 0;

// Sets up the record for a solve of m rows, n columns, c elements.
void lp_phase_start(lp_solve_run* run, int16_t m, int16_t n, int16_t c);

// No column enters (or none with enough gain). Unfreezes, refactorises, switches to or from the
// penalty-only phase, exchanges penalised variables at zero level, or ends the solve. Result:
// lp_go_on, or 1, -1, -4, -5, -7, -8, -22.
int16_t lp_phase_no_entering(lp_solve_run* run, const lp_pivot_log& log);

// No row limits the step of the entering column; lp.work holds its transformed column and amax
// its largest |alpha|. Result: lp_go_on (after a refactorisation or on entering the penalty
// phase), -2 for a confirmed ray, -4 when the ray is no evidence, -5, -7, -8.
int16_t lp_phase_no_row(lp_solve_run* run, float amax);

// True when the pivot pbest of a column whose largest |alpha| is amax is too small: the column
// is then frozen (and the trace says so). xbest is the leaving variable's value.
bool lp_phase_freeze(const lp_solve_run& run, int32_t q, float pbest, float amax, double xbest);

// True when the eta file should be rebuilt after a pivot although it has room (lp_method 1): the
// pivots' etas since the last factorisation hold more elements than the factorisation itself
// plus m, so that every FTRAN and BTRAN costs more than twice a fresh one.
bool lp_phase_refactor_due(const lp_solve_run& run);

// Counts a pivot with step theta for the zero-step watch. Result: lp_go_on, or -22 when the
// pivot limit is passed.
int16_t lp_phase_count_pivot(lp_solve_run* run, double theta);

#endif
