// chstool approx: the attainable-set run without the screen. Reads the input set file and the
// model it names, runs the refinement with one LP per direction and writes the output set file.
#include "chstool/chstool.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "approx/approx.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_compute.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"

static const char approx_usage[] =
    "usage: chstool approx INPUT.chs OUTPUT.chs [--rhs ROW=VALUE]... [--precision P]\n"
    "                      [--vertex-limit N] [--facet-check] [--progress LEVEL]\n";

const int rhs_edit_limit = 64;   // --rhs options accepted in one run

int chs_approx(int argc, char** argv)
{
    const char* input = 0;
    const char* output = 0;
    chs_rhs edits[rhs_edit_limit];
    int edit_count = 0;
    // The lab's settings for its attainable-set run.
    precision = 0.0001f;
    vertex_limit = 128;
    facet_check = 0;
    progress_level = 0;
    free_spares = 1;
    approx_language = 1;
    lp_verbosity = 0;
    lp_language = 1;

    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : 0;
        long n;
        double x;
        if (!strcmp(a, "--rhs")) {
            if (!value || edit_count == rhs_edit_limit || !chs_parse_rhs(value, &edits[edit_count])) {
                fprintf(stderr, "chstool approx: --rhs wants ROW=VALUE\n");
                return 1;
            }
            edit_count++;
            i++;
        } else if (!strcmp(a, "--precision")) {
            if (!value || !chs_parse_double(value, 0, &x) || x <= 0) {
                fprintf(stderr, "chstool approx: --precision wants a positive number\n");
                return 1;
            }
            precision = (float)x;
            i++;
        } else if (!strcmp(a, "--vertex-limit")) {
            if (!value || !chs_parse_long(value, 0, &n) || n < 0 || n > 32767) {
                fprintf(stderr, "chstool approx: --vertex-limit wants 0 ... 32767\n");
                return 1;
            }
            vertex_limit = (int32_t)n;
            i++;
        } else if (!strcmp(a, "--facet-check")) {
            facet_check = 1;
        } else if (!strcmp(a, "--progress")) {
            if (!value || !chs_parse_long(value, 0, &n) || n < 0 || n > 3) {
                fprintf(stderr, "chstool approx: --progress wants 0 ... 3\n");
                return 1;
            }
            progress_level = (int16_t)n;
            i++;
        } else if (a[0] == '-' && a[1] == '-') {
            fprintf(stderr, "chstool approx: unknown option '%s'\n%s", a, approx_usage);
            return 1;
        } else if (!input) {
            input = a;
        } else if (!output) {
            output = a;
        } else {
            fprintf(stderr, "%s", approx_usage);
            return 1;
        }
    }
    if (!input || !output) {
        fprintf(stderr, "%s", approx_usage);
        return 1;
    }

    char data_name[set_data_name_size];
    int16_t state = set_read(input, "lpm", data_name, crit_columns);
    if (state <= 0) {
        if (state == set_no_memory) printf("%s", approx_message(approx_no_memory));
        printf("\n");
        return 1;
    }
    int16_t m, n, c;
    int16_t r = lp_read_model(data_name, &m, &n, &c);
    if (r != lp_ok) {
        printf("%s %s\n", lp_message(r), data_name);
        approx_free();
        return 1;
    }
    if (chs_apply_rhs(edits, edit_count, m, "approx")) {
        lp_free();
        approx_free();
        return 1;
    }
    r = lp_prepare(m, lp.struct_count, lp.struct_elems);
    if (r != lp_ok) {
        printf("%s\n", lp_message(r));
        lp_free();
        approx_free();
        return 1;
    }

    for (int t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    long solved = 0;
    state = approx_step(approx_direction, approx_point, state);
    while (state == approx_solve) {
        r = set_compute_round(m, n, c, &state);
        if (r != lp_optimal) {
            printf("%s\n", lp_message(r));
            lp_free();
            approx_free();
            return 1;
        }
        solved++;
    }
    lp_free();

    int16_t w = set_write(output);
    if (w != set_write_ok) {
        printf("\n");
        approx_free();
        return 1;
    }
    long vertices = 0;
    for (vertex* v = vertex_list; v; v = v->next) vertices++;
    // The outcome claims no more than the set holds: below the resolution at its scale the
    // precision asked cannot be told from zero.
    float reached = approx_precision_reached();
    if (state == approx_over && reached > precision)
        printf("outcome %d %s within %.3g, not %.3g: the tolerance resolves no less at this "
               "set's scale\n", state, approx_message(state), reached, precision);
    else
        printf("outcome %d %s\n", state, approx_message(state));
    printf("vertices %ld facets %ld lps %ld\n", vertices, (long)facet_count, solved);
    printf("precision reached %.3g asked %.3g\n", reached, precision);
    approx_free();
    return 0;
}
