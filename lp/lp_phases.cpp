// The phases of one solve around the plain simplex steps.
#include "lp/lp_phases.h"

#include <math.h>

#include "base/scaled.h"
#include "lp/lp_factor.h"
#include "lp/lp_message.h"
#include "lp/lp_pricing.h"
#include "lp/lp_tolerance.h"
#include "lp/lp_transform.h"

// Consecutive zero steps (plus 2m) after which pricing takes the smallest-index rule.
static const int32_t stall_limit = 50;

// The rescue round's pivot against its column on a scaled model. There every coefficient is of
// order one, so that a large alpha comes from the basis, not from the model's units: a pivot of
// a millionth of it still gives a sound step (the column-sum check and the optimum's fresh
// factorisation watch it) where a hundred-thousandth would leave a teacher's model mixing 1e-6
// and 1e6 with -4.
static const float tol_rescue_pivot_scaled = 1e-6f;

// Times the penalty alone may be maximised in one solve before the status counts as unknown.
static const int32_t penalty_round_limit = 4;

void lp_phase_start(lp_solve_run* run, int16_t m, int16_t n, int16_t c)
{
    run->m = m;
    run->n = n;
    run->c = c;
    run->limit = lp_iter_limit > 0 ? lp_iter_limit : 1000 + 50 * ((int32_t)m + n);
    run->pivots = 0;
    run->cleaned_at = -1;
    run->stalled = 0;
    run->lowest_index = false;
    run->rescue_at = -1;
    run->hold_zero_level = false;
    run->penalty_rounds = 0;
    run->penalty_only = false;
    lp_price_begin(*run);
}

// A degenerate optimum may keep an artificial or sign-flipped variable at zero level although
// the LP is feasible. Picks a row holding one (lowest row first) and the non-basic column with
// the largest |alpha| in that row (above the pivot tolerance), to pivot in with a zero step.
// Result: 1 with *q, *r set and lp.work holding the transformed column; 0 when there is none.
static int zero_level_exchange(int32_t m, int32_t n, int32_t* q_out, int32_t* r_out)
{
    double* w = lp.work;
    for (int32_t r = 0; r < m; r++) {
        if (lp.basis_header[r] > 0 || fabs(lp.x_basic[r]) > lp_zero_level) continue;
        for (int32_t i = 0; i < m; i++) w[i] = 0.0;
        w[r] = 1.0;
        lp_transform(0);   // row r of the basis inverse
        int32_t best = 0;
        float best_a = tol_pivot;
        for (int32_t j = 1; j <= n; j++) {
            if (lp.col_start[j - 1] < 0 || lp.frozen[j - 1]) continue;
            double a = 0.0;
            for (int32_t k = lp_col_first(j), end = lp_col_end(j); k < end; k++)
                a += lp.elem_value[k] * w[abs(lp.elem_row[k]) - 1];
            if (fabsf((float)a) > best_a) {
                best_a = fabsf((float)a);
                best = j;
            }
        }
        if (best == 0) continue;
        for (int32_t i = 0; i < m; i++) w[i] = 0.0;
        for (int32_t k = lp_col_first(best), end = lp_col_end(best); k < end; k++)
            w[abs(lp.elem_row[k]) - 1] = lp.elem_value[k];
        lp_transform(1);
        if (fabsf((float)w[r]) <= tol_pivot) continue;
        *q_out = best;
        *r_out = r;
        return 1;
    }
    return 0;
}

