// chstool goal: the decision of the goal run without the screen. The criteria, their columns and
// the model come from a set file's header and description; the goal LP is built and solved, and
// the criterion values and the first structural columns of its optimum are printed.
#include "chstool/chstool.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "approx/polytope.h"
#include "lp/goal_lp.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_format.h"
#include "setfile/set_optimum.h"
#include "setfile/set_read.h"

const float goal_tolerance = 0.001f;   // the goal run's reward per unit of signed criterion
const int goal_shown_columns = 33;     // the decision: the first 33 structural columns
const int goal_edit_limit = 64;        // --rhs options accepted in one run

// A comma-separated list of exactly `want` finite reals; 1 when it is one.
static int parse_list(const char* s, float* out, int want)
{
    int n = 0;
    const char* p = s;
    for (;;) {
        char* end = 0;
        errno = 0;
        double v = strtod(p, &end);
        if (end == p || errno != 0 || !isfinite(v) || fabs(v) > 3.4e38 || n == want) return 0;
        out[n++] = (float)v;
        if (*end == 0) break;
        if (*end != ',') return 0;
        p = end + 1;
    }
    return n == want;
}

// A comma-separated list of exactly `want` signs: "+" (1), "-" (-1) or finite reals; 1 when it
// is one.
static int parse_signs(const char* s, float* out, int want)
{
    int n = 0;
    const char* p = s;
    for (;;) {
        const char* comma = strchr(p, ',');
        const char* end = comma ? comma : p + strlen(p);
        double v;
        if (n == want) return 0;
        if (end - p == 1 && (*p == '+' || *p == '-')) v = *p == '+' ? 1.0 : -1.0;
        else if (!chs_parse_double(p, end, &v) || fabs(v) > 3.4e38) return 0;
        out[n++] = (float)v;
        if (!comma) break;
        p = comma + 1;
    }
    return n == want;
}

// Coefficient spans up to this are solved the lab's way: the regional model's is about 2e3; at
// 1e6 the unscaled solve's optimum may be off in its sixth digit.
const double goal_lab_span = 1e4;

// Largest over smallest magnitude of the structural columns' coefficients (1 when there are
// none); coefficients the solver takes for zero are left out.
static double coefficient_span(int16_t nstruct)
{
    double lo = HUGE_VAL, hi = 0.0;
    for (int32_t j = 1; j <= nstruct; j++)
        for (int32_t k = abs(lp.col_start[j - 1]), end = abs(lp.col_start[j]) - 1; k < end; k++) {
            double a = fabs(lp.elem_value[k]);
            if (a < 1e-13) continue;
            if (a < lo) lo = a;
            if (a > hi) hi = a;
        }
    return hi > 0.0 ? hi / lo : 1.0;
}

