// The simplex solver: pricing, the column transformation, the ratio test with freezing, the
// precision check, the pivot that appends one eta vector, and the refactorisation with its
// sign flips. Called by the attainable-set run, the goal run and chstool after lp_prepare.
#include "lp/lp_solve.h"

#include <math.h>

#include <cmath>
#include <stdlib.h>
#include <string.h>

#include "base/scaled.h"

// Tolerances, all compared in single precision.
static const float tol_zero_element = 1e-13f;  // smaller entries are dropped from eta vectors
static const float tol_cancel = 1e-11f;        // subtract_clean's relative cancellation
static const float tol_pivot = 1e-5f;          // smallest alpha accepted in the ratio test
static const float tol_ratio = 1e-7f;          // ratio tie; negativity of basic values
static const float tol_rel_pivot = 1e-4f;      // pivot against max |alpha|
static const float tol_rescue_pivot = 1e-5f;   // the same in the rescue round before -4
static const float tol_precision = 1e-9f;      // column-sum check of a transformed column
static const float noise_factor = 10.0f;       // entering cost against basic reduced costs
static const float big_m_factor = 1024.0f;     // cost of artificial and flipped variables

// bits(1e-11f) - bits(1.0f): adding it to a float's bits scales the float by 1e-11.
static const int32_t cancel_shift = float_bits(tol_cancel) - float_bits(1.0f);

// subtract_clean for the inner loops. The threshold "|x| scaled by 1e-11" is compared on the bit
// patterns, which for non-negative floats orders them as their values do; a threshold whose
// bits come out negative (|x| below about 1e-27) is met by no |x - y|, as with floats.
//
// Almost every call keeps its result, so a test in double precision comes first: the bit-pattern
// threshold never exceeds the product of the single-precision |x| and 1e-11 (adding mantissa bits
// underestimates their product), so a result above |x| * 2e-11 that is also well inside the normal
// single-precision range is kept exactly as the bit test would keep it. NaN and infinite values
// fail the quick test and take the bit test.
static const double cancel_quick = 2e-11;      // safely above (1e-11f scaled) / |x|
static const double cancel_quick_floor = 1e-30; // results below go through the bit test

static inline void clean_sub(double* x, double y)
{
    double xo = *x;
    double v = xo - y;
    if (fabs(v) > fabs(xo) * cancel_quick + cancel_quick_floor) {
        *x = v;
        return;
    }
    int32_t a = float_bits(fabsf((float)xo));
    int32_t r = float_bits(fabsf((float)v));
    int32_t limit = a == 0 ? 0 : a + cancel_shift;
    *x = r <= limit ? 0.0 : v;
}

void subtract_clean(double* x, double y)
{
    clean_sub(x, y);
}

// acc := acc - a * wi as clean_sub does it, except that a zero wi leaves acc as it is (a zero
// multiplier contributes nothing). No branch on wi is needed: acc - 0 is acc itself whenever the
// quick test keeps the result, so only the rare bit test has to know.
static inline void clean_sub_nonzero(double* acc, double a, double wi)
{
    double xo = *acc;
    double v = xo - a * wi;
    if (fabs(v) > fabs(xo) * cancel_quick + cancel_quick_floor) {
        *acc = v;
        return;
    }
    if (wi != 0.0) clean_sub(acc, a * wi);
}

// Each eta vector is a run of consecutive positions: its pivot first, the run's last element
// with its row number negated. The forward pass spreads each pivot row's value over the others;
// a zero value changes nothing and is skipped.
static void ftran()
{
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    const int16_t* start = lp.eta_start;
    double* w = lp.work;
    for (int32_t s = 0, count = lp.eta_count; s < count; s++) {
        int32_t k = start[s];
        if (k == 0) continue;
        int32_t r = row[k];
        bool single = r < 0;
        if (single) r = -r;
        double v = w[r - 1] / value[k];
        w[r - 1] = v;
        if (single || v == 0.0) continue;
        for (int32_t q = k + 1;; q++) {
            int32_t i = row[q];
            bool last = i < 0;
            if (last) i = -i;
            clean_sub(&w[i - 1], value[q] * v);
            if (last) break;
        }
    }
}

