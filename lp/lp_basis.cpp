// The basis of the simplex solver: refactorisation, pivots, and the check of a final basis.
#include "lp/lp_basis.h"

#include <math.h>
#include <string.h>

#include "lp/lp_scale.h"
#include "lp/lp_factor.h"
#include "lp/lp_message.h"
#include "lp/lp_tolerance.h"
#include "lp/lp_transform.h"

// eta_count right after the last factorisation (or after a restore by pivots, which also
// computes the basic values afresh): the eta file holds no pivot since then when eta_count still
// has this value.
static int16_t eta_count_factored = -1;

// eta_count right after the last factorisation itself: the etas beyond it are pivots.
static int16_t eta_count_refactored = -1;

// True while the eta file is the inverse of the basis in basis_header: false from the start of
// a factorisation until it succeeds, and after a pivot that changed the header without an eta.
static bool eta_file_sound = false;

// A restore brings the kept basis in by pivots on the current eta file, rather than by a
// factorisation, when at most restore_max_pivots of its columns are not basic yet and the etas
// beyond the last factorisation stay within restore_max_etas. Each eta of a transformed column
// is nearly dense, and every later FTRAN and BTRAN until the next factorisation goes through
// it: on the approximation's LPs of 50 and 100 rows a pivot costs about a fifth of a
// factorisation, so that only a few of them pay.
static const int32_t restore_max_pivots = 3;
static const int32_t restore_max_etas = 6;
// Such a pivot stands when it is at least this share of the largest |alpha| of its column.
static const float restore_pivot_share = 0.01f;

int16_t lp_check_basis(int16_t m)
{
    if (!lp.basis_header || m > lp.row_count) return lp_infeasible;
    for (int16_t i = 0; i < m; i++)
        if (lp.basis_header[i] <= 0 && fabs(lp.x_basic[i]) > lp_zero_level) return lp_infeasible;
    return lp_ok;
}

float lp_basic_cost(int16_t header, bool penalty_only)
{
    if (header >= 1)
        return penalty_only ? 0.0f : (float)(lp.elem_value[lp_col_end(header)] * lp_col_factor(header));
    return -big_m_factor * lp.max_element;
}

bool lp_freshly_factored()
{
    return eta_count_factored >= 0 && lp.eta_count == eta_count_factored;
}

int32_t lp_pivots_since_factor()
{
    return eta_count_factored < 0 ? -1 : lp.eta_count - eta_count_factored;
}

static int16_t refactorize_once(int16_t m, int16_t n, int16_t c)
{
    for (int32_t j = 1; j <= n; j++) {
        lp.col_start[j - 1] = (int16_t)lp_col_first(j);
        int32_t last = lp_col_end(j) - 1;
        if (last >= lp_col_first(j) && lp.elem_row[last] < 0) lp.elem_row[last] = -lp.elem_row[last];
    }
    int16_t result = lp_factorize(m, n, c);
    if (result != 0) return result;
    for (int32_t i = 0; i < m; i++) lp.work[i] = lp.rhs[i] * lp_row_factor(i);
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
        if (j >= 1) lp.col_start[j - 1] = (int16_t)-lp_col_first(j);
    }
    if (lp_verbosity > 1) fprintf(out, "%s\n", lp_message(lp_msg_iter_head));
    return 0;
}

// Pivots whose etas do not fit still refactorise, as a full eta file does.
int16_t lp_refactorize(int16_t m, int16_t n, int16_t c)
{
    // The factorisation compacts the header before it knows whether it fits; a retry starts
    // from the header as it was.
    int16_t* header = (int16_t*)malloc(sizeof(int16_t) * m);
    if (!header) return lp_no_memory;
    memcpy(header, lp.basis_header, sizeof(int16_t) * m);
    int16_t result;
    eta_file_sound = false;
    for (;;) {
        int32_t capacity = lp.elem_capacity;
        result = refactorize_once(m, n, c);
        if (result != lp_no_memory || lp_grow_storage(capacity + 1) != lp_ok) break;
        memcpy(lp.basis_header, header, sizeof(int16_t) * m);
    }
    free(header);
    if (result == 0) {
        eta_count_factored = lp.eta_count;
        eta_count_refactored = lp.eta_count;
        eta_file_sound = true;
    }
    return result;
}

