// chstool slices: the slice polygons of a set as the visualizer computes them, in criterion
// values, with the frontier of each, for teachers, tests and other programs.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "chstool/chstool.h"
#include "viz/map_setup.h"
#include "viz/slice.h"
#include "viz/viz_set.h"

// "XY" or "XYS" digits 1-9 into the axis order: each criterion of the set at most once; the
// other positions take the remaining criteria in their order. Result 1 when valid.
static int parse_axes(const char* s, int n, int16_t* order)
{
    const size_t len = strlen(s);
    // Capping the length at n keeps every write to order[i] within the set's criteria.
    if (len < 2 || len > (size_t)n) return 0;
    int used[viz_max_criteria] = {0};
    for (size_t i = 0; i < len; i++) {
        if (s[i] < '1' || s[i] > '9') return 0;
        const int c = s[i] - '1';
        if (c >= n || used[c]) return 0;
        used[c] = 1;
        order[i] = (int16_t)c;
    }
    // For a set of 4 criteria, "31" stores 2 and 0 in the loop above, and the loop below adds 1
    // and 3, giving the order 2, 0, 1, 3.
    int p = (int)len;
    for (int c = 0; c < n; c++)
        if (!used[c]) order[p++] = (int16_t)c;
    return 1;
}

// "A,B,C,D" into four finite reals.
static int parse_box(const char* s, double* v)
{
    const char* p = s;
    for (int i = 0; i < 4; i++) {
        const char* end = strchr(p, ',');
        // The first three numbers must be followed by a comma and the fourth must not, so both
        // "1,2,3" and "1,2,3,4,5" are refused here.
        if ((i < 3) != (end != 0)) return 0;
        if (!chs_parse_double(p, end, &v[i])) return 0;
        if (end) p = end + 1;
    }
    // Both comparisons are strict, so a box without width or height is refused too.
    return v[0] < v[1] && v[2] < v[3];
}