// The backward pass: each eta vector gathers its pivot row's new value from the others.
static void btran()
{
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    const int16_t* start = lp.eta_start;
    double* w = lp.work;
    for (int32_t s = lp.eta_count - 1; s >= 0; s--) {
        int32_t k = start[s];
        if (k == 0) continue;
        int32_t r = row[k];
        bool single = r < 0;
        if (single) r = -r;
        double acc = w[r - 1];
        if (!single) {
            for (int32_t q = k + 1;; q++) {
                int32_t i = row[q];
                bool last = i < 0;
                if (last) i = -i;
                clean_sub_nonzero(&acc, value[q], w[i - 1]);
                if (last) break;
            }
        }
        w[r - 1] = acc / value[k];
    }
}

void lp_transform(int16_t forward)
{
    if (forward)
        ftran();
    else
        btran();
}

int16_t lp_check_basis(int16_t m)
{
    if (!lp.basis_header || m > lp.row_count) return lp_infeasible;
    for (int16_t i = 0; i < m; i++)
        if (lp.basis_header[i] <= 0 && fabs(lp.x_basic[i]) > lp_zero_level) return lp_infeasible;
    return lp_ok;
}

// While set, the columns' own costs count as 0 and only the penalty is maximised: the solve then
// decides whether the LP is feasible at all before it reports a ray or an infeasible optimum.
static bool penalty_only = false;

// eta_count right after the last factorisation: the eta file holds no pivot since then when
// eta_count still has this value.
static int16_t eta_count_factored = -1;

static inline int32_t col_first(int32_t j) { return abs(lp.col_start[j - 1]); }
static inline int32_t col_end(int32_t j) { return abs(lp.col_start[j]) - 1; }   // terminator

// The cost the multipliers see for the variable basic in a row: its column's cost, or the
// big-M penalty for an artificial or sign-flipped variable.
static float basic_cost(int16_t header)
{
    if (header >= 1) return penalty_only ? 0.0f : (float)lp.elem_value[col_end(header)];
    return -big_m_factor * lp.max_element;
}

// Removes the marks of the last factorisation and the basis marks, refactorises, recomputes
// x_basic and flips every basic variable that came out negative.
static int16_t refactorize_once(int16_t m, int16_t n, int16_t c);


// A factorisation that does not fit beside the model gets a larger element storage and is made
// again; -5 only when the storage cannot grow any more. Pivots whose etas do not fit still
// refactorise, as a full eta file does.
static int16_t refactorize(int16_t m, int16_t n, int16_t c)
{
    // The factorisation compacts the header before it knows whether it fits; a retry starts
    // from the header as it was.
    int16_t* header = (int16_t*)malloc(sizeof(int16_t) * m);
    if (!header) return lp_no_memory;
    memcpy(header, lp.basis_header, sizeof(int16_t) * m);
    int16_t result;
    for (;;) {
        int32_t capacity = lp.elem_capacity;
        result = refactorize_once(m, n, c);
        if (result != lp_no_memory || lp_grow_storage(capacity + 1) != lp_ok) break;
        memcpy(lp.basis_header, header, sizeof(int16_t) * m);
    }
    free(header);
    if (result == 0) eta_count_factored = lp.eta_count;
    return result;
}

static int16_t refactorize_once(int16_t m, int16_t n, int16_t c)
{
    for (int32_t j = 1; j <= n; j++) {
        lp.col_start[j - 1] = (int16_t)col_first(j);
        int32_t last = col_end(j) - 1;
        if (last >= col_first(j) && lp.elem_row[last] < 0) lp.elem_row[last] = -lp.elem_row[last];
    }
    int16_t result = lp_factorize(m, n, c);
    if (result != 0) return result;
    for (int32_t i = 0; i < m; i++) lp.work[i] = lp.rhs[i];
    lp_transform(1);
    float worst = 0.0f;
    int32_t worst_row = 0;
    bool flipped = false;
    for (int32_t i = 0; i < m; i++) {
        lp.x_basic[i] = lp.work[i];
        if ((float)lp.x_basic[i] < -tol_ratio && lp.basis_header[i] > 0) {
            int32_t k = lp.eta_start[lp.eta_count];
            // The one-element eta may take the last usable position itself.
            if (k > lp.elem_capacity || lp.eta_count >= 3 * m) return lp_no_memory;
            lp.x_basic[i] = -lp.x_basic[i];
            lp.basis_header[i] = (int16_t)-lp.basis_header[i];
            lp.elem_value[k] = -1.0;
            lp.elem_row[k] = (int16_t)-(i + 1);
            lp.eta_count++;
            lp.eta_start[lp.eta_count] = (int16_t)(k + 1);
            float a = (float)lp.x_basic[i];
            if (a > worst) {
                worst = a;
                worst_row = i + 1;
            }
            flipped = true;
        }
    }
    FILE* out = lp_trace_sink();
    if (flipped) {
        lp.infeasible_mode = 1;
        if (lp_verbosity > 1)
            fprintf(out, "%s %g %s %d \n", lp_message(lp_msg_discrepancy), worst,
                    lp_message(lp_msg_in_row), (int)worst_row);
    }
    for (int32_t i = 0; i < m; i++) {
        int32_t j = abs(lp.basis_header[i]);
        if (j >= 1) lp.col_start[j - 1] = (int16_t)-col_first(j);
    }
    if (lp_verbosity > 1) fprintf(out, "%s\n", lp_message(lp_msg_iter_head));
    return 0;
}