int lp_pivot(int32_t m, int32_t q, int32_t r, double theta, const lp_pivot_log& log,
             bool penalty_only)
{
    FILE* out = lp_trace_sink();
    double* w = lp.work;
    // Precision check: the transformed column must reproduce the column's sum.
    double s = lp.col_sum[q - 1];
    double size = fabs(s);   // the largest term of the check
    for (int32_t i = 0; i < m; i++) {
        if (w[i] == 0.0) continue;
        int16_t h = lp.basis_header[i];
        double wt = h == 0 ? 1.0 : h < 0 ? -lp.col_sum[-h - 1] : lp.col_sum[h - 1];
        subtract_clean(&s, w[i] * wt);
        if (fabs(w[i] * wt) > size) size = fabs(w[i] * wt);
    }
    // On the scaled model the check is relative to its largest term: with etas of a few hundred
    // rows the rounding of sums of order one or more passes 1e-9 although the column is sound.
    float limit = tol_precision;
    if (lp.row_scale && size > 1.0) limit = (float)(tol_precision * size);
    int16_t failure = 0;
    if (fabsf((float)s) > limit && !lp.infeasible_mode) {
        failure = lp_precision;
    } else {
        // An eta vector takes at most m positions: a storage that cannot hold it grows (up to
        // lp_capacity_limit) rather than forcing a refactorisation after every few pivots.
        int32_t need = lp.eta_start[lp.eta_count] + m + 1;
        if (need >= lp.elem_capacity) lp_grow_storage(need + 1);
        if (lp.eta_start[lp.eta_count] >= lp.elem_capacity) failure = lp_no_room;
    }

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
        for (int32_t i = 0; i < m; i++)
            obj += lp.x_basic[i] * lp_basic_cost(lp.basis_header[i], penalty_only);
        fprintf(out, "%8.2lG%10.4G%8.2G%10.4lG%10.4lG", s, log.dmax, (double)log.basmax, alpha_r,
                obj);
        fprintf(out, " %5d %5d %5d %5d %5d\n", (int)q, (int)lp.last_leaving, (int)(r + 1),
                (int)last, (int)lp.iter_count);
    }
    if (lp.eta_count >= lp.eta_limit) {
        eta_file_sound = false;
        return 1;
    }
    lp.eta_count++;
    lp.eta_start[lp.eta_count] = (int16_t)(last + 1);
    lp.elem_row[last] = (int16_t)-lp.elem_row[last];
    if (lp.last_leaving != 0) {
        int32_t j = abs(lp.last_leaving);
        lp.col_start[j - 1] = (int16_t)lp_col_first(j);
    }
    lp.col_start[q - 1] = (int16_t)-lp_col_first(q);
    return 0;
}

int16_t lp_basis_save(int16_t* header, int16_t m)
{
    if (!lp.basis_header || m != lp.row_count) return lp_bad_counts;
    for (int32_t i = 0; i < m; i++) header[i] = (int16_t)abs(lp.basis_header[i]);
    return lp_ok;
}

// Appends the eta of a pivot on row r, lp.work holding the transformed column (the pivot first,
// then the other entries above tol_zero_element, the last one's row negated). Result: false when
// the storage cannot hold it.
static bool append_eta(int32_t m, int32_t r)
{
    int32_t k = lp.eta_start[lp.eta_count];
    if (k + m + 1 >= lp.elem_capacity && lp_grow_storage(k + m + 2) != lp_ok) return false;
    const double* w = lp.work;
    lp.elem_value[k] = w[r];
    lp.elem_row[k] = (int16_t)(r + 1);
    int32_t last = k;
    for (int32_t i = 0; i < m; i++) {
        if (i == r || fabsf((float)w[i]) <= tol_zero_element) continue;
        last++;
        lp.elem_value[last] = w[i];
        lp.elem_row[last] = (int16_t)(i + 1);
    }
    lp.elem_row[last] = (int16_t)-lp.elem_row[last];
    lp.eta_count++;
    lp.eta_start[lp.eta_count] = (int16_t)(last + 1);
    return true;
}

// The column-sum check of lp_pivot for column q transformed into lp.work.
static bool column_sum_holds(int32_t m, int32_t q)
{
    const double* w = lp.work;
    double s = lp.col_sum[q - 1];
    double size = fabs(s);
    for (int32_t i = 0; i < m; i++) {
        if (w[i] == 0.0) continue;
        int16_t h = lp.basis_header[i];
        double wt = h == 0 ? 1.0 : lp.col_sum[h - 1];
        subtract_clean(&s, w[i] * wt);
        if (fabs(w[i] * wt) > size) size = fabs(w[i] * wt);
    }
    float limit = tol_precision;
    if (lp.row_scale && size > 1.0) limit = (float)(tol_precision * size);
    return fabsf((float)s) <= limit;
}

