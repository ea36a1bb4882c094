// chstool map: a decision map as a picture. Loads the set as gorix4m does, prepares the view
// as its main loop does, draws the maps and the colour legend with the visualizer's own drawing
// on the built-in EGA device (no window) and writes the screen as a PNG.
#include "chstool/chstool.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>


#include "base/out_file.h"
#include "platform/ega_device.h"
#include "platform/shot.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "viz/map_view.h"
#include "viz/viz_set.h"

// The directory of this program (with its trailing '/') into dir, or "" when unknown.
static void program_dir(char* dir, size_t cap)
{
    dir[0] = 0;
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = 0;
    char* slash = strrchr(path, '/');
    if (!slash) return;
    slash[1] = 0;
    snprintf(dir, cap, "%s", path);
}

#ifndef KELVO_DATA_FROM_BIN   // the installed lab's data files, relative to chstool's directory
#define KELVO_DATA_FROM_BIN "../share/kelvo"
#endif

// Loads the three fonts of the visualizer from beside the program (the build's run directory),
// else from the installed lab's data directory, else from the current directory. Result 0, or
// 1 when ega.fnt cannot be had.
static int load_fonts(void)
{
    static const char* const files[] = {"ega.fnt", "cga.fnt", "cga_ver.fnt"};
    char dir[PATH_MAX];
    program_dir(dir, sizeof dir);
    for (int i = 0; i < 3; i++) {
        char path[2 * PATH_MAX];
        snprintf(path, sizeof path, "%s%s", dir, files[i]);
        uint8_t* image = load_file(path);
        if (!image && dir[0]) {
            snprintf(path, sizeof path, "%s%s/%s", dir, KELVO_DATA_FROM_BIN, files[i]);
            image = load_file(path);
        }
        if (!image) image = load_file(files[i]);
        if (!image && i == 0) return 1;
    }
    return 0;
}

enum {
    picture_height_4_3 = 480,   // the screen's rows stretched to the 4:3 shape of its monitor
};

// The output path made absolute (the set is loaded from its own directory).
static int absolute_path(const char* path, char* out, size_t cap)
{
    if (path[0] == '/') return snprintf(out, cap, "%s", path) < (int)cap;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 0;
    return snprintf(out, cap, "%s/%s", cwd, path) < (int)cap;
}

// Splits "dir/name.chs" into the directory to load from and the set's base name.
static int split_set_path(const char* path, char* dir, size_t dcap, char* base, size_t bcap)
{
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    size_t len = strlen(name);
    if (len < 5 || strcmp(name + len - 4, ".chs") != 0) return 0;
    if (len - 4 > viz_name_max || len - 4 >= bcap) return 0;
    memcpy(base, name, len - 4);
    base[len - 4] = 0;
    size_t dlen = slash ? (size_t)(slash - path) + 1 : 0;
    if (dlen >= dcap) return 0;
    memcpy(dir, path, dlen);
    dir[dlen] = 0;
    return 1;
}

// The lab's description (outputr9.mcd, made from the template outputr9.mc0 beside it) gets the
// scale of farmers' income from the lab's goal run, 100 / the largest income of the set's
// vertices, so that income reads in per cent of its maximum for any land areas. The shipped
// description holds the value for the areas 30 and 10; a set computed for other areas gets its
// own here, as in the lab. Other descriptions are used as they are.
static void lab_income_scale(set_record* s)
{
    if (strcmp(s->description_name, "outputr9") != 0 || access("outputr9.mc0", R_OK) != 0) return;
    if (!s->description || s->n < 1) return;
    float top = s->maximum[0];
    if (!(top > 0.0f) || !isfinite(100.0f / top)) return;
    s->description->entries[s->crit_map[0]].scale = 100.0f / top;
}

