// Scaling of the LP inside the solver.
#include "lp/lp_scale.h"

#include <math.h>
#include <stdlib.h>

#include "lp/lp_tolerance.h"

// Scales the stored LP in place with one power-of-two factor per row and per column, and converts
// the basic variables' values between model and solver units. An element becomes a * r * s, so a
// column's variable must become x / s for the row sums to stay consistent. lp_scale_store computes
// the factors and leaves them in lp.row_scale and lp.col_scale, which the two conversions read.
// Both conversions overwrite lp.x_basic, so they must be called in turn, and they do nothing while
// no factors are stored.
int16_t lp_scaling = 0;

// Geometric-mean passes over rows and columns, at most this many, stopping early once a pass
// improves the spread of magnitudes by less than scale_gain.
static const int scale_passes = 20;
static const double scale_gain = 0.9;

// The power of two nearest to v (v > 0).
static double power_of_two(double v)
{
    int e;
    double f = frexp(v, &e);   // v = f * 2^e, 0.5 <= f < 1
    // The cut at sqrt(1/2) makes nearest mean nearest by ratio: 3 = 0.75 * 2^2 gives 4, while 2.5
    // = 0.625 * 2^2 gives 2. Multiplying by such a factor changes only the exponent, so scaling
    // adds no rounding error.
    if (f < M_SQRT1_2) e--;
    return ldexp(1.0, e);
}

// Without this test a near-zero element would set a row's or column's minimum and distort its
// mean.
static inline bool counted(double v) { return fabs(v) >= (double)tol_zero_element; }

// Spread of the scaled magnitudes: the largest ratio max/min over the rows.
static double spread(int32_t m, int32_t nstruct, const double* r, const double* s)
{
    double worst = 1.0;
    double* lo = (double*)malloc(sizeof(double) * m);
    double* hi = (double*)calloc(m, sizeof(double));
    // Returning 1, the smallest possible spread, makes a shortage of memory here merely end the
    // passes early.
    if (!lo || !hi) {
        free(lo);
        free(hi);
        return worst;
    }
    for (int32_t i = 0; i < m; i++) lo[i] = HUGE_VAL;
    // The signs of starts and row indices are dropped by abs, and the last slot before the next
    // column's start is left out.
    for (int32_t j = 1; j <= nstruct; j++)
        for (int32_t k = abs(lp.col_start[j - 1]), end = abs(lp.col_start[j]) - 1; k < end; k++) {
            if (!counted(lp.elem_value[k])) continue;
            int32_t i = abs(lp.elem_row[k]) - 1;
            double a = fabs(lp.elem_value[k]) * r[i] * s[j - 1];
            if (a < lo[i]) lo[i] = a;
            if (a > hi[i]) hi[i] = a;
        }
    for (int32_t i = 0; i < m; i++)
        if (hi[i] > 0.0 && hi[i] / lo[i] > worst) worst = hi[i] / lo[i];
    free(lo);
    free(hi);
    return worst;
}

