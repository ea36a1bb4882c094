// Pricing of the simplex solver.
#include "lp/lp_pricing.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/scaled.h"
#include "lp/lp_factor.h"
#include "lp/lp_message.h"
#include "lp/lp_scale.h"
#include "lp/lp_tolerance.h"
#include "lp/lp_transform.h"

// Pivots of a solve priced from fresh multipliers before the prices are kept up to date: the
// update costs as much as a fresh pricing, and a solve started near its optimum (a few pivots)
// would pay for one more fresh pricing to confirm the optimum. Until then the weights stay 1
// (the rule is Dantzig's).
static const int32_t fresh_pivots = 6;

// Devex weights above this start the reference framework again: the weights of columns far
// from the framework's then say little about their edges.
static const double devex_reset = 1e6;

// The prices kept between pivots (lp_method 1). They belong to the basis whose eta file had
// eta_count slots after factorisation number factor_serial, with the costs of penalty_only.
struct price_state {
    int32_t m_cap, n_cap;   // sizes the arrays hold
    double* y;              // y[0 .. m-1], multipliers
    double* d;              // d[0 .. n-1], reduced costs, 0 for basic columns
    double* weight;         // weight[0 .. n-1], Devex reference weights (>= 1)
    bool valid;
    bool penalty_only;
    int32_t factor_serial;
    int16_t eta_count;
    float basmax;           // the basic columns' noise at the last fresh computation
};
static price_state ps = {0, 0, nullptr, nullptr, nullptr, false, false, -1, 0, 0.0f};

// The arrays for m rows and n columns; false when memory is short (pricing then works as with
// lp_method 0).
static bool price_arrays(int32_t m, int32_t n)
{
    if (m <= ps.m_cap && n <= ps.n_cap && ps.y) return true;
    int32_t mc = m > ps.m_cap ? m : ps.m_cap, nc = n > ps.n_cap ? n : ps.n_cap;
    double* y = (double*)realloc(ps.y, sizeof(double) * mc);
    if (y) ps.y = y;
    double* d = (double*)realloc(ps.d, sizeof(double) * nc);
    if (d) ps.d = d;
    double* wt = (double*)realloc(ps.weight, sizeof(double) * nc);
    if (wt) ps.weight = wt;
    if (!y || !d || !wt) return false;
    ps.m_cap = mc;
    ps.n_cap = nc;
    return true;
}

void lp_price_begin(const lp_solve_run& run)
{
    ps.valid = false;
    if (lp_method != 1 || !price_arrays(run.m, run.n)) return;
    for (int32_t j = 0; j < run.n; j++) ps.weight[j] = 1.0;
}

// c_j - sum a_ij y_i for column j, the cost counted with cost_weight.
static inline double reduced_cost(int32_t j, const double* y, double cost_weight)
{
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    int32_t first = lp_col_first(j), end = lp_col_end(j);
    double d = 0.0;
    // A zero multiplier leaves d as it is, so no test for it.
    for (int32_t k = first; k < end; k++) lp_clean_sub(&d, value[k] * y[abs(row[k]) - 1]);
    lp_clean_sub(&d, -value[end] * lp_col_factor(j) * cost_weight);
    return d;
}

// Multipliers into lp.work: BTRAN of the basic costs.
static void multipliers(const lp_solve_run& run)
{
    double* w = lp.work;
    for (int32_t i = 0; i < run.m; i++) w[i] = lp_basic_cost(lp.basis_header[i], run.penalty_only);
    lp_transform(0);
}

// lp_method 0: every column priced from fresh multipliers, the largest reduced cost entering.
static lp_price_result price_dantzig(const lp_solve_run& run)
{
    const int32_t n = run.n;
    const double cost_weight = run.penalty_only ? 0.0 : 1.0;
    multipliers(run);
    const double* w = lp.work;
    // The lowest-numbered column wins ties.
    lp_price_result p = {0, 0.0, 0.0f};
    for (int32_t j = 1; j <= n; j++) {
        if (j == lp.last_leaving || lp.frozen[j - 1]) continue;
        double d = reduced_cost(j, w, cost_weight);
        if (lp.col_start[j - 1] < 0) {
            float a = fabsf((float)d);
            if (a > p.basmax) p.basmax = a;
        } else if (d > p.dmax) {
            p.dmax = d;
            p.q = j;
        }
    }
    return p;
}

static bool prices_hold(const lp_solve_run& run)
{
    return ps.valid && ps.factor_serial == lp_last_factor.serial &&
           ps.eta_count == lp.eta_count && ps.penalty_only == run.penalty_only;
}

// Fresh multipliers and reduced costs of every column (lp_method 1).
static void price_fresh(const lp_solve_run& run)
{
    const int32_t m = run.m, n = run.n;
    const double cost_weight = run.penalty_only ? 0.0 : 1.0;
    multipliers(run);
    memcpy(ps.y, lp.work, sizeof(double) * m);
    float basmax = 0.0f;
    for (int32_t j = 1; j <= n; j++) {
        double d = reduced_cost(j, ps.y, cost_weight);
        if (lp.col_start[j - 1] < 0) {
            // The last leaving and frozen columns are left out of the noise as in the full rule.
            float a = fabsf((float)d);
            if (j != lp.last_leaving && !lp.frozen[j - 1] && a > basmax) basmax = a;
            d = 0.0;
        }
        ps.d[j - 1] = d;
    }
    ps.basmax = basmax;
    ps.valid = true;
    ps.penalty_only = run.penalty_only;
    ps.factor_serial = lp_last_factor.serial;
    ps.eta_count = lp.eta_count;
}

