// chstool approx: the attainable-set run without the screen. Reads the input set file and the
// model it names, runs the refinement with one LP per direction and writes the output set file.
#include "chstool/chstool.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "approx/approx.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"

const int rhs_edit_limit = 64;   // --rhs options accepted in one run

// Which cancellation of facet distances the run uses (--tolerance).
enum tolerance_choice {
    tolerance_auto,       // the standard one, and the fine one once the standard one is seen
                          // to resolve less than the precision asked at the set's scale
    tolerance_standard,   // the lab's own throughout
    tolerance_fine        // the fine one throughout
};

// 1 when a and b are the same existing file, however they are named.
static int same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int chs_approx(int argc, char** argv)
{
    const char* input = 0;
    const char* output = 0;
    chs_rhs edits[rhs_edit_limit];
    int edit_count = 0;
    int resume = 0;
    // Each LP from the optimal basis of the nearest earlier direction: the same set in far fewer
    // pivots; "previous" is the lab's own sequence (each LP from the basis the last one left).
    int16_t lp_start = set_start_nearest;
    // (unless given: auto, but standard with the lab's LP sequence, so that --lp-start previous
    // alone still writes the lab's own set)
    tolerance_choice tolerance = tolerance_auto;
    bool tolerance_given = false;
    // The lab's settings for its attainable-set run.
    polytope.precision = 0.0001f;
    polytope.vertex_limit = 128;
    polytope.facet_check = 0;
    polytope.progress_level = 0;
    polytope.free_spares = 1;
    polytope.approx_language = 1;
    lp_verbosity = 0;
    lp_language = 1;
    set_print_failures = 0;

    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : 0;
        long n;
        double x;
        if (!strcmp(a, "--rhs")) {
            if (edit_count == rhs_edit_limit) return chs_error("approx", "more than %d --rhs", rhs_edit_limit);
            if (!value || !chs_parse_rhs(value, &edits[edit_count]))
                return chs_error("approx", "--rhs wants ROW=VALUE, not '%s'", value ? value : "");
            edit_count++;
            i++;
        } else if (!strcmp(a, "--precision")) {
            if (!value || !chs_parse_double(value, 0, &x) || x <= 0)
                return chs_error("approx", "--precision wants a positive number, not '%s'", value ? value : "");
            polytope.precision = (float)x;
            i++;
        } else if (!strcmp(a, "--vertex-limit")) {
            if (!value || !chs_parse_long(value, 0, &n) || n < 0 || n > 32767)
                return chs_error("approx", "--vertex-limit wants 0 ... 32767, not '%s'", value ? value : "");
            polytope.vertex_limit = (int32_t)n;
            i++;
        } else if (!strcmp(a, "--facet-check")) {
            polytope.facet_check = 1;
        } else if (!strcmp(a, "--resume")) {
            resume = 1;
        } else if (!strcmp(a, "--lp-start")) {
            if (value && !strcmp(value, "nearest"))
                lp_start = set_start_nearest;
            else if (value && !strcmp(value, "previous"))
                lp_start = set_start_previous;
            else
                return chs_error("approx", "--lp-start wants nearest or previous, not '%s'", value ? value : "");
            i++;
        } else if (!strcmp(a, "--tolerance")) {
            if (value && !strcmp(value, "auto"))
                tolerance = tolerance_auto;
            else if (value && !strcmp(value, "standard"))
                tolerance = tolerance_standard;
            else if (value && !strcmp(value, "fine"))
                tolerance = tolerance_fine;
            else
                return chs_error("approx", "--tolerance wants auto, standard or fine, not '%s'",
                                 value ? value : "");
            tolerance_given = true;
            i++;
        } else if (!strcmp(a, "--progress")) {
            if (!value || !chs_parse_long(value, 0, &n) || n < 0 || n > 3)
                return chs_error("approx", "--progress wants 0 ... 3, not '%s'", value ? value : "");
            polytope.progress_level = (int16_t)n;
            i++;
        } else if (a[0] == '-' && a[1] == '-') {
            return chs_error("approx", "unknown option '%s' (chstool approx --help lists them)", a);
        } else if (!input) {
            input = a;
        } else if (!output) {
            output = a;
        } else {
            return chs_error("approx", "one input and one output set file, not also '%s'", a);
        }
    }
    if (!tolerance_given && lp_start == set_start_previous) tolerance = tolerance_standard;
    if (!input || !output)
        return chs_error("approx", "wants INPUT.chs and OUTPUT.chs (chstool approx --help)");
    // Rewriting the input replaces the lab's header-only input by a finished set, or a set by
    // its continuation: only on request.
    if (!resume && same_file(input, output))
        return chs_error("approx", "the output %s is the input %s itself; give another output, or "
                         "--resume to continue the input's set in place (its old content is kept "
                         "as the backup)", output, input);

    char data_name[set_data_name_size];
    int16_t state = set_read(input, "lpm", data_name, crit_columns);
    if (state <= 0) {
        if (state == set_no_memory) return chs_error("approx", "%s: not enough memory", input);
        return chs_set_error("approx", input);
    }
    // A stored polytope is resumed as it is: it belongs to the model it was computed for.
    if (state == set_start_body && edit_count > 0) {
        approx_free();
        return chs_error("approx", "--rhs cannot change %s: it already holds a set computed for "
                         "its own right-hand sides, which would be resumed; start from a "
                         "header-only input such as inlabr9.chs", input);
    }
    int16_t m, n, c;
    errno = 0;
    int16_t r = lp_read_model(data_name, &m, &n, &c);
    if (r != lp_ok) {
        int e = errno;
        approx_free();
        return chs_model_error("approx", data_name, input, r, e);
    }
    if (chs_apply_rhs(edits, edit_count, m, "approx")) {
        lp_free();
        approx_free();
        return 1;
    }
    r = lp_prepare(m, lp.struct_count, lp.struct_elems);
    if (r != lp_ok) {
        lp_free();
        approx_free();
        return chs_error("approx", "the model %s cannot be prepared: %s", data_name, lp_message(r));
    }

    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    long solved = 0;
    // The lab's own sequence solves the model as given by the lab's rules; the faster start also
    // scales it, so that a teacher's model mixing thousands with fractions is solved, and prices
    // by Devex on kept reduced costs.
    set_compute_rules(lp_start);
    set_compute_begin(lp_start, m, crit_count);
    polytope.distance_tolerance = tolerance == tolerance_fine ? tol_relative_fine : tol_relative;
    long switched_at = -1;        // LPs solved when the run took the fine tolerance (-1 never)
    float standard_resolution = 0.0f;
    // a polytope continued with the fine tolerance from the start may have been settled by a
    // coarser one, so its settled facets are measured again
    if (tolerance == tolerance_fine && state == approx_resume) approx_reopen_settled();
    r = set_compute_refine(m, n, c, tolerance == tolerance_auto, &state, &solved, &switched_at,
                           &standard_resolution);
    if (r != lp_optimal) {
        set_compute_end();
        lp_free();
        approx_free();
        return chs_error("approx", "an LP of the run failed: %s; no set written", lp_message(r));
    }
    set_compute_end();
    lp_free();
    // The outcome is told whatever follows, so a run that cannot be stored still says how it
    // ended and how far it came.
    long vertices = 0;
    for (vertex* v = polytope.vertex_list; v; v = v->next) vertices++;
    // The outcome claims no more than the set holds: below the resolution at its scale the
    // precision asked cannot be told from zero.
    float reached = approx_precision_reached();
    if (state == approx_over && reached > polytope.precision)
        printf("outcome %d %s within %.3g, not %.3g: the tolerance resolves no less at this "
               "set's scale\n", state, approx_message(state), reached, polytope.precision);
    else
        printf("outcome %d %s\n", state, approx_message(state));
    printf("vertices %ld facets %ld lps %ld\n", vertices, (long)polytope.facet_count, solved);
    printf("precision reached %.3g asked %.3g\n", reached, polytope.precision);
    if (polytope.distance_tolerance == tol_relative)
        printf("tolerance standard: a distance within %.3g of its largest term counts as 0\n",
               tol_relative);
    else if (switched_at < 0)
        printf("tolerance fine: a distance within %.3g of its largest term counts as 0\n",
               tol_relative_fine);
    else
        printf("tolerance fine: a distance within %.3g of its largest term counts as 0, from LP "
               "%ld on: the standard %.3g resolves only %.3g at this set's scale\n",
               tol_relative_fine, switched_at + 1, tol_relative, standard_resolution);
    if (state == approx_top_limit) {
        static const char* const limit_names[] = {"", "vertex identifiers", "facets", "stored points"};
        if (polytope.file_limit != approx_limit_none)
            printf("note: one more vertex would have passed the set file's limit of %ld %s; the "
                   "set reached so far is written, coarser than asked\n",
                   (long)polytope.count_limit, limit_names[polytope.file_limit]);
        else
            printf("note: the vertex limit of %ld was reached before the precision; the set is "
                   "coarser than asked\n", (long)polytope.vertex_limit);
    }
    fflush(stdout);
    // Only a run that ended by its precision or by a limit leaves a usable set.
    if (state != approx_over && state != approx_top_limit) {
        approx_free();
        return chs_error("approx", "the run failed: outcome %d %s; no set written", state,
                         approx_message(state));
    }

    int16_t w = set_write(output);
    if (w != set_write_ok) {
        approx_free();
        const set_failure& f = set_last_failure;
        if (f.message == set_msg_data && !strcmp(f.role, "output"))
            return chs_error("approx", "cannot write the output set file %s: the set holds %s, "
                             "more than the %ld a set file can count", output, f.detail,
                             (long)approx_file_limit);
        return chs_set_error("approx", input);
    }
    approx_free();
    return 0;
}