// Only frozen columns improve: unfreezes them all, after one rescue round from a fresh
// factorisation when unfreezing alone has not helped. Result: lp_go_on, -4 when the rescue
// round made no pivot either, or a factorisation failure.
static int16_t unfreeze(lp_solve_run* run)
{
    if (lp.unfreeze_pivot == lp.pivot_total) {
        // Unfreezing has not helped. The frozen columns' pivots may be genuine although small
        // against the column (a degenerate row with a small coefficient then blocks the only
        // improving column for good), so one more round from a fresh factorisation accepts a
        // pivot ten times smaller against the column, or any pivot above the absolute tolerance
        // whose step is zero (no basic value moves). Without a pivot in that round the result
        // is -4.
        if (run->rescue_at == lp.pivot_total) return lp_small_pivots;
        int16_t result = lp_refactorize(run->m, run->n, run->c);
        if (result != 0) return result;
        run->rescue_at = lp.pivot_total;
    }
    for (int32_t j = 0; j < run->n; j++) lp.frozen[j] = 0;
    lp.unfreeze_iter = lp.iter_count;
    lp.unfreeze_pivot = lp.pivot_total;
    lp.nothing_frozen = 1;
    if (lp_verbosity > 1) fprintf(lp_trace_sink(), "%s\n", lp_message(lp_msg_unfrozen));
    return lp_go_on;
}

// True when the values updated since the last factorisation can stand for the fresh ones: at
// most lp_confirm_pivots pivots (each passed the column-sum check), every basic value
// feasible, no penalised variable in the basis and none flipped.
static bool few_sound_pivots(int32_t m)
{
    int32_t since = lp_pivots_since_factor();
    if (lp_confirm_pivots <= 0 || since < 0 || since > lp_confirm_pivots || lp.infeasible_mode)
        return false;
    for (int32_t i = 0; i < m; i++)
        if (lp_penalised(i) || (float)lp.x_basic[i] < -tol_ratio) return false;
    return true;
}

int16_t lp_phase_no_entering(lp_solve_run* run, const lp_pivot_log& log)
{
    const int16_t m = run->m, n = run->n, c = run->c;
    if (!lp.nothing_frozen) return unfreeze(run);
    // An optimum is only reported from a fresh factorisation: the updated values may have
    // drifted (a long step can drive basic values negative in rows whose alpha the ratio test
    // skipped), and the refactorisation flips any that did, so the iterations go on from the
    // true basic solution.
    if (!lp_freshly_factored() && !few_sound_pivots(m)) return lp_refactorize(m, n, c);
    // Pricing passed over the column that left last. A refactorisation since may have flipped a
    // basic variable or changed the costs, so that this column improves after all (it is then
    // the one column that can lift the flipped variable, and "infeasible" would be false).
    // lp.work holds the multipliers of the pricing just made on this basis.
    if (lp.last_leaving != 0) {
        int32_t j = abs(lp.last_leaving);
        if (lp.col_start[j - 1] > 0 && !lp.frozen[j - 1] && lp_price_column(*run, j, lp.work) > 0.0) {
            lp.last_leaving = 0;
            return lp_go_on;
        }
    }
    bool feasible = lp_check_basis(m) == lp_ok;
    if (run->penalty_only) {
        // The penalty cannot be driven lower: the LP has no feasible solution.
        if (!feasible) return lp_infeasible;
        run->penalty_only = false;
        run->hold_zero_level = true;
        return lp_go_on;
    }
    if (!feasible) {
        // The big-M penalty is finite: before calling the LP infeasible, maximise the penalty
        // alone from here.
        if (++run->penalty_rounds > penalty_round_limit) return lp_small_pivots;
        run->penalty_only = true;
        return lp_go_on;
    }
    if (run->cleaned_at == run->pivots) return lp_optimal;
    bool left = false;
    for (int32_t i = 0; i < m; i++) left = left || lp_penalised(i);
    if (!left) return lp_optimal;
    // Penalised variables left at zero level: a fresh factorisation gives the flipped ones back
    // their own sign, a zero step exchanges the rest where a column allows.
    run->cleaned_at = run->pivots;
    bool flipped = false;
    for (int32_t i = 0; i < m; i++) flipped = flipped || lp.basis_header[i] < 0;
    if (flipped) {
        int16_t result = lp_refactorize(m, n, c);
        if (result != 0) return result;
        // the sign flips are undone; the basis is as fresh as before
        run->cleaned_at = run->pivots;
        return lp_go_on;
    }
    int32_t q, r;
    if (!zero_level_exchange(m, n, &q, &r)) return lp_optimal;
    if (++run->pivots > run->limit) return lp_pivot_limit;
    lp.entering = (int16_t)q;
    if (lp_pivot(m, q, r, lp.x_basic[r] / lp.work[r], log, run->penalty_only))
        return lp_refactorize(m, n, c);
    return lp_go_on;
}