int chs_goal(int argc, char** argv)
{
    const char* set_path = 0;
    const char* goal_text = 0;
    const char* sign_text = 0;
    chs_rhs edits[goal_edit_limit];
    int edit_count = 0;
    polytope.approx_language = 1;
    lp_verbosity = 0;
    lp_language = 1;

    set_print_failures = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : 0;
        if (!strcmp(a, "--goal") && value) {
            goal_text = argv[++i];
        } else if (!strcmp(a, "--signs") && value) {
            sign_text = argv[++i];
        } else if (!strcmp(a, "--rhs") && value) {
            if (edit_count == goal_edit_limit) return chs_error("goal", "more than %d --rhs", goal_edit_limit);
            if (!chs_parse_rhs(value, &edits[edit_count]))
                return chs_error("goal", "--rhs wants ROW=VALUE, not '%s'", value);
            edit_count++;
            i++;
        } else if (a[0] == '-' && a[1] == '-') {
            return chs_error("goal", "unknown or incomplete option '%s' (chstool goal --help)", a);
        } else if (!set_path) {
            set_path = a;
        } else {
            return chs_error("goal", "one set file, not also '%s'", a);
        }
    }
    if (!set_path || !goal_text)
        return chs_error("goal", "wants SET.chs and --goal G1,G2,... (chstool goal --help)");

    // The names for the output; set_read then checks the rest and gives the columns.
    set_header h;
    FILE* f = fopen(set_path, "rb");
    if (!f) return chs_error("goal", "cannot open the set file %s: %s", set_path, strerror(errno));
    int16_t hr = set_header_read(f, &h, 1);
    fclose(f);
    if (hr != set_header_ok)
        return chs_error("goal", "the set file %s is not valid: %s", set_path,
                         set_message(hr == set_header_few ? set_msg_few : set_msg_format));
    char data_name[set_data_name_size];
    int16_t state = set_read(set_path, "lpm", data_name, crit_columns);
    if (state <= 0) {
        if (state == set_no_memory) return chs_error("goal", "%s: not enough memory", set_path);
        return chs_set_error("goal", set_path);
    }
    const int16_t k = crit_count;
    float goal[approx_max_criteria];
    float signs[approx_max_criteria];
    for (int t = 0; t < k; t++) signs[t] = polytope.crit_sign[t] != 0 ? (float)polytope.crit_sign[t] : 1.0f;
    approx_free();
    if (!parse_list(goal_text, goal, k))
        return chs_error("goal", "--goal wants %d comma-separated numbers, not '%s'", k, goal_text);
    if (sign_text && !parse_signs(sign_text, signs, k))
        return chs_error("goal", "--signs wants %d comma-separated signs (+ or -) or numbers, not '%s'",
                         k, sign_text);

    // The goal run's own LP, solved as the lab solves it, so that the decision is the lab's; a
    // model whose coefficients span more than goal_lab_span (a teacher's may mix thousands of
    // hectares with fractions), or one that the lab's way leaves without an optimum, is solved
    // scaled, by the solver's faster rules, the decision coming back in the model's units.
    int16_t m, n, c, nstruct;
    int16_t r = lp_ok;
    for (int attempt = 0; attempt < 2; attempt++) {
        errno = 0;
        r = goal_read_model(data_name, &m, &n, &c, &nstruct, k, crit_columns, signs);
        if (r != lp_ok) {
            int e = errno;
            lp_free();
            return chs_model_error("goal", data_name, set_path, r, e);
        }
        const int16_t model_rows = (int16_t)(m - k);
        if (chs_apply_rhs(edits, edit_count, model_rows, "goal")) {
            lp_free();
            return 1;
        }
        goal_build_lp(k, crit_columns, goal, signs, (double)goal_tolerance, m, nstruct);
        if (attempt == 0 && coefficient_span(nstruct) > goal_lab_span) {
            lp_free();
            continue;
        }
        lp_scaling = (int16_t)attempt;
        lp_method = (int16_t)attempt;
        r = lp_solve(m, n, c);
        if (r == lp_optimal && lp_check_basis(m) == lp_ok) break;
        lp_free();
    }
    lp_scaling = 0;
    lp_method = 0;
    if (r != lp_optimal) return chs_error("goal", "the goal LP has no decision: %s", lp_message(r));
    if (!lp.elem_value)
        return chs_error("goal", "the goal LP has no decision: %s", lp_message(lp_infeasible));

    float values[approx_max_criteria];
    r = set_optimum_point(values, crit_columns, k, lp.basis_header, lp.x_basic, m);
    const int shown = nstruct < goal_shown_columns ? nstruct : goal_shown_columns;
    int16_t columns[goal_shown_columns];
    float x[goal_shown_columns];
    for (int j = 0; j < shown; j++) columns[j] = (int16_t)(j + 1);
    if (r == set_optimum_ok)
        r = set_optimum_point(x, columns, (int16_t)shown, lp.basis_header, lp.x_basic, m);
    lp_free();
    if (r != set_optimum_ok)
        return chs_error("goal", "the goal LP has no decision: %s", lp_message(lp_infeasible));
    for (int t = 0; t < k; t++) printf("criterion %d %s %.7g\n", t + 1, chs_name_text(h.names[t]), values[t]);
    for (int j = 0; j < shown; j++) printf("x %d %.7g\n", j + 1, x[j]);
    return 0;
}
