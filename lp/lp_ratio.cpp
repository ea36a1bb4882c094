// The ratio test of the simplex solver.
#include "lp/lp_ratio.h"

#include <math.h>

#include <cmath>

#include "base/scaled.h"
#include "lp/lp_tolerance.h"
#include "lp/lp_transform.h"

void lp_column_transform(const lp_solve_run& run, int32_t q)
{
    double* w = lp.work;
    for (int32_t i = 0; i < run.m; i++) w[i] = 0.0;
    for (int32_t k = lp_col_first(q), end = lp_col_end(q); k < end; k++)
        w[abs(lp.elem_row[k]) - 1] = lp.elem_value[k];
    lp_transform(1);
}

// Order of the basic variables for the smallest-index rule: columns by number, then the
// artificial and sign-flipped ones by row.
static int32_t bland_key(int16_t header, int32_t row)
{
    return header > 0 ? header : 32768 + row;
}

lp_ratio_result lp_ratio_test(const lp_solve_run& run)
{
    const int32_t m = run.m;
    const double* w = lp.work;
    lp_ratio_result res = {-1, 0.0f, 0.0f, 0.0, 0.0};
    int32_t& r = res.r;
    float& pbest = res.pbest;
    double& xbest = res.xbest;
    double& theta = res.theta;
    float amax = 0.0f;
    for (int32_t i = 0; i < m; i++) {
        float aa = fabsf((float)w[i]);
        if (aa > amax) amax = aa;
    }
    res.amax = amax;
    // A penalised variable held at zero level limits the step whichever way its alpha points.
    for (int look = 0; look < 2 && r < 0; look++) {
        float floor_a = look == 0 ? tol_pivot : scaled_by(amax, tol_rel_pivot);
        if (look == 1 && floor_a < tol_zero_element) floor_a = tol_zero_element;
        for (int32_t i = 0; i < m; i++) {
            double wi = w[i];
            double x = lp.x_basic[i];
            if (run.hold_zero_level && lp_penalised(i) && fabs(x) <= lp_zero_level &&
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
            if (run.lowest_index && r >= 0 && take) {
                // Ties of ratio go to the variable with the smallest number (artificials last).
                double t_i = x / wi;
                if (std::fabs(t_i - theta) <= 1e-12 * (1.0 + std::fabs(theta)) &&
                    bland_key(lp.basis_header[i], i) > bland_key(lp.basis_header[r], r))
                    take = false;
            } else if (run.lowest_index && r >= 0 && !take) {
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
    return res;
}
