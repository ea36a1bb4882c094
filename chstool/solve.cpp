// chstool solve: reads a model data file, replaces right-hand sides, solves once with the costs
// as read and once more for each --objective, each from the basis the previous solve left (the
// model scaled inside the solver), and prints the outcome and the non-zero structural values of
// every solve.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "chstool/chstool.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"

struct solve_objective {
    std::vector<int16_t> cols;   // structural columns, 1-based
    std::vector<float> weights;  // their costs
};

// "COL=W[,COL=W...]"
static bool parse_objective(const char* text, solve_objective* obj)
{
    const char* p = text;
    for (;;) {
        const char* comma = strchr(p, ',');
        const char* end = comma ? comma : p + strlen(p);
        const char* eq = (const char*)memchr(p, '=', end - p);
        long col;
        if (!eq || !chs_parse_long(p, eq, &col) || col < 1 || col > 32767) return false;
        double w;
        if (!chs_parse_double(eq + 1, end, &w) || fabs(w) > 3.4e38) return false;
        // A column named twice would be refused by lp_set_objective only after earlier solves
        // had printed their results.
        for (int16_t c : obj->cols)
            if (c == col) return false;
        obj->cols.push_back((int16_t)col);
        obj->weights.push_back((float)w);
        if (!comma) return true;
        p = comma + 1;
    }
}

static int usage_error(const char* what, const char* arg)
{
    return chs_error("solve", "%s '%s' (chstool solve --help)", what, arg ? arg : "");
}

// One solve's outcome line and, for an optimum, the non-zero structural values.
static void report_solve(int16_t result, int16_t m)
{
    if (result == lp_optimal && lp_check_basis(m) != lp_ok) result = lp_infeasible;
    if (result == lp_infeasible) {
        printf("infeasible\n");
        return;
    }
    if (result == lp_unbounded) {
        printf("unbounded\n");
        return;
    }
    if (result != lp_optimal) {
        int16_t lang = lp_language;
        lp_language = 1;
        printf("failed %d %s\n", (int)result, lp_message(result));
        lp_language = lang;
        return;
    }
    int32_t nstruct = lp.struct_count;
    std::vector<double> x(nstruct + 1, 0.0);
    for (int16_t i = 0; i < m; i++) {
        int16_t b = lp.basis_header[i];
        if (b >= 1 && b <= nstruct) x[b] = lp.x_basic[i];
    }
    double obj = 0.0;
    for (int32_t j = 1; j <= nstruct; j++) obj += lp.elem_value[abs(lp.col_start[j]) - 1] * x[j];
    printf("optimal %.10g\n", obj);
    for (int32_t j = 1; j <= nstruct; j++)
        if (x[j] != 0.0) printf("x %d %.10g\n", (int)j, x[j]);
}

int chs_solve(int argc, char** argv)
{
    const char* model = nullptr;
    std::vector<chs_rhs> rhs;
    std::vector<solve_objective> objectives;
    long verbosity = 0;
    for (int a = 0; a < argc; a++) {
        const char* arg = argv[a];
        if (!strcmp(arg, "--rhs") || !strcmp(arg, "--objective") || !strcmp(arg, "--verbose")) {
            if (a + 1 >= argc) return usage_error("missing value after", arg);
            const char* val = argv[++a];
            if (!strcmp(arg, "--rhs")) {
                chs_rhs r;
                if (!chs_parse_rhs(val, &r)) return usage_error("bad --rhs", val);
                rhs.push_back(r);
            } else if (!strcmp(arg, "--objective")) {
                solve_objective obj;
                if (!parse_objective(val, &obj)) return usage_error("bad --objective", val);
                objectives.push_back(obj);
            } else {
                if (!chs_parse_long(val, 0, &verbosity) || verbosity < 0 ||
                    verbosity > 3)
                    return usage_error("bad --verbose", val);
            }
        } else if (arg[0] == '-' && arg[1] == '-') {
            return usage_error("unknown option", arg);
        } else if (!model) {
            model = arg;
        } else {
            return usage_error("unexpected argument", arg);
        }
    }
    if (!model) return usage_error("missing", "MODEL");

    lp_language = 1;
    lp_verbosity = (int16_t)verbosity;
    // A teacher's model may mix thousands with fractions: the solver scales it (the values come
    // back in the model's units) and prices by its faster rules.
    lp_scaling = 1;
    lp_method = 1;
    int16_t m, n, c;
    errno = 0;
    int16_t result = lp_read_model(model, &m, &n, &c);
    if (result != lp_ok) {
        if (result == lp_no_file)
            return chs_error("solve", "cannot open the model data file %s: %s", model,
                             strerror(errno ? errno : ENOENT));
        return chs_error("solve", "the model data file %s is not valid: %s", model, lp_message(result));
    }
    if (chs_apply_rhs(rhs.data(), (int)rhs.size(), m, "solve")) {
        lp_free();
        return 1;
    }
    for (const solve_objective& o : objectives)
        for (int16_t col : o.cols)
            if (col > lp.struct_count) {
                int columns = lp.struct_count;   // lp_free clears it
                lp_free();
                return chs_error("solve", "--objective column %d outside the model's columns 1 ... %d",
                                 (int)col, columns);
            }
    int16_t prepared = lp_prepare(m, lp.struct_count, lp.struct_elems);

    for (size_t s = 0; s <= objectives.size(); s++) {
        if (s > 0 && prepared == lp_ok) {
            const solve_objective& o = objectives[s - 1];
            if (lp_set_objective(o.weights.data(), o.cols.data(), (int16_t)o.cols.size()) !=
                lp_ok) {
                lp_free();
                return chs_error("solve", "--objective names a column twice");
            }
        }
        if (prepared != lp_ok) {
            report_solve(prepared, m);
            continue;
        }
        fflush(stdout);
        report_solve(lp_solve(m, n, c), m);
    }
    fflush(stdout);
    lp_free();
    return 0;
}
