// chstool check: judges a set file: the checksum, the consistency rule, every vertex on the inner
// side of every facet, unit normals, support points at their facets' estimates, and the incidence
// bits against the vertices that lie on each facet. Prints each problem; 0 only for a sound file.
// Which vertices lie on a facet depends on the cancellation of distances the set was computed
// with, which the file does not record: the incidence is sound when it names every vertex on
// its facet by the standard tolerance or, failing that, by the fine one (the vertices a finer
// cancellation finds on a facet are a subset), and the check says which.
#include "chstool/chstool.h"

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "approx/approx.h"
#include "base/scaled.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"

const double check_distance = 1e-4;   // relative to the size of the terms of a distance
const double check_unit = 1e-4;       // allowed deviation of a normal's length from 1
// The fine tolerance is judged in the hull update's own arithmetic (products in single precision,
// summed in double, as facet_sum): at its size a distance summed from double products differs
// by as much as the tolerance itself. This share of it leaves room for the offsets' last move.
const float fine_share = 0.9f;
// A reach measured by the LPs may exceed the precision a run reported by the single-precision
// rounding of its estimates: the optimum's criterion values narrowed to single precision and each
// product rounded, half a unit in the last place each, so at most this share of the terms' sum.
const double reach_rounding = FLT_EPSILON;
const int check_rhs_limit = 64;        // --rhs options accepted

// Distance of point p from facet f and the size of its terms (for the relative tolerance).
static double distance(const set_body* b, long f, long p, double* size)
{
    const int k = b->crit_count;
    const long F = b->facet_count, V = b->point_count;
    double d = b->facets[k * F + f];
    *size = fabs(d);
    for (int t = 0; t < k; t++) {
        double term = (double)b->facets[t * F + f] * b->points[t * V + p];
        d += term;
        if (fabs(term) > *size) *size = fabs(term);
    }
    if (*size < 1.0) *size = 1.0;
    return d;
}

// Whether the vertex p lies on facet f by the fine tolerance: its sum as the hull update forms
// it is within fine_share of that tolerance's cancellation bound or of tol_on_facet.
static bool on_facet_fine(const set_body* b, long f, long p)
{
    const int k = b->crit_count;
    const long F = b->facet_count, V = b->point_count;
    float offset = b->facets[k * F + f];
    double sum = offset;
    float m = fabsf(offset);
    for (int t = 0; t < k; t++) {
        float term = b->facets[t * F + f] * b->points[t * V + p];
        sum += term;
        if (fabsf(term) > m) m = fabsf(term);
    }
    if (m != 0.0f && fabs(sum) <= (double)scaled_by(m, fine_share * tol_relative_fine)) return true;
    return (float)fabs(sum) <= fine_share * tol_on_facet;
}

// The tolerances a set's incidence is judged by.
enum incidence_rule { rule_standard, rule_fine };

// The vertices that lie on a facet by the rule but that the incidence does not name, each printed
// when print is set. The vertices hold the identifiers first_id, first_id + 1, ... in file order.
static long unnamed_vertices(const set_body* b, incidence_rule rule, long first_id, bool print)
{
    const long F = b->facet_count, V = b->point_count;
    long count = 0;
    for (long f = 0; f < F; f++) {
        const int k = b->crit_count;
        if (b->facets[(k + 1) * F + f] == ideal_mark) continue;
        long j = 0;
        for (long p = 0; p < V; p++) {
            if (b->owners[p] != -1) continue;
            long id = first_id + j++;
            if (id < 0) continue;   // a surplus vertex has no bit (reported apart)
            if ((b->incidence[(id / 32) * F + f] >> (31 - id % 32)) & 1) continue;
            bool on;
            if (rule == rule_standard) {
                double size;
                on = fabs(distance(b, f, p, &size)) <= tol_on_facet * size;
            } else {
                on = on_facet_fine(b, f, p);
            }
            if (!on) continue;
            count++;
            if (print)
                printf("facet %ld: vertex %ld lies on it, but the incidence does not name it\n",
                       f + 1, p + 1);
        }
    }
    return count;
}

