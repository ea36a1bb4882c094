// The factorisation of the basis into the eta file: triangular basis columns become eta vectors
// in place (unit columns cost nothing), the remaining "spikes" get an L and a U eta each after
// the model's positions. Called by the solver whenever the eta file is full or the costs
// changed the model (factor_count 0).
#include "lp/lp_factor.h"
#include "lp/lp_message.h"
#include "lp/lp_store.h"
#include "lp/lp_tolerance.h"
#include "lp/lp_transform.h"

#include <math.h>
#include <stdlib.h>

#include "base/scaled.h"

// tol_zero_element and tol_pivot are the solver's own (lp/lp_tolerance.h).
static const float tol_unit = 1e-11f;           // a single coefficient this close to 1 is a unit
// Triangular pivot against the column's largest. At 1/100 the growth along a chain of in-place
// columns compounds: on bases of a few hundred rows a fresh factorisation then gave basic values
// off by hundreds, each refactorisation flipped them, and solves wandered for ten times the
// pivots they need or reached the pivot limit. The lab's sets are the same at 1/10.
static const float tri_pivot_share = 0.1f;
static const float spike_pivot_share = 1e-10f;  // spike pivot against its column's largest
static const int16_t artificial_mark = 0x4000;  // keeps an artificial row from looking free

// Per-run state of one factorisation.
struct factor_run {
    int32_t m, n, c;
    int32_t basic;       // basic columns (basis positions 0 ... basic-1)
    int32_t tri;         // slots taken counting up (triangular columns, then L etas)
    int32_t tri_cols;    // triangular columns accepted
    int32_t spikes;      // columns set aside (stack in eta_start[m-1] downwards)
    int32_t in_place;    // coefficients of the columns used in place
};

static inline int32_t absi(int32_t v) { return v < 0 ? -v : v; }

// A coefficient the model keeps although it is (nearly) zero touches no row: counted, a zero in a
// singleton row would leave its column without a pivot ("damage") in a basis that is sound.
static inline bool touches_row(int32_t k)
{
    return fabsf((float)lp.elem_value[k]) > tol_zero_element;
}

// Moves column d out of the active set onto the spike stack.
static void push_spike(factor_run* f, int32_t d)
{
    lp.eta_start[f->m - 1 - f->spikes] = (int16_t)d;
    f->spikes++;
}

// Removes column d from the active set and decrements the rows it touches that are still free;
// returns the last row (0-based) that dropped to 1, or -1.
static int32_t remove_column(int32_t d)
{
    int32_t dropped = -1;
    int32_t first = lp.basic_start[d];
    int32_t len = lp.col_len[d];
    lp.col_len[d] = 0;
    for (int32_t k = first; k < first + len; k++) {
        int32_t r = absi(lp.elem_row[k]) - 1;
        if (touches_row(k) && lp.row_len[r] > 0) {
            lp.row_len[r]--;
            if (lp.row_len[r] == 1) dropped = r;
        }
    }
    return dropped;
}

// Lists of each row in the scratch area: positions row_first[i] ... row_first[i+1]-1 of
// elem_row hold the basis positions that touch row i, in increasing order.
static int16_t* row_list(int32_t i) { return lp.elem_row + lp.row_first[i]; }
static int32_t row_list_len(int32_t i) { return lp.row_first[i + 1] - lp.row_first[i]; }

