// Shared by the LP tests and the LP benchmark: a plain model record, its model data file, its
// load into the LP store, random models of several shapes, and the same model solved by GLPK.
#ifndef KELVO_TESTS_LP_LP_TESTKIT_H
#define KELVO_TESTS_LP_LP_TESTKIT_H

#include <glpk.h>
#include <stdint.h>
#include <stdio.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lp/lp_solve.h"
#include "lp/lp_store.h"

namespace lptest {

struct model {
    int m = 0;                                          // rows 1 ... m
    std::vector<std::vector<std::pair<int, double>>> cols;  // per structural column: (row, value)
    std::vector<double> cost;                           // per structural column
    std::vector<double> rhs;                            // per row
    std::vector<int> type;                              // per row: 0 <=, 1 =, 2 >=
    int nstruct() const { return (int)cols.size(); }
    int nz() const
    {
        int n = 0;
        for (auto& c : cols) n += (int)c.size() + 1;
        return n;
    }
    int k() const
    {
        int n = 0;
        for (int t : type) n += t != 1;
        return n;
    }
};

enum outcome { optimal, infeasible, unbounded, failed };

inline const char* outcome_name(outcome o)
{
    return o == optimal ? "optimal" : o == infeasible ? "infeasible"
           : o == unbounded ? "unbounded" : "failed";
}

inline std::string write_model(const model& md, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return "";
    fprintf(f, "%d %d %d %d\n", md.nstruct(), md.nz(), md.m, md.k());
    for (int j = 0; j < md.nstruct(); j++) {
        for (auto& e : md.cols[j]) fprintf(f, "%.17g %d ", e.second, e.first);
        fprintf(f, "%.17g 0\n", md.cost[j]);
    }
    for (int i = 0; i < md.m; i++) fprintf(f, "%.17g %d\n", md.rhs[i], md.type[i]);
    fclose(f);
    return path;
}

// Reads a model data file (well-formed) into a model record; false when it cannot.
inline bool read_model_file(const std::string& path, model* md)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    int nstruct, nz, m, k;
    bool ok = fscanf(f, "%d %d %d %d", &nstruct, &nz, &m, &k) == 4;
    *md = model();
    md->m = m;
    std::vector<std::pair<int, double>> col;
    for (int t = 0; ok && t < nz; t++) {
        double v;
        int r;
        ok = fscanf(f, "%lg %d", &v, &r) == 2;
        if (r != 0) {
            col.push_back({r, v});
        } else {
            md->cols.push_back(col);
            md->cost.push_back(v);
            col.clear();
        }
    }
    for (int i = 0; ok && i < m; i++) {
        double b;
        int t;
        ok = fscanf(f, "%lg %d", &b, &t) == 2;
        md->rhs.push_back(b);
        md->type.push_back(t);
    }
    fclose(f);
    return ok && md->nstruct() == nstruct;
}

// The sizes lp_read_model gave, for lp_solve.
struct loaded {
    int16_t result = 0, m = 0, n = 0, c = 0;
};

inline loaded load(const model& md, const std::string& path)
{
    loaded l;
    write_model(md, path);
    l.result = lp_read_model(path.c_str(), &l.m, &l.n, &l.c);
    remove(path.c_str());
    return l;
}

// Our outcome of the LP in the store and its objective (cost x value over structural columns).
inline outcome our_outcome(int16_t result, int16_t m, double* obj)
{
    *obj = 0.0;
    if (result == lp_infeasible) return infeasible;
    if (result == lp_unbounded) return unbounded;
    if (result != lp_optimal) return failed;
    if (lp_check_basis(m) != lp_ok) return infeasible;
    for (int16_t i = 0; i < m; i++) {
        int16_t b = lp.basis_header[i];
        if (b >= 1 && b <= lp.struct_count)
            *obj += lp.elem_value[std::abs(lp.col_start[b]) - 1] * lp.x_basic[i];
    }
    return optimal;
}