// The column with the largest d^2 / weight among those that pass the entering test.
static lp_price_result choose_devex(const lp_solve_run& run)
{
    const bool any_gain = lp.infeasible_mode || run.penalty_only;
    lp_price_result p = {0, 0.0, ps.basmax};
    float thr = scaled_by(ps.basmax, noise_factor);
    double best = 0.0;
    for (int32_t j = 1; j <= run.n; j++) {
        double d = ps.d[j - 1];
        if (d <= 0.0 || j == lp.last_leaving || lp.frozen[j - 1] || lp.col_start[j - 1] < 0)
            continue;
        if (!any_gain && !((float)d > thr)) continue;
        double score = d * d / ps.weight[j - 1];
        if (score > best) {
            best = score;
            p.q = j;
            p.dmax = d;
        }
    }
    return p;
}

lp_price_result lp_price(const lp_solve_run& run)
{
    if (lp_method != 1 || !price_arrays(run.m, run.n)) {
        ps.valid = false;
        return price_dantzig(run);
    }
    bool fresh = !prices_hold(run);
    if (fresh) price_fresh(run);
    lp_price_result p = choose_devex(run);
    if (p.q == 0 && !fresh) {
        // Kept prices say that nothing improves: only fresh ones may say so.
        price_fresh(run);
        p = choose_devex(run);
    }
    // The multipliers where the smallest-index rule and the trace expect them.
    memcpy(lp.work, ps.y, sizeof(double) * run.m);
    return p;
}

void lp_price_update(const lp_solve_run& run, int32_t q, int32_t r, double alpha_r)
{
    if (lp_method != 1) return;
    if (run.pivots < fresh_pivots) {
        ps.valid = false;
        return;
    }
    // The prices must be those of the basis before this pivot, whose eta the file now ends with.
    if (!ps.valid || ps.factor_serial != lp_last_factor.serial ||
        ps.eta_count + 1 != lp.eta_count || ps.penalty_only != run.penalty_only ||
        !(fabs(alpha_r) > 0.0)) {
        ps.valid = false;
        return;
    }
    const int32_t m = run.m, n = run.n;
    const double cost_weight = run.penalty_only ? 0.0 : 1.0;
    double* rho = lp.work;
    // Row r of the new basis inverse: e_r through the eta file with the pivot's eta.
    for (int32_t i = 0; i < m; i++) rho[i] = 0.0;
    rho[r] = 1.0;
    lp_transform(0);
    const double dq = ps.d[q - 1];
    for (int32_t i = 0; i < m; i++)
        if (rho[i] != 0.0) lp_clean_sub(&ps.y[i], -dq * rho[i]);
    const double wq = ps.weight[q - 1];
    const int32_t leaving = abs(lp.last_leaving);
    const double* value = lp.elem_value;
    const int16_t* row = lp.elem_row;
    bool reset = false;
    for (int32_t j = 1; j <= n; j++) {
        if (lp.col_start[j - 1] < 0) continue;
        int32_t first = lp_col_first(j), end = lp_col_end(j);
        double a = 0.0;   // row r of the new basis inverse times column j
        for (int32_t k = first; k < end; k++) lp_clean_sub(&a, -value[k] * rho[abs(row[k]) - 1]);
        if (j == leaving) {
            // It was basic with another cost (the penalty when flipped): priced afresh.
            ps.d[j - 1] = reduced_cost(j, ps.y, cost_weight);
            double wl = a * a * wq;
            ps.weight[j - 1] = wl > 1.0 ? wl : 1.0;
        } else {
            if (a == 0.0) continue;
            lp_clean_sub(&ps.d[j - 1], dq * a);
            double wj = a * a * wq;
            if (wj > ps.weight[j - 1]) ps.weight[j - 1] = wj;
        }
        if (ps.weight[j - 1] > devex_reset) reset = true;
    }
    ps.d[q - 1] = 0.0;
    if (reset)
        for (int32_t j = 0; j < n; j++) ps.weight[j] = 1.0;
    ps.eta_count = lp.eta_count;
}

double lp_price_column(const lp_solve_run& run, int32_t j, const double* y)
{
    return reduced_cost(j, y, run.penalty_only ? 0.0 : 1.0);
}

void lp_price_lowest(const lp_solve_run& run, bool any_gain, float thr, lp_price_result* p)
{
    const double cost_weight = run.penalty_only ? 0.0 : 1.0;
    const double* w = lp.work;
    const bool kept = lp_method == 1 && prices_hold(run);
    // The first column that would be accepted, instead of the best one: with the matching
    // choice of the leaving row this cannot cycle.
    for (int32_t j = 1; j < p->q; j++) {
        if (j == lp.last_leaving || lp.frozen[j - 1] || lp.col_start[j - 1] < 0) continue;
        double d;
        if (kept) {
            d = ps.d[j - 1];
        } else {
            const double* value = lp.elem_value;
            const int16_t* row = lp.elem_row;
            int32_t first = lp_col_first(j), end = lp_col_end(j);
            d = 0.0;
            for (int32_t k = first; k < end; k++) {
                int32_t i = abs(row[k]);
                if (w[i - 1] != 0.0) lp_clean_sub(&d, value[k] * w[i - 1]);
            }
            subtract_clean(&d, -value[end] * lp_col_factor(j) * cost_weight);
        }
        if (d > 0.0 && (any_gain || (float)d > thr)) {
            p->q = j;
            p->dmax = d;
            return;
        }
    }
}
