// The LP problem store: allocation and release, the preparation of a model for the solver, the
// objective of each direction and the extraction of a solution. Called by the attainable-set
// run, the goal run, the goal LP builder and chstool.
#include "lp/lp_store.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "lp/lp_message.h"

lp_problem lp;

// Tolerances of the preparation.
static const float tol_zero = 1e-13f;      // smaller coefficients are reported
static const float tol_rhs = 1e-7f;        // a right-hand side above this needs a coefficient

// Marks of the preparation, kept in the factorisation scratch (the first solve factorises anew).
static const int16_t mark_negated = 1;

int16_t lp_alloc(int16_t m, int16_t n, int16_t c)
{
    lp_free();
    if (m <= 0 || n <= 0 || c <= 0 || m > lp_row_limit || (int32_t)m + n >= 16384)
        return lp_too_large;
    int32_t capacity = (int32_t)floorf((float)c * (1.0f + lp_storage_factor));
    if (capacity > lp_capacity_limit) return lp_no_memory;

    lp.elem_value = (double*)calloc(capacity + 2, sizeof(double));
    lp.elem_row = (int16_t*)calloc(capacity + 2, sizeof(int16_t));
    lp.col_start = (int16_t*)calloc(n + 1, sizeof(int16_t));
    lp.rhs = (double*)calloc(m, sizeof(double));
    lp.row_type = (int16_t*)calloc(m, sizeof(int16_t));
    lp.basis_header = (int16_t*)calloc(m, sizeof(int16_t));
    lp.x_basic = (double*)calloc(m, sizeof(double));
    lp.work = (double*)calloc(m, sizeof(double));
    lp.row_len = (int16_t*)calloc(m, sizeof(int16_t));
    lp.col_len = (int16_t*)calloc(m, sizeof(int16_t));
    lp.basic_start = (int16_t*)calloc(m, sizeof(int16_t));
    lp.row_first = (int16_t*)calloc(m + 1, sizeof(int16_t));
    lp.col_sum = (double*)calloc(n, sizeof(double));
    lp.frozen = (uint8_t*)calloc(n, sizeof(uint8_t));
    lp.eta_start = (int16_t*)calloc(3 * (int32_t)m + 1, sizeof(int16_t));
    if (!lp.elem_value || !lp.elem_row || !lp.col_start || !lp.rhs || !lp.row_type ||
        !lp.basis_header || !lp.x_basic || !lp.work || !lp.row_len || !lp.col_len ||
        !lp.basic_start || !lp.row_first || !lp.col_sum || !lp.frozen || !lp.eta_start) {
        lp_free();
        return lp_no_memory;
    }
    lp.row_count = m;
    lp.col_count = n;
    lp.elem_used = c;
    lp.elem_capacity = (int16_t)capacity;
    lp.eta_limit = (int16_t)(7 * (int32_t)m / 3);
    lp.eta_count = 0;
    lp.factor_count = 0;
    return lp_ok;
}

int16_t lp_grow_storage(int32_t need)
{
    int32_t capacity = lp.elem_capacity;
    if (!lp.elem_value || capacity >= lp_capacity_limit || need > lp_capacity_limit)
        return lp_no_memory;
    int32_t larger = 2 * capacity;
    if (larger < need) larger = need;
    if (larger > lp_capacity_limit) larger = lp_capacity_limit;
    double* value = (double*)realloc(lp.elem_value, (larger + 2) * sizeof(double));
    if (!value) return lp_no_memory;
    lp.elem_value = value;
    int16_t* row = (int16_t*)realloc(lp.elem_row, (larger + 2) * sizeof(int16_t));
    if (!row) return lp_no_memory;
    lp.elem_row = row;
    memset(value + capacity + 2, 0, (larger - capacity) * sizeof(double));
    memset(row + capacity + 2, 0, (larger - capacity) * sizeof(int16_t));
    lp.elem_capacity = (int16_t)larger;
    return lp_ok;
}

void lp_free()
{
    free(lp.elem_value);
    free(lp.elem_row);
    free(lp.col_start);
    free(lp.rhs);
    free(lp.row_type);
    free(lp.basis_header);
    free(lp.x_basic);
    free(lp.work);
    free(lp.row_len);
    free(lp.col_len);
    free(lp.basic_start);
    free(lp.row_first);
    free(lp.col_sum);
    free(lp.frozen);
    free(lp.eta_start);
    free(lp.row_scale);
    free(lp.col_scale);
    memset(&lp, 0, sizeof lp);
}

