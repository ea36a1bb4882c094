// The goal LP: reads the regional model into a store with room for one goal row per criterion
// and the columns u1, u2, builds them in place, and later puts the goal, the signs and the
// tolerance into them. Called by the goal run and chstool goal.
#include "lp/goal_lp.h"

#include <math.h>
#include <stdlib.h>

#include "lp/lp_solve.h"

int16_t goal_held = 0;
int16_t goal_added = 0;

static const double sign_floor = 0.1;   // smaller signs would hold a criterion at its goal

// Criterion columns must be distinct structural columns, or the in-place rebuild below never
// catches up with its reading position and runs off the store.
static int16_t check_criteria(int32_t nstruct, int16_t k, const int16_t* crit_columns)
{
    if (k < 1) return lp_bad_criterion;
    for (int16_t t = 0; t < k; t++) {
        int32_t j = crit_columns[t];
        if (j < 1 || j > nstruct) return lp_bad_criterion;
        for (int16_t u = 0; u < t; u++)
            if (crit_columns[u] == j) return lp_bad_criterion;
    }
    return lp_ok;
}

int16_t goal_read_model(const char* name, int16_t* m_out, int16_t* n_out, int16_t* c_out,
                        int16_t* nstruct_out, int16_t k, const int16_t* crit_columns,
                        const float* s)
{
    lp_free();
    if (k < 1) return lp_bad_criterion;
    for (int16_t t = 0; t < k; t++)
        if (!(fabs((double)s[t]) >= sign_floor)) return lp_bad_sign;
    goal_held = 0;
    goal_added = 2;

    FILE* f;
    lp_model_counts counts;
    int16_t result = lp_model_open(name, &f, &counts);
    if (result != lp_ok) return result;
    result = check_criteria(counts.nstruct, k, crit_columns);
    int32_t nstruct = counts.nstruct, nz = counts.nz, m = counts.m, q = counts.k;
    int32_t p = goal_added;
    int32_t m2 = m + k;
    int32_t n2 = nstruct + p + q + k;
    int32_t c2 = nz + p + 2 * q + 5 * k;
    if (result == lp_ok && 2 * c2 > lp_capacity_limit) result = lp_no_memory;
    if (result == lp_ok && m2 > lp_row_limit) result = lp_too_large;
    if (result == lp_ok) result = lp_alloc((int16_t)m2, (int16_t)n2, (int16_t)c2);
    // The pairs land k positions up, where the rebuild reads them from.
    if (result == lp_ok) result = lp_model_read_body(f, &counts, k + 1);
    fclose(f);
    if (result != lp_ok) {
        lp_free();
        return result;
    }

    // Rebuild the structural columns in place, adding each criterion's goal-row pair before
    // its terminator; once the k new pairs are written the rest already stands in place.
    double* value = lp.elem_value;
    int16_t* row = lp.elem_row;
    int32_t rd = k + 1, wr = 1, col = 0;
    while (wr < rd && rd <= nz + k) {
        double v = value[rd];
        int16_t r = row[rd];
        rd++;
        if (r == 0) {
            col++;
            int32_t t = -1;
            for (int16_t u = 0; u < k; u++)
                if (crit_columns[u] == col) {
                    t = u;
                    break;
                }
            if (t >= 0) {
                v = 0.0;
                if (wr > 1 && row[wr - 1] < 0) row[wr - 1] = (int16_t)-row[wr - 1];
                value[wr] = -1.0;
                row[wr] = (int16_t)(m + t + 1);
                wr++;
            }
        }
        value[wr] = v;
        row[wr] = r;
        wr++;
    }

    // u1 and u2 after the structural columns.
    int32_t pos = nz + k + 1;
    double v = -1.0;
    for (int32_t a = 0; a < p; a++) {
        for (int32_t i = m + 1; i <= m2; i++) {
            value[pos] = v;
            row[pos] = (int16_t)i;
            pos++;
        }
        value[pos] = v;
        row[pos] = 0;
        pos++;
        v = -v;
    }
    for (int32_t i = m; i < m2; i++) {
        lp.row_type[i] = 0;
        lp.rhs[i] = 1.0;
    }
    lp.struct_count = (int16_t)nstruct;
    lp.struct_elems = (int16_t)(nz + 3 * k + p);
    *m_out = (int16_t)m2;
    *n_out = (int16_t)n2;
    *c_out = (int16_t)c2;
    *nstruct_out = (int16_t)nstruct;
    result = lp_prepare((int16_t)m2, (int16_t)(nstruct + p), (int16_t)(nz + 3 * k + p));
    if (result != lp_ok && result != lp_infeasible) lp_free();
    return result;
}

void goal_build_lp(int16_t k, const int16_t* crit_columns, const float* g, const float* s,
                   double tol, int16_t m2, int16_t nstruct)
{
    if (!lp.elem_value || !lp.col_start || m2 != lp.row_count || k < 1 || k > m2) return;
    if (check_criteria(nstruct, k, crit_columns) != lp_ok || nstruct >= lp.col_count) return;
    int32_t m = m2 - k - goal_held;
    lp.last_leaving = 0;
    for (int16_t t = 0; t < k; t++) {
        int32_t j = crit_columns[t];
        double st = s[t];
        double sum = 0.0;
        int32_t pos = abs(lp.col_start[j - 1]);
        for (;; pos++) {
            int32_t r = abs(lp.elem_row[pos]);
            if (r == 0) break;
            if (r <= m) {
                sum += lp.elem_value[pos];
            } else if (fabs(st) >= sign_floor) {
                lp.elem_value[pos] = -st;
                sum -= st;
            }
        }
        if (fabs(st) > sign_floor) lp.elem_value[pos] = st * tol;
        lp.col_sum[j - 1] = sum;
        float a = fabsf(s[t]);
        if (a > lp.max_element) lp.max_element = a;
    }
    int32_t i = m;
    for (int16_t t = 0; t < k; t++)
        if (fabs((double)s[t]) >= sign_floor) {
            lp.rhs[i] = -(double)g[t] * (double)s[t];
            i++;
        }
    lp.factor_count = 0;
}