// Consecutive zero steps (plus 2m) after which pricing takes the smallest-index rule.
static const int32_t stall_limit = 50;

// Order of the basic variables for the smallest-index rule: columns by number, then the
// artificial and sign-flipped ones by row.
static int32_t bland_key(int16_t header, int32_t row)
{
    return header > 0 ? header : 32768 + row;
}

// Values the iteration log shows for one pivot.
struct pivot_log {
    double dmax;     // entering reduced cost
    float basmax;    // largest basic |reduced cost|
};

// Makes column q basic in row r with step theta, lp.work holding its transformed column:
// the precision check, one eta vector, the header update. Result: 1 when the eta file is full
// and the basis must be refactorised, 0 otherwise.
static int pivot(int32_t m, int32_t q, int32_t r, double theta, const pivot_log& log)
{
    FILE* out = lp_trace_sink();
    double* w = lp.work;
    // Precision check: the transformed column must reproduce the column's sum.
    double s = lp.col_sum[q - 1];
    for (int32_t i = 0; i < m; i++) {
        if (w[i] == 0.0) continue;
        int16_t h = lp.basis_header[i];
        double wt = h == 0 ? 1.0 : h < 0 ? -lp.col_sum[-h - 1] : lp.col_sum[h - 1];
        subtract_clean(&s, w[i] * wt);
    }
    int16_t failure = 0;
    if (fabsf((float)s) > tol_precision && !lp.infeasible_mode)
        failure = lp_precision;
    else if (lp.eta_start[lp.eta_count] >= lp.elem_capacity)
        failure = lp_no_room;

    double alpha_r = w[r];
    int32_t last = 0;
    if (failure) {
        if (lp_verbosity > 1) fprintf(out, "%s\n", lp_message(failure));
        lp.eta_count = lp.eta_limit;
    } else {
        // One eta vector, the pivot first.
        int32_t k = lp.eta_start[lp.eta_count];
        lp.elem_value[k] = alpha_r;
        lp.elem_row[k] = (int16_t)(r + 1);
        last = k;
        lp.x_basic[r] = theta;
        w[r] = 0.0;
        for (int32_t i = 0; i < m; i++) {
            if (fabsf((float)w[i]) <= tol_zero_element) continue;
            if (last + 1 >= lp.elem_capacity) {
                if (lp_verbosity > 1) fprintf(out, "%s\n", lp_message(lp_no_room));
                lp.eta_count = lp.eta_limit;
                break;
            }
            last++;
            lp.elem_value[last] = w[i];
            lp.elem_row[last] = (int16_t)(i + 1);
            subtract_clean(&lp.x_basic[i], w[i] * theta);
        }
    }
    lp.last_leaving = lp.basis_header[r];
    lp.basis_header[r] = (int16_t)q;
    lp.iter_count = (int16_t)(lp.iter_count + 1);
    lp.pivot_total++;
    if (lp_verbosity > 1) {
        double obj = 0.0;
        for (int32_t i = 0; i < m; i++) obj += lp.x_basic[i] * basic_cost(lp.basis_header[i]);
        fprintf(out, "%8.2lG%10.4G%8.2G%10.4lG%10.4lG", s, log.dmax, (double)log.basmax, alpha_r,
                obj);
        fprintf(out, " %5d %5d %5d %5d %5d\n", (int)q, (int)lp.last_leaving, (int)(r + 1),
                (int)last, (int)lp.iter_count);
    }
    if (lp.eta_count >= lp.eta_limit) return 1;
    lp.eta_count++;
    lp.eta_start[lp.eta_count] = (int16_t)(last + 1);
    lp.elem_row[last] = (int16_t)-lp.elem_row[last];
    if (lp.last_leaving != 0) {
        int32_t j = abs(lp.last_leaving);
        lp.col_start[j - 1] = (int16_t)col_first(j);
    }
    lp.col_start[q - 1] = (int16_t)-col_first(q);
    return 0;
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
            for (int32_t k = col_first(j), end = col_end(j); k < end; k++)
                a += lp.elem_value[k] * w[abs(lp.elem_row[k]) - 1];
            if (fabsf((float)a) > best_a) {
                best_a = fabsf((float)a);
                best = j;
            }
        }
        if (best == 0) continue;
        for (int32_t i = 0; i < m; i++) w[i] = 0.0;
        for (int32_t k = col_first(best), end = col_end(best); k < end; k++)
            w[abs(lp.elem_row[k]) - 1] = lp.elem_value[k];
        lp_transform(1);
        if (fabsf((float)w[r]) <= tol_pivot) continue;
        *q_out = best;
        *r_out = r;
        return 1;
    }
    return 0;
}