// A singleton row R: its one active column is pivoted there when a pivot large enough exists,
// else set aside. Result 0, -7 or -8; *next gets a row that dropped to 1 after an accepted pivot.
static int16_t take_singleton(factor_run* f, int32_t R, int32_t* next)
{
    *next = -1;
    int32_t d = -1;
    const int16_t* list = row_list(R);
    for (int32_t t = 0, len = row_list_len(R); t < len; t++)
        if (lp.col_len[list[t]] > 0) {
            d = list[t];
            break;
        }
    if (d < 0) return lp_damage;
    int32_t first = lp.basic_start[d];
    int32_t len = lp.col_len[d];
    int32_t best = -1;
    float pmax = 0.0f, colmax = 0.0f;
    for (int32_t k = first; k < first + len; k++) {
        float a = fabsf((float)lp.elem_value[k]);
        if (a > colmax) colmax = a;
    }
    // A column whose coefficients are all below the absolute pivot tolerance (a model in small
    // units) is judged against its own scale instead.
    float floor_a = tol_pivot;
    float share = scaled_by(colmax, tri_pivot_share);
    if (share < floor_a) floor_a = share > tol_zero_element ? share : tol_zero_element;
    for (int32_t k = first; k < first + len; k++) {
        int32_t r = absi(lp.elem_row[k]) - 1;
        float a = fabsf((float)lp.elem_value[k]);
        if (lp.row_len[r] == 1 && a > floor_a && a > pmax) {
            pmax = a;
            best = k;
        }
    }
    int32_t dropped = remove_column(d);
    if (best < 0) return lp_pivot_not_found;
    if (pmax <= scaled_by(colmax, tri_pivot_share)) {
        push_spike(f, d);
        return 0;
    }
    int32_t j = lp.basis_header[d];
    int32_t prow = absi(lp.elem_row[best]) - 1;
    lp.row_len[prow] = (int16_t)-j;
    FILE* out = lp_trace_sink();
    if (len == 1 && fabsf((float)(lp.elem_value[best] - 1.0)) <= tol_unit) {
        lp.eta_start[f->tri] = 0;
        if (lp_verbosity > 2) fprintf(out, "        *1");
    } else {
        double v = lp.elem_value[best];
        int16_t rr = lp.elem_row[best];
        lp.elem_value[best] = lp.elem_value[first];
        lp.elem_row[best] = lp.elem_row[first];
        lp.elem_value[first] = v;
        lp.elem_row[first] = rr;
        int32_t last = first + len - 1;
        lp.elem_row[last] = (int16_t)-absi(lp.elem_row[last]);
        lp.eta_start[f->tri] = (int16_t)first;
        f->in_place += len;
        if (lp_verbosity > 2) fprintf(out, " %9g", v);
    }
    f->tri++;
    f->tri_cols++;
    *next = dropped;
    return 0;
}

// Picks the spike among the active columns touching a row of the smallest length: the longest
// column, ties to the one whose largest coefficient in such rows is smaller (the first one met,
// rows in order, on equal ones). The lengths are found first, so that only the longest columns'
// coefficients are looked at, each once.
static int32_t choose_spike(int32_t m, int32_t shortest)
{
    int32_t best_len = 0;
    for (int32_t i = 0; i < m; i++) {
        if (lp.row_len[i] != shortest) continue;
        const int16_t* list = row_list(i);
        for (int32_t t = 0, len = row_list_len(i); t < len; t++)
            if (lp.col_len[list[t]] > best_len) best_len = lp.col_len[list[t]];
    }
    if (best_len <= 0) return -1;
    int32_t best = -1;
    float best_max = 0.0f;
    for (int32_t i = 0; i < m; i++) {
        if (lp.row_len[i] != shortest) continue;
        const int16_t* list = row_list(i);
        for (int32_t t = 0, len = row_list_len(i); t < len; t++) {
            int32_t d = list[t];
            if (lp.col_len[d] != best_len || d == best) continue;
            float cmax = 0.0f;
            for (int32_t k = lp.basic_start[d]; k < lp.basic_start[d] + best_len; k++)
                if (lp.row_len[absi(lp.elem_row[k]) - 1] == shortest) {
                    float a = fabsf((float)lp.elem_value[k]);
                    if (a > cmax) cmax = a;
                }
            if (best < 0 || cmax < best_max) {
                best = d;
                best_max = cmax;
            }
        }
    }
    return best;
}

lp_factor_size lp_last_factor = {0, 0, 0};

// The rows where a transformed spike has entries, in increasing order (kept from one
// factorisation to the next; it only grows).
struct spike_rows {
    int32_t* row;
    int32_t capacity;
};
static spike_rows spike_nz = {nullptr, 0};

static bool spike_rows_for(int32_t m)
{
    if (m <= spike_nz.capacity) return true;
    int32_t* r = (int32_t*)realloc(spike_nz.row, sizeof(int32_t) * m);
    if (!r) return false;
    spike_nz.row = r;
    spike_nz.capacity = m;
    return true;
}