// The largest |alpha| below which an entry of a transformed column is taken for rounding noise
// of the column's own scale: anything above it is evidence that the row limits the step.
static float noise_level(float amax)
{
    float t = scaled_by(amax, tol_cancel);
    return t > tol_zero_element ? t : tol_zero_element;
}

int16_t lp_phase_no_row(lp_solve_run* run, float amax)
{
    const int16_t m = run->m;
    // A ray is only reported from a fresh factorisation, from a feasible basis, and when no
    // entry of the column that the tolerances skipped could limit it after all.
    if (!lp_freshly_factored()) return lp_refactorize(m, run->n, run->c);
    if (run->penalty_only) return lp_small_pivots;   // the penalty is bounded: noise
    if (lp_check_basis(m) != lp_ok) {
        if (++run->penalty_rounds > penalty_round_limit) return lp_small_pivots;
        run->penalty_only = true;
        return lp_go_on;
    }
    const double* w = lp.work;
    float noise = noise_level(amax);
    for (int32_t i = 0; i < m; i++) {
        // a penalised variable at zero level that the step would lift is no ray of the LP; nor
        // is a row whose small positive alpha was skipped
        bool lifts = lp_penalised(i) && (float)-w[i] > noise;
        if ((float)w[i] > noise || lifts) return lp_small_pivots;
    }
    return lp_unbounded;
}

bool lp_phase_freeze(const lp_solve_run& run, int32_t q, float pbest, float amax, double xbest)
{
    bool small = pbest <= scaled_by(amax, tol_rel_pivot);
    if (small && run.rescue_at == lp.pivot_total) {
        float rescue = lp.row_scale ? tol_rescue_pivot_scaled : tol_rescue_pivot;
        small = (float)xbest > tol_ratio && pbest <= scaled_by(amax, rescue);
    }
    if (!small) return false;
    lp.frozen[q - 1] = 1;
    lp.nothing_frozen = 0;
    FILE* out = lp_trace_sink();
    if (lp_verbosity > 1)
        fprintf(out, "%s, %d%s\n", lp_message(lp_small_pivot), (int)q, lp_message(lp_msg_frozen));
    if (lp_verbosity > 2)
        fprintf(out, "%s %g, %s %g\n", lp_message(lp_msg_pivot), pbest, lp_message(lp_msg_max),
                amax);
    return true;
}

// A solve started near its optimum is not refactorised for the size of its etas alone: its
// few pivots cost less than a factorisation.
static const int32_t refactor_pivots = 6;

bool lp_phase_refactor_due(const lp_solve_run& run)
{
    if (lp_method != 1 || run.pivots < refactor_pivots) return false;
    int32_t grown = lp.eta_start[lp.eta_count] - lp_last_factor.end;
    return grown > lp_last_factor.elements + run.m;
}

int16_t lp_phase_count_pivot(lp_solve_run* run, double theta)
{
    if (++run->pivots > run->limit) {
        if (lp_verbosity > 0) fprintf(lp_trace_sink(), "%s\n", lp_message(lp_pivot_limit));
        return lp_pivot_limit;
    }
    if ((float)fabs(theta) <= tol_ratio) {
        if (++run->stalled > stall_limit + 2 * (int32_t)run->m) run->lowest_index = true;
    } else {
        run->stalled = 0;
        run->lowest_index = false;
    }
    return lp_go_on;
}