int16_t lp_scale_store()
{
    // A second call finds row_scale set and returns 0, so the elements are never scaled twice.
    if (!lp_scaling || lp.row_scale || !lp.elem_value) return 0;
    const int32_t m = lp.row_count, n = lp.col_count, nstruct = lp.struct_count;
    double* r = (double*)malloc(sizeof(double) * m);
    double* s = (double*)malloc(sizeof(double) * n);
    double* lo = (double*)malloc(sizeof(double) * m);
    double* hi = (double*)malloc(sizeof(double) * m);
    if (!r || !s || !lo || !hi) {
        free(r);
        free(s);
        free(lo);
        free(hi);
        return lp_no_memory;
    }
    for (int32_t i = 0; i < m; i++) r[i] = 1.0;
    for (int32_t j = 0; j < n; j++) s[j] = 1.0;

    // Geometric means over the structural coefficients: rows, then columns, pass after pass.
    double before = spread(m, nstruct, r, s);
    for (int pass = 0; pass < scale_passes; pass++) {
        for (int32_t i = 0; i < m; i++) {
            lo[i] = HUGE_VAL;
            hi[i] = 0.0;
        }
        for (int32_t j = 1; j <= nstruct; j++)
            for (int32_t k = abs(lp.col_start[j - 1]), end = abs(lp.col_start[j]) - 1; k < end; k++) {
                if (!counted(lp.elem_value[k])) continue;
                int32_t i = abs(lp.elem_row[k]) - 1;
                // The old r[i] is left out because the row factor is replaced, not refined.
                double a = fabs(lp.elem_value[k]) * s[j - 1];
                if (a < lo[i]) lo[i] = a;
                if (a > hi[i]) hi[i] = a;
            }
        // Centres the row's range on 1: magnitudes 0.5 to 8 give r = 1 / sqrt(4) = 0.5, hence 0.25
        // to 4.
        for (int32_t i = 0; i < m; i++)
            if (hi[i] > 0.0) r[i] = 1.0 / sqrt(lo[i] * hi[i]);
        for (int32_t j = 1; j <= nstruct; j++) {
            double cl = HUGE_VAL, ch = 0.0;
            for (int32_t k = abs(lp.col_start[j - 1]), end = abs(lp.col_start[j]) - 1; k < end; k++) {
                if (!counted(lp.elem_value[k])) continue;
                double a = fabs(lp.elem_value[k]) * r[abs(lp.elem_row[k]) - 1];
                if (a < cl) cl = a;
                if (a > ch) ch = a;
            }
            if (ch > 0.0) s[j - 1] = 1.0 / sqrt(cl * ch);
        }
        double after = spread(m, nstruct, r, s);
        // A fall from 100 to 92 stops here, one to 85 goes on; the factors of the last pass are
        // kept either way.
        if (after > scale_gain * before) break;
        before = after;
    }
    // Equilibration: the largest magnitude of every row, then of every column, becomes 1.
    for (int32_t i = 0; i < m; i++) hi[i] = 0.0;
    for (int32_t j = 1; j <= nstruct; j++)
        for (int32_t k = abs(lp.col_start[j - 1]), end = abs(lp.col_start[j]) - 1; k < end; k++) {
            int32_t i = abs(lp.elem_row[k]) - 1;
            double a = fabs(lp.elem_value[k]) * r[i] * s[j - 1];
            if (a > hi[i]) hi[i] = a;
        }
    for (int32_t i = 0; i < m; i++) r[i] = power_of_two(hi[i] > 0.0 ? r[i] / hi[i] : 1.0);
    for (int32_t j = 1; j <= nstruct; j++) {
        double ch = 0.0;
        for (int32_t k = abs(lp.col_start[j - 1]), end = abs(lp.col_start[j]) - 1; k < end; k++) {
            double a = fabs(lp.elem_value[k]) * r[abs(lp.elem_row[k]) - 1];
            if (a > ch) ch = a;
        }
        // Replaces the column's mean factor, using the rounded row factors. With ch = 3, 1/3
        // rounds to 0.25 and the largest magnitude becomes 0.75; rounding keeps it within a factor
        // sqrt(2) of 1.
        s[j - 1] = power_of_two(ch > 0.0 ? 1.0 / ch : 1.0);
    }
    // A slack column keeps its unit coefficient: its factor undoes its row's.
    for (int32_t j = nstruct + 1; j <= n; j++) {
        // Only the column's first element is read, so a slack must have its single coefficient
        // there.
        int32_t k = abs(lp.col_start[j - 1]);
        s[j - 1] = 1.0 / r[abs(lp.elem_row[k]) - 1];
    }
    free(lo);
    free(hi);

    // Apply to the elements and recompute the column sums and the largest element.
    float largest = 0.0f;
    for (int32_t j = 1; j <= n; j++) {
        double sum = 0.0;
        for (int32_t k = abs(lp.col_start[j - 1]), end = abs(lp.col_start[j]) - 1; k < end; k++) {
            lp.elem_value[k] *= r[abs(lp.elem_row[k]) - 1] * s[j - 1];
            sum += lp.elem_value[k];
            float a = fabsf((float)lp.elem_value[k]);
            if (a >= tol_zero_element && a > largest) largest = a;
        }
        lp.col_sum[j - 1] = sum;
    }
    lp.max_element = largest;
    // The arrays now belong to lp and must not be freed here.
    lp.row_scale = r;
    lp.col_scale = s;
    return 1;
}

void lp_scale_x_to_solver(int16_t m)
{
    if (!lp.row_scale) return;
    for (int32_t i = 0; i < m; i++) {
        int32_t h = lp.basis_header[i];
        // Header 0 has no column factor; its value is measured in units of row i and so scales
        // like the row.
        if (h == 0)
            lp.x_basic[i] *= lp.row_scale[i];
        else
            lp.x_basic[i] /= lp.col_scale[abs(h) - 1];
    }
}

void lp_scale_x_to_model(int16_t m)
{
    // Exact inverse of the conversion above: with s = 0.25, a model value 3 is 12 in the solver
    // and returns as 3.
    if (!lp.row_scale) return;
    for (int32_t i = 0; i < m; i++) {
        int32_t h = lp.basis_header[i];
        if (h == 0)
            lp.x_basic[i] /= lp.row_scale[i];
        else
            lp.x_basic[i] *= lp.col_scale[abs(h) - 1];
    }
}