// Brings the basis in header into the store by pivots on the current eta file: each of its
// columns not basic yet replaces, in the row where its transformed column is largest, a basic
// column that the basis does not hold (or an artificial variable); then the basic values are
// computed afresh. Result: true when that is done and sound; false, with the store's basis
// changed or not, when a factorisation must do it instead (a current basis with sign flips,
// too many columns to bring in, a long eta file, a small pivot, a failed column-sum check, a
// column the basis does not hold left over, or a negative basic value).
static bool restore_by_pivots(const int16_t* header, int32_t m)
{
    if (!eta_file_sound || lp.factor_count == 0 || lp.infeasible_mode || eta_count_refactored < 0)
        return false;
    for (int32_t i = 0; i < m; i++)
        if (lp.basis_header[i] < 0) return false;
    // the columns to bring in are the kept basis's columns not marked basic
    int16_t entering[restore_max_pivots];
    int32_t count = 0;
    for (int32_t i = 0; i < m; i++) {
        int32_t j = header[i];
        if (j < 1 || lp.col_start[j - 1] < 0) continue;
        if (count == restore_max_pivots) return false;
        entering[count++] = (int16_t)j;
    }
    if (lp.eta_count - eta_count_refactored + count > restore_max_etas ||
        lp.eta_count + count >= lp.eta_limit)
        return false;
    uint8_t* wanted = (uint8_t*)calloc((size_t)lp.col_count + 1, 1);
    if (!wanted) return false;
    for (int32_t i = 0; i < m; i++)
        if (header[i] >= 1) wanted[header[i]] = 1;
    bool ok = true;
    double* w = lp.work;
    for (int32_t t = 0; ok && t < count; t++) {
        int32_t q = entering[t];
        for (int32_t i = 0; i < m; i++) w[i] = 0.0;
        for (int32_t k = lp_col_first(q), end = lp_col_end(q); k < end; k++)
            w[abs(lp.elem_row[k]) - 1] = lp.elem_value[k];
        lp_transform(1);
        float amax = 0.0f, best_a = 0.0f;
        int32_t r = -1;
        for (int32_t i = 0; i < m; i++) {
            float a = fabsf((float)w[i]);
            if (a > amax) amax = a;
            int32_t h = lp.basis_header[i];
            if ((h == 0 || !wanted[h]) && a > best_a) {
                best_a = a;
                r = i;
            }
        }
        if (r < 0 || best_a <= tol_pivot || best_a < restore_pivot_share * amax ||
            !column_sum_holds(m, q) || !append_eta(m, r)) {
            ok = false;
            break;
        }
        int32_t leaving = lp.basis_header[r];
        if (leaving >= 1) lp.col_start[leaving - 1] = (int16_t)lp_col_first(leaving);
        lp.col_start[q - 1] = (int16_t)-lp_col_first(q);
        lp.basis_header[r] = (int16_t)q;
    }
    for (int32_t i = 0; ok && i < m; i++)
        if (lp.basis_header[i] >= 1 && !wanted[lp.basis_header[i]]) ok = false;
    free(wanted);
    if (!ok) return false;
    for (int32_t i = 0; i < m; i++) w[i] = lp.rhs[i] * lp_row_factor(i);
    lp_transform(1);
    for (int32_t i = 0; i < m; i++) {
        if ((float)w[i] < -tol_ratio && lp.basis_header[i] > 0) return false;
        lp.x_basic[i] = w[i];
    }
    eta_count_factored = lp.eta_count;
    return true;
}

int16_t lp_basis_restore(const int16_t* header, int16_t m)
{
    if (!lp.basis_header || m != lp.row_count) return lp_bad_counts;
    for (int32_t i = 0; i < m; i++)
        if (header[i] < 0 || header[i] > lp.col_count) return lp_bad_counts;
    int16_t* held = (int16_t*)malloc(sizeof(int16_t) * m);
    if (!held) return lp_no_memory;
    memcpy(held, lp.basis_header, sizeof(int16_t) * m);
    if (restore_by_pivots(header, m)) {
        lp_scale_x_to_model(m);
        free(held);
        return lp_ok;
    }
    memcpy(lp.basis_header, header, sizeof(int16_t) * m);
    int16_t result = lp_refactorize(m, lp.col_count, lp.elem_used);
    if (result != 0) {
        memcpy(lp.basis_header, held, sizeof(int16_t) * m);
        lp_refactorize(m, lp.col_count, lp.elem_used);
    }
    // between solves the values are in the model's units
    lp_scale_x_to_model(m);
    free(held);
    return result;
}