inline glp_prob* glpk_problem(const model& md)
{
    glp_prob* P = glp_create_prob();
    glp_set_obj_dir(P, GLP_MAX);
    glp_add_rows(P, md.m);
    for (int i = 0; i < md.m; i++) {
        int t = md.type[i];
        glp_set_row_bnds(P, i + 1, t == 0 ? GLP_UP : t == 1 ? GLP_FX : GLP_LO, md.rhs[i],
                         md.rhs[i]);
    }
    glp_add_cols(P, md.nstruct());
    std::vector<int> ia(1), ja(1);
    std::vector<double> ar(1);
    for (int j = 0; j < md.nstruct(); j++) {
        glp_set_col_bnds(P, j + 1, GLP_LO, 0.0, 0.0);
        glp_set_obj_coef(P, j + 1, md.cost[j]);
        for (auto& e : md.cols[j]) {
            ia.push_back(e.first);
            ja.push_back(j + 1);
            ar.push_back(e.second);
        }
    }
    glp_load_matrix(P, (int)ia.size() - 1, ia.data(), ja.data(), ar.data());
    return P;
}

inline outcome glpk_run(glp_prob* P, double* obj)
{
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    parm.presolve = GLP_OFF;
    *obj = 0.0;
    if (glp_simplex(P, &parm) != 0) {
        glp_adv_basis(P, 0);
        if (glp_simplex(P, &parm) != 0) return failed;
    }
    int s = glp_get_status(P);
    if (s == GLP_OPT) {
        *obj = glp_get_obj_val(P);
        return optimal;
    }
    if (s == GLP_NOFEAS || glp_get_prim_stat(P) == GLP_NOFEAS) return infeasible;
    if (s == GLP_UNBND) return unbounded;
    return failed;
}

// The same in exact rational arithmetic, started from GLPK's own optimal or final basis: the
// judge of every disagreement.
inline outcome glpk_exact(const model& md, double* obj)
{
    glp_prob* P = glpk_problem(md);
    double dummy;
    glpk_run(P, &dummy);
    glp_smcp parm;
    glp_init_smcp(&parm);
    parm.msg_lev = GLP_MSG_OFF;
    *obj = 0.0;
    outcome o = failed;
    if (glp_exact(P, &parm) == 0) {
        int s = glp_get_status(P);
        if (s == GLP_OPT) {
            *obj = glp_get_obj_val(P);
            o = optimal;
        } else if (s == GLP_NOFEAS || glp_get_prim_stat(P) == GLP_NOFEAS) {
            o = infeasible;
        } else if (s == GLP_UNBND) {
            o = unbounded;
        }
    }
    glp_delete_prob(P);
    return o;
}

inline outcome glpk_solve(const model& md, double* obj)
{
    glp_prob* P = glpk_problem(md);
    outcome o = glpk_run(P, obj);
    glp_delete_prob(P);
    return o;
}

inline bool close_enough(double a, double b, double rel = 1e-7)
{
    return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b));
}

// Random models. Every shape has non-negative structural variables only.
struct shape {
    int m, n;          // rows, structural columns
    double density;    // share of non-zero coefficients
    int eq_share;      // per cent of equality rows
    int ge_share;      // per cent of >= rows
    int neg_rhs;       // per cent of rows written with a negative right-hand side (negated)
    bool degenerate;   // many rows tight at one point
    bool bounded;      // a sum-of-variables row keeps the set bounded
    int decades = 0;   // rows and columns scaled by random powers of ten up to this many
    double unit = 1.0; // every coefficient multiplied by this (a model in small units)
};