int chs_map(int argc, char** argv)
{
    const char* set_path = 0;
    const char* out_path = 0;
    const char* axes = 0;
    int layout = view_large;
    float at[viz_max_slices];
    int at_count = 0;
    int palette = -1;
    int raw = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : 0;
        long n;
        double x;
        if (!strcmp(a, "--axes")) {
            if (!value) return chs_error("map", "--axes wants digits such as 213, not ''");
            axes = value;
            i++;
        } else if (!strcmp(a, "--layout")) {
            if (value && !strcmp(value, "large")) {
                layout = view_large;
            } else if (value && chs_parse_long(value, 0, &n) && (n == 1 || n == 3 || n == 9)) {
                layout = (int)n;
            } else {
                return chs_error("map", "--layout wants 1, 3, 9 or large, not '%s'", value ? value : "");
            }
            i++;
        } else if (!strcmp(a, "--at")) {
            if (!value || !chs_parse_double(value, 0, &x))
                return chs_error("map", "--at wants a number, not '%s'", value ? value : "");
            if (at_count == viz_max_slices) return chs_error("map", "more than %d --at", (int)viz_max_slices);
            at[at_count++] = (float)x;
            i++;
        } else if (!strcmp(a, "--palette")) {
            if (!value || !chs_parse_long(value, 0, &n) || n < 0 || n > 2)
                return chs_error("map", "--palette wants 0, 1 or 2, not '%s'", value ? value : "");
            palette = (int)n;
            i++;
        } else if (!strcmp(a, "--raw")) {
            raw = 1;
        } else if (a[0] == '-' && a[1] == '-') {
            return chs_error("map", "unknown option '%s' (chstool map --help lists them)", a);
        } else if (!set_path) {
            set_path = a;
        } else if (!out_path) {
            out_path = a;
        } else {
            return chs_error("map", "one set file and one picture, not also '%s'", a);
        }
    }
    if (!set_path || !out_path) return chs_error("map", "wants SET.chs and OUT.png (chstool map --help)");
    char dir[PATH_MAX], base[viz_name_max + 1], out[PATH_MAX + 2];
    if (!split_set_path(set_path, dir, sizeof dir, base, sizeof base))
        return chs_error("map", "the set file %s cannot be shown: it must be named NAME.chs with at most %d "
                         "characters before .chs", set_path, (int)viz_name_max);
    if (!absolute_path(out_path, out, sizeof out))
        return chs_error("map", "cannot write the picture %s: its path is too long", out_path);
    if (load_fonts() != 0) {
        char pdir[PATH_MAX];
        program_dir(pdir, sizeof pdir);
        return chs_error("map", "cannot draw: the font ega.fnt is neither beside chstool, nor in the "
                         "installed lab's data (%s%s), nor in the current directory", pdir,
                         KELVO_DATA_FROM_BIN);
    }
    // The set and the description it names are read from the set's directory, as gorix4m
    // reads them from its current directory.
    if (dir[0] && chdir(dir) != 0) return chs_error("map", "cannot open the set file %s: %s", set_path, strerror(errno));

    viz.viz_set_interactive = 0;
    viz_tables_reset();
    set_record* s = &viz.set_records[0];
    snprintf(s->name, sizeof s->name, "%s", base);
    s->state = set_loading;
    int16_t r = load_set(0);
    if (r != load_set_ok) {
        s->state = r == 1 ? set_not_found : set_loading;
        char chs[viz_name_max + 8];
        snprintf(chs, sizeof chs, "%s.chs", base);
        return chs_viz_load_error("map", set_path, chs, s->description_name, r);
    }
    s->state = set_loaded;
    viz.viz_crit_count = s->n;
    int n = s->n;
    lab_income_scale(s);

    if (axes) {
        // Like /p, except that a criterion named twice or outside the set is refused.
        int len = (int)strlen(axes);
        int used[viz_max_criteria] = {0};
        if (len < 2 || len > n) return chs_error("map", "--axes wants 2 to %d digits, not '%s'", n, axes);
        for (int i = 0; i < len; i++) {
            int d = axes[i] - '1';
            if (d < 0 || d >= n || used[d])
                return chs_error("map", "--axes wants each of the criteria 1 ... %d at most once, not '%s'", n, axes);
            used[d] = 1;
        }
        // The positions not named keep the criteria left over, in their order.
        int pos = 0;
        for (int i = 0; i < len; i++) viz.axis_order[pos++] = (int16_t)(axes[i] - '1');
        for (int c = 0; c < n; c++)
            if (!used[c]) viz.axis_order[pos++] = (int16_t)c;
    }
    if (palette >= 0) viz.palette_number = (int16_t)palette;
    // The slices are drawn in the order of their values, the better ones over the others, so
    // values given in any order are put in rising order first (else a larger slice drawn later
    // would cover the smaller ones).
    for (int i = 1; i < at_count; i++)
        for (int k = i; k > 0 && at[k - 1] > at[k]; k--) {
            float t = at[k];
            at[k] = at[k - 1];
            at[k - 1] = t;
        }
    switch (map_view_prepare(layout, at, at_count)) {
    case map_view_ok: break;
    case map_view_bad_layout:
        if (at_count > 0 && n < 3)
            return chs_error("map", "--at needs a set of 3 criteria or more: %s has %d", set_path, n);
        return chs_error("map", "--layout %d needs a set of %d criteria or more: %s has %d", layout,
                         layout == 3 ? 4 : 5, set_path, n);
    default: return chs_error("map", "cannot draw the maps: not enough memory");
    }

    gr_bind_entry(ega_request, mode_table[gr_mode_ega].driver);
    gr_setmode(gr_mode_ega);
    map_view_draw(layout);
    // Through a temporary file renamed over the target, as every other output: a failed write
    // leaves the old picture, and nothing planted under a temporary name is written through.
    out_file of;
    if (!out_open(&of, out, "wb"))
        return chs_error("map", "cannot write the picture %s: %s", out_path, strerror(errno));
    if (shot_write_file(of.fp, raw ? (int)ega_height : (int)picture_height_4_3) != 0) {
        int e = errno ? errno : EIO;
        out_abort(&of);
        return chs_error("map", "cannot write the picture %s: %s", out_path, strerror(e));
    }
    if (out_commit(&of) != 0)
        return chs_error("map", "cannot write the picture %s: %s", out_path, strerror(errno));
    return 0;
}
