// One round of the attainable-set run.
#include "setfile/set_compute.h"

#include "approx/approx.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_optimum.h"

int16_t set_compute_round(int16_t m, int16_t n, int16_t c, int16_t* state)
{
    int16_t r = lp_set_objective(approx_direction, crit_columns, crit_count);
    if (r == lp_ok) r = lp_solve(m, n, c);
    if (r != lp_optimal) return r;
    if (set_optimum_point(approx_point, crit_columns, crit_count, lp.basis_header, lp.x_basic, m) !=
        set_optimum_ok)
        return lp_infeasible;
    *state = approx_step(approx_direction, approx_point, approx_point_ready);
    return lp_optimal;
}