// Arguments are checked as far as possible before the set is loaded; --axes and the use of --at
// depend on its number of criteria and wait until after. Results go to standard output, one block
// per slice.
int chs_slices(int argc, char** argv)
{
    const char* path = 0;
    const char* axes = 0;
    const char* box_text = 0;
    double at[viz_max_slices];
    int at_count = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (!strcmp(a, "--axes") || !strcmp(a, "--at") || !strcmp(a, "--box")) {
            if (i + 1 >= argc) return chs_error("slices", "%s wants a value (chstool slices --help)", a);
            // The next argument is taken whatever it looks like, so a negative number after --at
            // is not mistaken for an option.
            const char* v = argv[++i];
            if (!strcmp(a, "--axes")) axes = v;
            else if (!strcmp(a, "--box")) box_text = v;
            else {
                if (at_count == viz_max_slices) return chs_error("slices", "more than %d --at", (int)viz_max_slices);
                if (!chs_parse_double(v, 0, &at[at_count]))
                    return chs_error("slices", "--at wants a number, not '%s'", v);
                at_count++;
            }
        } else if (a[0] == '-' && a[1] == '-') {
            return chs_error("slices", "unknown option '%s' (chstool slices --help lists them)", a);
        } else if (!path) {
            path = a;
        } else {
            return chs_error("slices", "one set file, not also '%s'", a);
        }
    }
    if (!path) return chs_error("slices", "wants SET.chs (chstool slices --help)");
    double box[4];
    if (box_text && !parse_box(box_text, box))
        return chs_error("slices", "--box wants XLO,XHI,YLO,YHI with XLO < XHI and YLO < YHI, not '%s'", box_text);

    viz.viz_set_interactive = 0;
    viz_tables_reset();
    set_record* r = &viz.set_records[0];
    const char* own = strrchr(path, '/');
    const char* leaf = own ? own + 1 : path;
    // The description the set names is read from the set's directory, as the visualizer reads it
    // from its current directory, where the set is.
    if (own) {
        char dir[PATH_MAX];
        // The 2 counts the slash, which is kept, and the terminating zero.
        if ((size_t)(own - path) + 2 > sizeof dir)
            return chs_error("slices", "cannot open the set file %s: its path is too long", path);
        memcpy(dir, path, (size_t)(own - path) + 1);
        dir[own - path + 1] = 0;
        if (chdir(dir) != 0)
            return chs_error("slices", "cannot open the set file %s: %s", path, strerror(errno));
    }
    // The record's name is cut to viz_name_max characters, while the file itself is opened below
    // by its full leaf name.
    snprintf(r->name, sizeof r->name, "%.*s", viz_name_max, leaf);
    r->state = set_loading;
    const int16_t lr = load_set_file(0, leaf);
    if (lr != load_set_ok) return chs_viz_load_error("slices", path, leaf, r->description_name, lr);
    r->state = set_loaded;
    const int n = r->n;
    viz.viz_crit_count = (int16_t)n;
    // This must follow viz_tables_reset and the load: it needs n, and it writes straight into the
    // shared axis order.
    if (axes && !parse_axes(axes, n, viz.axis_order))
        return chs_error("slices", "--axes wants 2 to %d digits, each of the criteria 1 ... %d at most once, not '%s'",
                         n, n, axes);
    if (n < 3 && at_count) return chs_error("slices", "--at needs a set of 3 criteria or more: %s has %d", path, n);
    init_criteria_ranges();

    const int16_t xc = viz.axis_order[0], yc = viz.axis_order[1];
    float x_lo, x_hi, y_lo, y_hi;
    if (box_text) {
        x_lo = (float)box[0];
        x_hi = (float)box[1];
        y_lo = (float)box[2];
        y_hi = (float)box[3];
    } else {
        map_range(xc, &x_lo, &x_hi);
        map_range(yc, &y_lo, &y_hi);
    }
    // With two criteria there is a single slice and this array stays unset; the loop below reads
    // it only when n > 2.
    float values[viz_max_slices];
    int count = 1;
    if (n > 2) {
        if (at_count) {
            // The values keep the order given, duplicates included. chs_map sorts them because its
            // slices are painted over each other; here each is printed on its own.
            for (int i = 0; i < at_count; i++) values[i] = (float)at[i];
            count = at_count;
        } else {
            count = choose_slice_values(values);
        }
    }
    // Once is enough for all slices, since the axis pair stays the same and the loop changes only
    // the point z.
    if (prepare_projection(0, xc, yc) != 0) return chs_error("slices", "cannot compute the slices: not enough memory");

    float z[viz_max_criteria];
    // Criteria from the fourth axis position on stay at this level in every slice. The two plotted
    // ones are set to 0, and the third position gets the slice's value in the loop.
    for (int c = 0; c < n; c++) z[c] = viz.crit_table[c].levels[2];
    z[xc] = z[yc] = 0.0f;
    for (int k = 0; k < count; k++) {
        if (n > 2) {
            z[viz.axis_order[2]] = values[k];
            // Nine significant digits are enough to read a float back exactly.
            printf("slice %.9g\n", values[k]);
        } else {
            printf("slice all\n");
        }
        shift_slice_point(0, z);
        set_slice_box(0, x_lo, x_hi, y_lo, y_hi);
        slice_poly p = {0, 0};
        if (intersect_halfplanes(0, &p) == 0) {
            // An empty slice still prints its "slice" line, so a reader can count one block per
            // value.
            printf("empty\n");
            continue;
        }
        printf("at");
        for (int c = 0; c < n; c++) printf(" %.9g", z[c]);
        printf("\n");
        for (int i = 0; i < p.count; i++) printf("vertex %.9g %.9g\n", p.xy[2 * i], p.xy[2 * i + 1]);
        int16_t first, last;
        const int16_t fc = slice_frontier_scan(&p, viz.crit_table[xc].better, viz.crit_table[yc].better, &first, &last);
        // The path may run past the end of the vertex list, so the count is printed too: in a
        // polygon of 6, first 4 with count 4 means vertices 4, 5, 0, 1.
        if (fc > 0) printf("frontier %d %d %d\n", first, last, fc);
        else printf("frontier none\n");
        slice_poly_free(&p);
    }
    viz_tables_reset();
    return 0;
}