// Slack columns are appended row by row after the structural ones; negative right-hand sides
// turn their rows round so that every rhs is non-negative and the starting basis (slacks and
// artificials) is feasible for the big-M phase. A row with nothing positive to meet a positive
// right-hand side is refused at once.
int16_t lp_prepare(int16_t m, int16_t nstruct, int16_t nz)
{
    if (!lp.elem_value || m != lp.row_count || nstruct < 0 || nz < 0 || nz > lp.elem_used)
        return lp_bad_counts;
    // A new preparation starts from the model's own units.
    free(lp.row_scale);
    free(lp.col_scale);
    lp.row_scale = lp.col_scale = nullptr;
    lp.factor_count = 0;
    lp.iter_count = 0;
    lp.unfreeze_iter = -1;
    lp.pivot_total = 0;
    lp.unfreeze_pivot = -1;
    lp.nothing_frozen = 1;
    lp.infeasible_mode = 0;
    lp.last_leaving = 0;
    lp.eta_count = 0;

    int16_t* negated = lp.row_len;     // per row: mark_negated when the row was turned round
    int16_t* no_positive = lp.col_len; // per row: 1 until a positive coefficient
    int32_t p = nz;
    int32_t j = nstruct;
    for (int32_t i = 0; i < m; i++) {
        int16_t type = lp.row_type[i];
        if (type == 0 || type == 2) {
            // The store was sized from k; a row beyond it would overrun the arrays.
            if (p + 2 > lp.elem_used || j + 1 > lp.col_count) return lp_bad_counts;
            lp.elem_value[p + 1] = 1.0 - type;
            lp.elem_row[p + 1] = (int16_t)(i + 1);
            lp.elem_value[p + 2] = 0.0;
            lp.elem_row[p + 2] = 0;
            p += 2;
            j += 1;
            lp.basis_header[i] = (int16_t)j;
        } else if (type == 1) {
            lp.basis_header[i] = 0;
        } else {
            return lp_bad_row_type;
        }
        negated[i] = 0;
        if (signbit((float)lp.rhs[i])) {
            lp.rhs[i] = -lp.rhs[i];
            lp.row_type[i] = (int16_t)(2 - type);
            negated[i] = mark_negated;
        }
        no_positive[i] = 1;
    }

    lp.col_start[0] = 1;
    lp.max_element = 0.0f;
    double sum = 0.0;
    int32_t col = 0;
    FILE* out = lp_trace_sink();
    for (int32_t pos = 1; pos <= p; pos++) {
        int32_t r = lp.elem_row[pos];
        if (r != 0) {
            if (r < 0) r = -r;
            if (r > m) return lp_bad_row;
            if (negated[r - 1]) lp.elem_value[pos] = -lp.elem_value[pos];
            double v = lp.elem_value[pos];
            sum += v;
            float a = fabsf((float)v);
            // Any positive coefficient the model keeps can meet the row with a variable large
            // enough; only the solver can tell whether the other rows allow it.
            if ((float)v > 0.0f && a >= tol_zero) no_positive[r - 1] = 0;
            if (a >= tol_zero) {
                if (a > lp.max_element) lp.max_element = a;
            } else if (lp_verbosity > 1) {
                fprintf(out, "%s %d %d\n", lp_message(lp_msg_zero), (int)r, (int)(col + 1));
            }
        } else {
            if (col >= lp.col_count) return lp_bad_counts;
            lp.col_sum[col] = sum;
            lp.frozen[col] = 0;
            col++;
            lp.col_start[col] = (int16_t)(pos + 1);
            sum = 0.0;
        }
    }
    if (col != lp.col_count) return lp_bad_counts;

    for (int32_t i = 0; i < m; i++) {
        if (no_positive[i] && (float)lp.rhs[i] > tol_rhs) {
            if (lp_verbosity > 0)
                fprintf(out, "%s %s %d\n", lp_message(lp_infeasible), lp_message(lp_msg_row),
                        (int)(i + 1));
            return lp_infeasible;
        }
    }
    return lp_ok;
}

// A criterion column must be structural and belong to one criterion only: its cost is the
// terminator just before the next column's start.
int16_t lp_set_objective(const float* d, const int16_t* crit_columns, int16_t crit_count)
{
    if (!lp.col_start || lp.col_start[0] == 0 || crit_count < 0) return lp_bad_criterion;
    for (int16_t t = 0; t < crit_count; t++) {
        int16_t j = crit_columns[t];
        if (j < 1 || j > lp.struct_count || j > lp.col_count) return lp_bad_criterion;
        for (int16_t u = 0; u < t; u++)
            if (crit_columns[u] == j) return lp_bad_criterion;
    }
    lp.last_leaving = 0;
    for (int16_t t = 0; t < crit_count; t++) {
        int16_t j = crit_columns[t];
        int32_t end = abs(lp.col_start[j]) - 1;
        lp.elem_value[end] = (double)d[t];   // in the model's units: the solver scales costs
    }
    return lp_ok;
}

int16_t lp_solution(float* out, int16_t k, int16_t m)
{
    for (int16_t t = 0; t < k; t++) out[t] = 0.0f;
    if (!lp.basis_header || m > lp.row_count) return lp_infeasible;
    // An artificial or sign-flipped variable left basic at zero level (a redundant equality row)
    // says nothing about the solution: its row is skipped, so the other rows' values still
    // count. At a non-zero value the LP has no feasible solution.
    int16_t result = lp_ok;
    for (int16_t i = 0; i < m; i++) {
        int16_t b = lp.basis_header[i];
        if (b <= 0) {
            if (fabs(lp.x_basic[i]) > lp_zero_level) result = lp_infeasible;
            continue;
        }
        if (b <= k) out[b - 1] = (float)lp.x_basic[i];
    }
    return result;
}