// True when the eta file holds no pivot since the last factorisation, so that x_basic and the
// multipliers come from the basis itself rather than from a chain of updates.
static bool freshly_factored()
{
    return eta_count_factored >= 0 && lp.eta_count == eta_count_factored;
}

// A basic variable that the penalty drives: artificial or sign-flipped.
static inline bool penalised(int32_t i) { return lp.basis_header[i] <= 0; }

// The largest |alpha| below which an entry of a transformed column is taken for rounding noise
// of the column's own scale: anything above it is evidence that the row limits the step.
static float noise_level(float amax)
{
    float t = scaled_by(amax, tol_cancel);
    return t > tol_zero_element ? t : tol_zero_element;
}

int16_t lp_solve(int16_t m, int16_t n, int16_t c)
{
    if (!lp.elem_value || m != lp.row_count || n != lp.col_count || c != lp.elem_used ||
        lp.col_start[0] == 0)
        return lp_bad_counts;
    FILE* out = lp_trace_sink();
    int32_t limit = lp_iter_limit > 0 ? lp_iter_limit : 1000 + 50 * ((int32_t)m + n);
    int32_t pivots = 0;
    int32_t cleaned_at = -1;   // pivots when the zero-level clean-up last ran
    int32_t stalled = 0;       // consecutive pivots with a zero step
    bool lowest_index = false; // stalled too long: smallest-index rule until a real step
    int32_t rescue_at = -1;    // pivot_total when small zero-step pivots were last allowed;
                               // they stay allowed until the next pivot
    // Once the penalty alone has found a feasible basis, a penalised variable left at zero level
    // must stay there: a row holding one limits every step that would lift it (ratio 0).
    bool hold_zero_level = false;
    int32_t penalty_rounds = 0; // times the penalty alone was maximised in this solve
    penalty_only = false;
    double* w = lp.work;

    if (lp.factor_count == 0) {
        int16_t result = refactorize(m, n, c);
        if (result != 0) return result;
    }
    for (;;) {
        // The element storage may have moved with a refactorisation.
        const double* value = lp.elem_value;
        const int16_t* row = lp.elem_row;
        const double cost_weight = penalty_only ? 0.0 : 1.0;

        // Multipliers.
        for (int32_t i = 0; i < m; i++) w[i] = basic_cost(lp.basis_header[i]);
        lp_transform(0);

        // Pricing: the lowest-numbered column wins ties.
        double dmax = 0.0;
        float basmax = 0.0f;
        int32_t q = 0;
        for (int32_t j = 1; j <= n; j++) {
            if (j == lp.last_leaving || lp.frozen[j - 1]) continue;
            int32_t first = col_first(j), end = col_end(j);
            double d = 0.0;
            // A zero multiplier leaves d as it is, so no test for it.
            for (int32_t k = first; k < end; k++) clean_sub(&d, value[k] * w[abs(row[k]) - 1]);
            clean_sub(&d, -value[end] * cost_weight);
            if (lp.col_start[j - 1] < 0) {
                float a = fabsf((float)d);
                if (a > basmax) basmax = a;
            } else if (d > dmax) {
                dmax = d;
                q = j;
            }
        }
        lp.entering = (int16_t)q;
        pivot_log log = {dmax, basmax};
        // Maximising the penalty alone, every improving column is taken, as while sign-flipped
        // variables remain.
        const bool any_gain = lp.infeasible_mode || penalty_only;

        // Entering decision.
        float thr = scaled_by(basmax, noise_factor);
        if (lowest_index && q != 0 && (any_gain || (float)dmax > thr)) {
            // The first column that would be accepted, instead of the best one: with the
            // matching choice of the leaving row this cannot cycle.
            for (int32_t j = 1; j < q; j++) {
                if (j == lp.last_leaving || lp.frozen[j - 1] || lp.col_start[j - 1] < 0) continue;
                int32_t first = col_first(j), end = col_end(j);
                double d = 0.0;
                for (int32_t k = first; k < end; k++) {
                    int32_t i = abs(row[k]);
                    if (w[i - 1] != 0.0) clean_sub(&d, value[k] * w[i - 1]);
                }
                subtract_clean(&d, -value[end] * cost_weight);
                if (d > 0.0 && (any_gain || (float)d > thr)) {
                    q = j;
                    lp.entering = (int16_t)q;
                    log.dmax = d;
                    break;
                }
            }
        }
        if (q == 0 || !(any_gain || (float)dmax > thr)) {
            if (!lp.nothing_frozen) {
                if (lp.unfreeze_pivot == lp.pivot_total) {
                    // Only frozen columns improve, and unfreezing has not helped. Their pivots
                    // may be genuine although small against the column (a degenerate row with a
                    // small coefficient then blocks the only improving column for good), so one
                    // more round from a fresh factorisation accepts a pivot ten times smaller
                    // against the column, or any pivot above the absolute tolerance whose step
                    // is zero (no basic value moves). Without a pivot in that round the result
                    // is -4.
                    if (rescue_at == lp.pivot_total) return lp_small_pivots;
                    int16_t result = refactorize(m, n, c);
                    if (result != 0) return result;
                    rescue_at = lp.pivot_total;
                }
                for (int32_t j = 0; j < n; j++) lp.frozen[j] = 0;
                lp.unfreeze_iter = lp.iter_count;
                lp.unfreeze_pivot = lp.pivot_total;
                lp.nothing_frozen = 1;
                if (lp_verbosity > 1) fprintf(out, "%s\n", lp_message(lp_msg_unfrozen));
                continue;
            }
            // An optimum is only reported from a fresh factorisation: the updated values may
            // have drifted (a long step can drive basic values negative in rows whose alpha
            // the ratio test skipped), and the refactorisation flips any that did, so the
            // iterations go on from the true basic solution.
            if (!freshly_factored()) {
                int16_t result = refactorize(m, n, c);
                if (result != 0) return result;
                continue;
            }
            bool feasible = lp_check_basis(m) == lp_ok;
            if (penalty_only) {
                // The penalty cannot be driven lower: the LP has no feasible solution.
                if (!feasible) return lp_infeasible;
                penalty_only = false;
                hold_zero_level = true;
                continue;
            }
            if (!feasible) {
                // The big-M penalty is finite: before calling the LP infeasible, maximise the
                // penalty alone from here.
                if (++penalty_rounds > 4) return lp_small_pivots;
                penalty_only = true;
                continue;
            }
            if (cleaned_at == pivots) return lp_optimal;
            bool left = false;
            for (int32_t i = 0; i < m; i++) left = left || penalised(i);
            if (!left) return lp_optimal;
            // Penalised variables left at zero level: a fresh factorisation gives the flipped
            // ones back their own sign, a zero step exchanges the rest where a column allows.
            cleaned_at = pivots;
            bool flipped = false;
            for (int32_t i = 0; i < m; i++) flipped = flipped || lp.basis_header[i] < 0;
            if (flipped) {
                int16_t result = refactorize(m, n, c);
                if (result != 0) return result;
                // the sign flips are undone; the basis is as fresh as before
                cleaned_at = pivots;
                continue;
            }
            int32_t r;
            if (!zero_level_exchange(m, n, &q, &r)) return lp_optimal;
            if (++pivots > limit) return lp_pivot_limit;
            lp.entering = (int16_t)q;
            if (pivot(m, q, r, lp.x_basic[r] / w[r], log)) {
                int16_t result = refactorize(m, n, c);
                if (result != 0) return result;
            }
            continue;
        }

        // Column transformation.
        for (int32_t i = 0; i < m; i++) w[i] = 0.0;
        for (int32_t k = col_first(q), end = col_end(q); k < end; k++)
            w[abs(row[k]) - 1] = value[k];
        lp_transform(1);

        // Ratio test.
        int32_t r = -1;
        float pbest = 0.0f, amax = 0.0f;
        double xbest = 0.0, theta = 0.0;
        for (int32_t i = 0; i < m; i++) {
            float aa = fabsf((float)w[i]);
            if (aa > amax) amax = aa;
        }
        // A row qualifies with alpha above the pivot tolerance; a second look, when none does,
        // takes alphas that are small in absolute terms but not against the column (a model
        // written in small units), and a penalised variable held at zero level limits the step
        // whichever way its alpha points.
        for (int look = 0; look < 2 && r < 0; look++) {
            float floor_a = look == 0 ? tol_pivot : scaled_by(amax, tol_rel_pivot);
            if (look == 1 && floor_a < tol_zero_element) floor_a = tol_zero_element;
            for (int32_t i = 0; i < m; i++) {
                double wi = w[i];
                double x = lp.x_basic[i];
                if (hold_zero_level && penalised(i) && fabs(x) <= lp_zero_level &&
                    (float)-wi > floor_a) {
                    wi = -wi;
                    x = 0.0;
                }
                float a = (float)wi;
                if (a <= floor_a) continue;
                bool take;
                if (a > pbest)
                    take = (float)(pbest * (x / wi) - xbest) < tol_ratio;
                else
                    take = (float)(a * theta - x) >= tol_ratio;
                if (lowest_index && r >= 0 && take) {
                    // Ties of ratio go to the variable with the smallest number (artificials
                    // last).
                    double t_i = x / wi;
                    if (std::fabs(t_i - theta) <= 1e-12 * (1.0 + std::fabs(theta)) &&
                        bland_key(lp.basis_header[i], i) > bland_key(lp.basis_header[r], r))
                        take = false;
                } else if (lowest_index && r >= 0 && !take) {
                    double t_i = x / wi;
                    if (std::fabs(t_i - theta) <= 1e-12 * (1.0 + std::fabs(theta)) &&
                        bland_key(lp.basis_header[i], i) < bland_key(lp.basis_header[r], r))
                        take = true;
                }
                if (take) {
                    r = i;
                    pbest = a;
                    xbest = x;
                    theta = x / wi;
                }
            }
            if (r >= 0 && look == 1) {
                // Small against the tolerance but the largest of its column: no freezing.
                pbest = amax;
            }
        }
        if (r < 0) {
            // No row limits the step. A ray is only reported from a fresh factorisation, from a
            // feasible basis, and when no entry of the column that the tolerances skipped
            // could limit it after all.
            if (!freshly_factored()) {
                int16_t result = refactorize(m, n, c);
                if (result != 0) return result;
                continue;
            }
            if (penalty_only) return lp_small_pivots;   // the penalty is bounded: noise
            if (lp_check_basis(m) != lp_ok) {
                if (++penalty_rounds > 4) return lp_small_pivots;
                penalty_only = true;
                continue;
            }
            float noise = noise_level(amax);
            for (int32_t i = 0; i < m; i++) {
                // a penalised variable at zero level that the step would lift is no ray of
                // the LP; nor is a row whose small positive alpha was skipped
                bool lifts = penalised(i) && (float)-w[i] > noise;
                if ((float)w[i] > noise || lifts) return lp_small_pivots;
            }
            return lp_unbounded;
        }
        bool small = pbest <= scaled_by(amax, tol_rel_pivot);
        if (small && rescue_at == lp.pivot_total)
            small = (float)xbest > tol_ratio && pbest <= scaled_by(amax, tol_rescue_pivot);
        if (small) {
            lp.frozen[q - 1] = 1;
            lp.nothing_frozen = 0;
            if (lp_verbosity > 1)
                fprintf(out, "%s, %d%s\n", lp_message(lp_small_pivot), (int)q,
                        lp_message(lp_msg_frozen));
            if (lp_verbosity > 2)
                fprintf(out, "%s %g, %s %g\n", lp_message(lp_msg_pivot), pbest,
                        lp_message(lp_msg_max), amax);
            continue;
        }

        if (++pivots > limit) {
            if (lp_verbosity > 0) fprintf(out, "%s\n", lp_message(lp_pivot_limit));
            return lp_pivot_limit;
        }
        if ((float)fabs(theta) <= tol_ratio) {
            if (++stalled > stall_limit + 2 * (int32_t)m) lowest_index = true;
        } else {
            stalled = 0;
            lowest_index = false;
        }
        if (pivot(m, q, r, theta, log)) {
            int16_t result = refactorize(m, n, c);
            if (result != 0) return result;
        }
    }
}