// The set's reach beyond its facets, measured by one LP per facet of b (the set file path) in its
// normal's direction on the model its description names, with the right-hand sides edited as
// given: prints the largest distance of an optimum beyond its facet and, with within >= 0,
// judges it against that precision. Result: the problems found (a failed LP is one); -1 when the
// model cannot be read (a message on standard error).
static long measure_reach(const char* path, const set_body* b, const chs_rhs* edits, int edit_count,
                          double within)
{
    char data_name[set_data_name_size];
    set_print_failures = 0;
    lp_language = 1;
    int16_t state = set_read(path, "lpm", data_name, crit_columns);
    approx_free();
    if (state <= 0) {
        if (state == set_no_memory) return chs_error("check", "%s: not enough memory", path), -1;
        return chs_set_error("check", path), -1;
    }
    int16_t m, n, c;
    errno = 0;
    int16_t r = lp_read_model(data_name, &m, &n, &c);
    if (r != lp_ok) {
        int e = errno;
        return chs_model_error("check", data_name, path, r, e), -1;
    }
    if (chs_apply_rhs(edits, edit_count, m, "check")) {
        lp_free();
        return -1;
    }
    r = lp_prepare(m, lp.struct_count, lp.struct_elems);
    if (r != lp_ok) {
        lp_free();
        return chs_error("check", "the model %s cannot be prepared: %s", data_name, lp_message(r)), -1;
    }
    lp_verbosity = 0;
    lp_scaling = 1;
    const int k = b->crit_count;
    const long F = b->facet_count;
    long problems = 0, measured = 0, worst_facet = -1;
    double worst = 0.0;
    bool worst_beyond = false;
    for (long f = 0; f < F; f++) {
        if (b->facets[(k + 1) * F + f] == ideal_mark) continue;
        float d[approx_max_criteria];
        for (int t = 0; t < k; t++) d[t] = b->facets[t * F + f];
        r = lp_set_objective(d, crit_columns, (int16_t)k);
        if (r == lp_ok) r = lp_solve(m, n, c);
        if (r != lp_optimal) {
            printf("facet %ld: the LP in its direction gives no optimum: %s\n", f + 1, lp_message(r));
            problems++;
            continue;
        }
        double y[approx_max_criteria] = {0};
        for (int16_t i = 0; i < m; i++)
            for (int t = 0; t < k; t++)
                if (lp.basis_header[i] == crit_columns[t]) y[t] = lp.x_basic[i];
        double offset = b->facets[k * F + f];
        double reach = offset, terms = fabs(offset);
        for (int t = 0; t < k; t++) {
            reach += (double)d[t] * y[t];
            terms += fabs((double)d[t] * y[t]);
        }
        bool beyond = within >= 0 && reach > within + reach_rounding * terms;
        if (beyond) {
            printf("facet %ld: the set reaches %.3g beyond it, more than %.3g\n", f + 1, reach, within);
            problems++;
        }
        if (measured == 0 || reach > worst) {
            worst = reach;
            worst_facet = f + 1;
            worst_beyond = beyond;
        }
        measured++;
    }
    lp_free();
    if (measured > 0)
        printf("reach %.3g: by one LP per facet (%ld), the set lies at most this far beyond a facet "
               "(facet %ld)%s\n", worst, measured, worst_facet,
               within < 0 ? "" : worst_beyond ? "" : ", within the precision");
    return problems;
}