// A model whose rows pass through or around a random non-negative point x0, so that it is
// feasible unless the caller breaks it; >= and = rows are met at x0.
inline model random_model(std::mt19937& rng, const shape& sh)
{
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    model md;
    md.m = sh.m + (sh.bounded ? 1 : 0);
    md.cols.assign(sh.n, {});
    md.cost.assign(sh.n, 0.0);
    std::vector<double> x0(sh.n);
    for (int j = 0; j < sh.n; j++) x0[j] = u01(rng) < 0.3 ? 0.0 : std::round(100.0 + 900.0 * u01(rng)) / 100.0;
    std::vector<std::vector<double>> a(sh.m, std::vector<double>(sh.n, 0.0));
    for (int i = 0; i < sh.m; i++) {
        bool any = false;
        for (int j = 0; j < sh.n; j++)
            if (u01(rng) < sh.density) {
                a[i][j] = std::round((u01(rng) * 2.2 - 0.4) * 1000.0) / 100.0;
                any = any || a[i][j] != 0.0;
            }
        if (!any) a[i][(int)(u01(rng) * sh.n) % sh.n] = 1.0 + std::round(u01(rng) * 500) / 100;
    }
    // Bad scaling: row i times 10^ri, column j times 10^cj (x0_j divided by it, so x0 stays a
    // point of the rows), the products spanning up to 10^-decades ... 10^decades.
    if (sh.decades > 0 || sh.unit != 1.0) {
        std::uniform_int_distribution<int> dec(-sh.decades, sh.decades);
        std::vector<double> cs(sh.n);
        for (int j = 0; j < sh.n; j++) cs[j] = std::pow(10.0, dec(rng) / 2);
        for (int i = 0; i < sh.m; i++) {
            double rs = std::pow(10.0, (dec(rng) + 1) / 2) * sh.unit;
            for (int j = 0; j < sh.n; j++) a[i][j] *= rs * cs[j];
        }
        for (int j = 0; j < sh.n; j++) x0[j] /= cs[j];
    }
    for (int i = 0; i < sh.m; i++) {
        double ax = 0.0;
        for (int j = 0; j < sh.n; j++) ax += a[i][j] * x0[j];
        int pct = (int)(u01(rng) * 100);
        int type = pct < sh.eq_share ? 1 : pct < sh.eq_share + sh.ge_share ? 2 : 0;
        double slackv = sh.degenerate && u01(rng) < 0.6 ? 0.0 : std::round(100 + 2000 * u01(rng)) / 100;
        double b = type == 1 ? ax : type == 0 ? ax + slackv : ax - slackv;
        if (sh.decades == 0 && sh.unit == 1.0) b = std::round(b * 1e4) / 1e4;   // exact for the two-decimal data
        if ((int)(u01(rng) * 100) < sh.neg_rhs) {
            // The same row written the other way round.
            for (int j = 0; j < sh.n; j++) a[i][j] = -a[i][j];
            b = -b;
            type = 2 - type;
        }
        md.rhs.push_back(b);
        md.type.push_back(type);
    }
    if (sh.bounded) {
        double s = 0.0;
        for (int j = 0; j < sh.n; j++) s += x0[j];
        md.rhs.push_back(std::round(2.0 * s + 10.0));
        md.type.push_back(0);
    }
    for (int j = 0; j < sh.n; j++) {
        for (int i = 0; i < sh.m; i++)
            if (a[i][j] != 0.0) md.cols[j].push_back({i + 1, a[i][j]});
        if (sh.bounded) md.cols[j].push_back({sh.m + 1, 1.0});
        md.cost[j] = std::round((u01(rng) * 2.0 - 0.6) * 1000.0) / 100.0;
    }
    return md;
}

// A model like the lab's: criterion columns 1, 2, 3 defined by equality rows
// y_t = sum_j w_tj x_j (w >= 0), all other costs 0, rows + 4 ... rows in all.
inline model criterion_model(std::mt19937& rng, int rows, int cols)
{
    shape sh = {rows - 4, cols - 3, 0.15, 10, 20, 10, true, true};
    model md = random_model(rng, sh);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    // y_t - sum_j w_tj x_j = 0 with non-negative weights: y_t >= 0 and bounded.
    int first = md.m;
    for (int t = 0; t < 3; t++) {
        md.m++;
        md.rhs.push_back(0.0);
        md.type.push_back(1);
        for (auto& c : md.cols)
            if (u01(rng) < 0.5) c.push_back({md.m, -std::round(u01(rng) * 500.0) / 100.0});
    }
    for (int t = 0; t < 3; t++) {
        md.cols.insert(md.cols.begin() + t, {{first + t + 1, 1.0}});
        md.cost.insert(md.cost.begin() + t, 0.0);
    }
    for (int j = 3; j < (int)md.cols.size(); j++) md.cost[j] = 0.0;
    return md;
}

}  // namespace lptest

#endif