int16_t lp_factorize(int16_t m16, int16_t n16, int16_t c16)
{
    factor_run f = {m16, n16, c16, 0, 0, 0, 0, 0};
    int32_t m = f.m;
    lp.infeasible_mode = 0;
    FILE* out = lp_trace_sink();

    // Compaction of the basis into positions 0 ... basic-1.
    for (int32_t i = 0; i < m; i++) lp.row_len[i] = 0;
    int32_t total = 0;
    for (int32_t i = 0; i < m; i++) {
        int32_t h = lp.basis_header[i];
        if (h == 0) {
            lp.row_len[i] = (int16_t)(lp.row_len[i] - artificial_mark);
            continue;
        }
        int32_t j = absi(h);
        if (j > f.n) return lp_damage;
        int32_t d = f.basic++;
        int32_t first = absi(lp.col_start[j - 1]);
        int32_t len = absi(lp.col_start[j]) - 1 - first;
        lp.basic_start[d] = (int16_t)first;
        lp.col_len[d] = (int16_t)len;
        bool any = false;
        for (int32_t k = first; k < first + len; k++) {
            if (!touches_row(k)) continue;
            int32_t r = absi(lp.elem_row[k]) - 1;
            lp.row_len[r]++;
            any = true;
        }
        if (!any) lp.col_len[d] = 0;   // nothing to pivot on: the column drops out
        total += len;
        lp.basis_header[i] = 0;
        lp.basis_header[d] = (int16_t)j;
    }
    if (total + f.c > lp.elem_capacity) return lp_no_memory;

    // Row lists after the model's positions.
    lp.row_first[0] = (int16_t)(f.c + 1);
    int32_t start = f.c + 1;
    for (int32_t i = 0; i < m; i++) {
        int32_t len = lp.row_len[i] < 0 ? lp.row_len[i] + artificial_mark : lp.row_len[i];
        lp.row_first[i + 1] = (int16_t)start;   // start of row i while the lists fill
        start += len;
    }
    for (int32_t d = 0; d < f.basic; d++) {
        int32_t first = lp.basic_start[d];
        for (int32_t k = first; k < first + lp.col_len[d]; k++) {
            if (!touches_row(k)) continue;
            int32_t r = absi(lp.elem_row[k]) - 1;
            lp.elem_row[lp.row_first[r + 1]] = (int16_t)d;
            lp.row_first[r + 1]++;
        }
    }
    for (int32_t s = 0; s <= 3 * m; s++) lp.eta_start[s] = 0;
    // Columns with no coefficient can never be pivoted: they drop out of the basis.
    int32_t empty = 0;
    for (int32_t d = 0; d < f.basic; d++)
        if (lp.col_len[d] == 0) empty++;

    // Triangularisation.
    int32_t pending = -1;   // a row that dropped to 1, processed next
    // Rows below this one are pivoted or artificial: a row's length never turns positive again.
    int32_t first_free = 0;
    while (f.tri_cols + f.spikes + empty < f.basic) {
        if (pending < 0) {
            int32_t shortest = 0;
            while (first_free < m && lp.row_len[first_free] <= 0) first_free++;
            for (int32_t i = first_free; i < m; i++) {
                int32_t len = lp.row_len[i];
                if (len > 0 && (shortest == 0 || len < lp.row_len[shortest - 1])) {
                    shortest = i + 1;
                    if (len == 1) break;
                }
            }
            if (shortest == 0) break;
            int32_t R = shortest - 1;
            if (lp.row_len[R] > 1) {
                int32_t d = choose_spike(m, lp.row_len[R]);
                if (d < 0) return lp_damage;
                push_spike(&f, d);
                pending = remove_column(d);
                continue;
            }
            pending = R;
        }
        int32_t next;
        int32_t spikes_before = f.spikes;
        int16_t result = take_singleton(&f, pending, &next);
        if (result != 0) return result;
        pending = f.spikes == spikes_before ? next : -1;
    }

    // Spikes, last set aside first.
    int32_t free_pos = f.c + 1;
    int32_t u_written = 0;
    double* w = lp.work;
    if (f.spikes > 0 && !spike_rows_for(m)) return lp_no_memory;
    int32_t* nz = spike_nz.row;
    int32_t nz_count = 0;   // entries of the last spike; the rest of w is zero
    if (f.spikes > 0)
        for (int32_t i = 0; i < m; i++) w[i] = 0.0;
    for (int32_t t = 0; t < f.spikes; t++) {
        int32_t slot = m - f.spikes + t;
        int32_t d = lp.eta_start[slot];
        lp.eta_start[slot] = 0;
        for (int32_t e = 0; e < nz_count; e++) w[nz[e]] = 0.0;
        nz_count = 0;
        int32_t first = lp.basic_start[d];
        int32_t j = lp.basis_header[d];
        int32_t len = absi(lp.col_start[j]) - 1 - first;
        for (int32_t k = first; k < first + len; k++) w[absi(lp.elem_row[k]) - 1] = lp.elem_value[k];
        lp.eta_count = (int16_t)f.tri;
        lp_transform(1);
        int32_t prow = -1, upart = 0, cands = 0;
        float pmax = 0.0f, emax = 0.0f;
        for (int32_t i = 0; i < m; i++) {
            float a = fabsf((float)w[i]);
            if (a <= tol_zero_element) {
                w[i] = 0.0;
                continue;
            }
            if (a > emax) emax = a;
            nz[nz_count++] = i;
            if (lp.row_len[i] < 0) {
                upart++;
            } else {
                cands++;
                if (a > pmax) {
                    pmax = a;
                    prow = i;
                }
            }
        }
        if (prow < 0 || pmax <= scaled_by(emax, spike_pivot_share)) {
            if (lp_verbosity > 2) fprintf(out, "%s", lp_message(lp_msg_rejected));
            continue;
        }
        if (free_pos + upart + cands + 1 >= lp.elem_capacity) return lp_no_memory;
        // The U eta: 1.0 at the pivot row, then the U part (a run of one element when the
        // column has nothing left in the pivoted rows).
        {
            int32_t k = free_pos;
            lp.elem_value[k] = 1.0;
            lp.elem_row[k] = (int16_t)(prow + 1);
            for (int32_t e = 0; e < nz_count; e++) {
                int32_t i = nz[e];
                if (lp.row_len[i] < 0) {
                    k++;
                    lp.elem_value[k] = w[i];
                    lp.elem_row[k] = (int16_t)(i + 1);
                }
            }
            lp.elem_row[k] = (int16_t)-lp.elem_row[k];
            lp.eta_start[m + f.spikes - 1 - u_written] = (int16_t)free_pos;
            free_pos = k + 1;
        }
        u_written++;
        int32_t k = free_pos;
        lp.elem_value[k] = w[prow];
        lp.elem_row[k] = (int16_t)(prow + 1);
        for (int32_t e = 0; e < nz_count; e++) {
            int32_t i = nz[e];
            if (lp.row_len[i] >= 0 && i != prow) {
                k++;
                lp.elem_value[k] = w[i];
                lp.elem_row[k] = (int16_t)(i + 1);
            }
        }
        lp.elem_row[k] = (int16_t)-lp.elem_row[k];
        lp.eta_start[f.tri] = (int16_t)free_pos;
        f.tri++;
        free_pos = k + 1;
        lp.row_len[prow] = (int16_t)-j;
        if (lp_verbosity > 2) fprintf(out, " %9g", w[prow]);
    }

    // Header: pivoted rows name their column, the others get their artificial variable.
    lp.eta_count = (int16_t)(m + f.spikes);
    for (int32_t s = f.tri; s < m; s++) lp.eta_start[s] = 0;
    for (int32_t i = 0; i < m; i++) {
        int32_t j = -lp.row_len[i];
        lp.basis_header[i] = (int16_t)(j >= 1 && j <= f.n ? j : 0);
    }
    lp.eta_start[lp.eta_count] = (int16_t)free_pos;
    lp_last_factor.elements = free_pos - (f.c + 1) + f.in_place;
    lp_last_factor.end = free_pos;
    lp_last_factor.serial++;
    lp.factor_count = (int16_t)(lp.factor_count + 1);
    if (lp_verbosity > 1) {
        if (lp_verbosity > 2) fprintf(out, "\n");
        fprintf(out, "%s\n  %6d %6d %6d %6d %6d\n", lp_message(lp_msg_factor_head),
                (int)lp.factor_count, (int)f.basic, (int)f.spikes, (int)total, (int)f.in_place);
        if (lp_verbosity > 2) fprintf(out, "\n");
    }
    return 0;
}