int chs_check(int argc, char** argv)
{
    const char* path = 0;
    bool reach = false;
    double within = -1;
    chs_rhs edits[check_rhs_limit];
    int edit_count = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : 0;
        if (!strcmp(a, "--reach")) {
            reach = true;
        } else if (!strcmp(a, "--within")) {
            if (!value || !chs_parse_double(value, 0, &within) || within < 0)
                return chs_error("check", "--within wants a precision >= 0, not '%s'", value ? value : "");
            reach = true;
            i++;
        } else if (!strcmp(a, "--rhs")) {
            if (edit_count == check_rhs_limit) return chs_error("check", "more than %d --rhs", check_rhs_limit);
            if (!value || !chs_parse_rhs(value, &edits[edit_count]))
                return chs_error("check", "--rhs wants ROW=VALUE, not '%s'", value ? value : "");
            edit_count++;
            i++;
        } else if (a[0] == '-' && a[1] == '-') {
            return chs_error("check", "unknown option '%s' (chstool check --help lists them)", a);
        } else if (!path) {
            path = a;
        } else {
            return chs_error("check", "one set file, not also '%s'", a);
        }
    }
    if (!path) return chs_error("check", "wants one set file (chstool check --help)");
    if (edit_count > 0 && !reach)
        return chs_error("check", "--rhs only changes the model --reach measures on");
    set_header h;
    set_body b;
    int has_body = 0;
    if (chs_load_set("check", path, &h, &b, &has_body)) return 1;
    if (!has_body) {
        printf("header only: sound\n");
        return 0;
    }
    const int k = h.crit_count;
    const long F = b.facet_count, V = b.point_count;
    long problems = 0;
    if (b.checksum_stored != b.checksum_computed) {
        printf("checksum stored %08X, facets sum to %08X\n", b.checksum_stored, b.checksum_computed);
        problems++;
    }
    long vertices = 0;
    for (long p = 0; p < V; p++)
        if (b.owners[p] == -1) vertices++;
    if (vertices > b.top_count) {
        printf("%ld vertices but only %d identifiers\n", vertices, b.top_count);
        problems++;
    }
    // The vertices hold the last identifiers issued, oldest first; earlier identifiers belong to
    // the directions of the start (no stored point).
    const long first_id = b.top_count - vertices;
    for (long f = 0; f < F; f++) {
        float estimate = b.facets[(k + 1) * F + f];
        double norm = 0;
        for (int t = 0; t < k; t++) norm += (double)b.facets[t * F + f] * b.facets[t * F + f];
        if (estimate == ideal_mark && norm == 0) continue;   // the ideal facet
        if (fabs(sqrt(norm) - 1.0) > check_unit) {
            printf("facet %ld: normal of length %.9g\n", f + 1, sqrt(norm));
            problems++;
        }
        long j = 0;
        for (long p = 0; p < V; p++) {
            double size;
            double d = distance(&b, f, p, &size);
            if (b.owners[p] == f + 1) {
                if (fabs(d - estimate) > check_distance * size) {
                    printf("facet %ld: support point %ld lies %.9g beyond it, estimate %.9g\n",
                           f + 1, p + 1, d, estimate);
                    problems++;
                }
                continue;
            }
            if (b.owners[p] != -1) continue;
            long id = first_id + j++;
            // The file states how far its facets may miss their vertices (max_inconsistency,
            // the largest half-spread a facet was centred on); within it a vertex is no fault.
            double allowed = check_distance * size;
            double stated = (double)b.max_inconsistency * 1.001;
            if (stated > allowed) allowed = stated;
            if (d > allowed) {
                printf("facet %ld: vertex %ld lies %.9g outside\n", f + 1, p + 1, d);
                problems++;
                continue;
            }
            // a surplus vertex (already reported) has no identifier, so no bit to judge
            if (id < 0) continue;
            int bit = (b.incidence[(id / 32) * F + f] >> (31 - id % 32)) & 1;
            if (bit && -d > allowed) {
                printf("facet %ld: incidence names vertex %ld, which lies %.9g inside\n", f + 1,
                       p + 1, -d);
                problems++;
            }
        }
    }
    // Within the on-facet tolerance either way a vertex lies on the facet and must be named; a
    // vertex farther beyond, though within check_distance, is no vertex of the facet (the hull
    // update would have found the facet visible from it).
    const char* rule_text = "standard";
    float rule_tolerance = tol_relative;
    if (unnamed_vertices(&b, rule_standard, first_id, false) > 0) {
        rule_text = "fine";
        rule_tolerance = tol_relative_fine;
        long unnamed = unnamed_vertices(&b, rule_fine, first_id, true);
        problems += unnamed;
        if (unnamed)
            printf("(the incidence misses these vertices by the standard tolerance %.3g and by "
                   "the fine one %.3g)\n", tol_relative, tol_relative_fine);
    }
    if (reach && F > 0) {
        long found = measure_reach(path, &b, edits, edit_count, within);
        if (found < 0) {
            set_body_free(&b);
            return 1;
        }
        problems += found;
    }
    set_body_free(&b);
    if (problems) {
        printf("%ld problem%s\n", problems, problems == 1 ? "" : "s");
        return 1;
    }
    printf("sound: %ld facets, %ld vertices, %ld support points; incidence by the %s tolerance "
           "(a vertex within %.3g of a distance's largest term lies on its facet)\n", F, vertices,
           V - vertices, rule_text, rule_tolerance);
    return 0;
}
