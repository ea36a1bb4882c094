// The simplex solver's driver: pricing, the entering decision, the ratio test and the pivot, with
// the phases that decide what to do when no column enters or no row limits the step. Called by
// the attainable-set run, the goal run and chstool after lp_prepare.
#include "lp/lp_solve.h"

#include <math.h>

#include "base/scaled.h"
#include "lp/lp_basis.h"
#include "lp/lp_phases.h"
#include "lp/lp_pricing.h"
#include "lp/lp_ratio.h"
#include "lp/lp_scale.h"
#include "lp/lp_tolerance.h"

// The iterations on the store in the solver's units (scaled or not).
static int16_t solve_in_place(int16_t m, int16_t n, int16_t c, bool refactor)
{
    lp_solve_run run;
    lp_phase_start(&run, m, n, c);

    if (refactor || lp.factor_count == 0) {
        int16_t result = lp_refactorize(m, n, c);
        if (result != 0) return result;
    }
    for (;;) {
        lp_price_result p = lp_price(run);
        lp.entering = (int16_t)p.q;
        lp_pivot_log log = {p.dmax, p.basmax};
        // Maximising the penalty alone, every improving column is taken, as while sign-flipped
        // variables remain.
        const bool any_gain = lp.infeasible_mode || run.penalty_only;

        // Entering decision.
        float thr = scaled_by(p.basmax, noise_factor);
        bool accepted = p.q != 0 && (any_gain || (float)p.dmax > thr);
        if (run.lowest_index && accepted) {
            lp_price_lowest(run, any_gain, thr, &p);
            lp.entering = (int16_t)p.q;
            log.dmax = p.dmax;
        }
        if (!accepted) {
            int16_t result = lp_phase_no_entering(&run, log);
            if (result != lp_go_on) return result;
            continue;
        }
        int32_t q = p.q;

        lp_column_transform(run, q);
        lp_ratio_result t = lp_ratio_test(run);
        if (t.r < 0) {
            int16_t result = lp_phase_no_row(&run, t.amax);
            if (result != lp_go_on) return result;
            continue;
        }
        if (lp_phase_freeze(run, q, t.pbest, t.amax, t.xbest)) continue;

        int16_t result = lp_phase_count_pivot(&run, t.theta);
        if (result != lp_go_on) return result;
        double alpha_r = lp.work[t.r];
        bool full = lp_pivot(m, q, t.r, t.theta, log, run.penalty_only);
        if (!full) lp_price_update(run, q, t.r, alpha_r);
        if (full || lp_phase_refactor_due(run)) {
            result = lp_refactorize(m, n, c);
            if (result != 0) return result;
        }
    }
}

int16_t lp_solve(int16_t m, int16_t n, int16_t c)
{
    if (!lp.elem_value || m != lp.row_count || n != lp.col_count || c != lp.elem_used ||
        lp.col_start[0] == 0)
        return lp_bad_counts;
    int16_t scaled = lp_scale_store();
    if (scaled < 0) return scaled;
    lp_scale_x_to_solver(m);
    int16_t result = solve_in_place(m, n, c, scaled == 1);
    lp_scale_x_to_model(m);
    return result;
}
