// gorix4m's command line and the view settings file written when a run ends; see startup.h.
#include "viz/startup.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/out_file.h"
#include "screen/video.h"
#include "viz/picture.h"
#include "viz/viz_set.h"

void startup_reset(void)
{
    viz.exit_after_goal = 0;
    viz.use_detected_mode = 0;
    strcpy(viz.goal_file_name, "fix_file.dat");
    viz.view_settings_path = 0;
    viz.switch_criteria = 2;
}

static int starts_with(const char* s, const char* prefix)
{
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

// A decimal number at s (optional sign, then digits). Result 1 with *value, or 0 when there is
// no number; *end is the first character after it.
static int read_number(const char* s, long* value, const char** end)
{
    const char* p = s;
    if (*p == '-' || *p == '+') p++;
    if (*p < '0' || *p > '9') return 0;
    char* e;
    *value = strtol(s, &e, 10);
    *end = e;
    return 1;
}

// The name part of a /s argument: everything after the number, up to the first blank.
static const char* set_name_of(const char* arg, long* k, int* length)
{
    const char* name;
    if (!read_number(arg + 2, k, &name)) return 0;
    *length = (int)strcspn(name, " \t");
    return name;
}

// Names the command line gives are refused when they do not fit, never cut.
static int names_fit(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        long k;
        int length;
        if (starts_with(a, "/s") && set_name_of(a, &k, &length) && length > viz_name_max)
            return 0;
        if (starts_with(a, "/FF") && (strlen(a + 3) > goal_name_max || a[3] == 0)) return 0;
    }
    return 1;
}

static void load_switch(const char* arg, int16_t* result)
{
    long k;
    int length;
    const char* name = set_name_of(arg, &k, &length);
    if (!name || k < 1 || k > viz_set_count) return;
    set_record* r = &viz.set_records[k - 1];
    memcpy(r->name, name, (size_t)length);
    r->name[length] = 0;
    r->state = set_loading;
    int16_t rc = load_set((int16_t)(k - 1));
    if (rc == load_set_ok) r->state = set_loaded;
    if (rc == 1) {
        r->state = set_not_found;
        *result = switches_set_unreadable;
        return;
    }
    if (r->data) {
        viz.switch_criteria = r->data->crit_count;
        viz.viz_crit_count = viz.switch_criteria;
    }
}

// /p: the i-th digit d puts criterion d - 1 at position i. The criterion's former position
// takes the entry that position i held, so the order stays a permutation of the criteria; a
// digit naming no criterion of the set, or repeated, ends the switch.
static void axis_switch(const char* digits)
{
    int used = 0;
    for (int i = 0; i < viz.switch_criteria && i < viz_max_criteria; i++) {
        char c = digits[i];
        if (c < '1' || c > '9') break;
        int crit = c - '1';
        if (crit >= viz.switch_criteria || (used & (1 << crit))) break;
        used |= 1 << crit;
        for (int j = 0; j < viz_max_criteria; j++)
            if (viz.axis_order[j] == crit) {
                viz.axis_order[j] = viz.axis_order[i];
                break;
            }
        viz.axis_order[i] = (int16_t)crit;
    }
}

static void kind_switch(const char* chars)
{
    for (int i = 0; i < viz.switch_criteria && i < viz_max_criteria; i++) {
        if (chars[i] == '1') viz.crit_table[i].kind = kind_one;
        else if (chars[i] == '3') viz.crit_table[i].kind = kind_three;
        else break;
    }
}

static void level_mode_switch(const char* text)
{
    long d;
    const char* end;
    if (!read_number(text, &d, &end) || d < 0 || d > 3) d = level_mean;
    for (int i = 0; i < viz.switch_criteria && i < viz_max_criteria; i++) viz.crit_table[i].level_mode = (int16_t)d;
}

static void colour_switch(const char* digits)
{
    // Characters beyond a short value leave the colours they would have set.
    for (int i = 0; i < palette2_digits && digits[i]; i++) {
        char c = digits[i];
        viz.palettes[2][i] = (int16_t)(c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 15);
    }
}

// /VF: the vertices of set record 0 from a text file: the total number of coordinates, then
// each vertex as its criterion values. A file that cannot be read whole leaves the vertices.
static void vertex_switch(const char* path)
{
    set_record* r = &viz.set_records[0];
    if (!r->data || r->n <= 0) return;
    FILE* f = fopen(path, "r");
    if (!f) return;
    int n = r->n;
    long total;
    if (fscanf(f, "%ld", &total) != 1 || total / n < 1 || total / n > 32767) {
        fclose(f);
        return;
    }
    long count = total / n;
    float* points = (float*)malloc(sizeof(float) * (size_t)count * (size_t)n);
    if (!points) {
        printf("Bad REALLOC %d\n", 0);
        beep(600, 100);
        fclose(f);
        return;
    }
    int ok = 1;
    for (long i = 0; i < count && ok; i++)
        for (int j = 0; j < n && ok; j++) ok = fscanf(f, "%f", &points[(size_t)j * count + i]) == 1;
    fclose(f);
    if (!ok) {
        free(points);
        return;
    }
    free(r->data->points);
    r->data->points = points;
    r->data->point_count = (int16_t)count;
}

static void other_switch(const char* a)
{
    if (starts_with(a, "/m")) {
        viz.view_settings_path = a + 2;
        load_view_settings(viz.view_settings_path);
    } else if (starts_with(a, "/x")) {
        viz.exit_after_goal = 1;
    } else if (starts_with(a, "/cr")) {
        level_mode_switch(a + 3);
    } else if (starts_with(a, "/S")) {
        long n;
        const char* end;
        if (read_number(a + 2, &n, &end)) viz.palette_number = (int16_t)n;
    } else if (starts_with(a, "/C")) {
        colour_switch(a + 2);
    } else if (starts_with(a, "/VF")) {
        vertex_switch(a + 3);
    } else if (starts_with(a, "/p")) {
        axis_switch(a + 2);
    } else if (starts_with(a, "/t")) {
        kind_switch(a + 2);
    } else if (starts_with(a, "/r")) {
        viz.ui_russian = 1;
    } else if (starts_with(a, "/FF")) {
        strcpy(viz.goal_file_name, a + 3);
    }
}

int16_t parse_switches(int argc, char** argv)
{
    if (argc < 2) return switches_none;
    if (!names_fit(argc, argv)) return switches_too_long;
    int16_t result = switches_ok;
    for (int i = 1; i < argc; i++) {
        if (!starts_with(argv[i], "/s")) continue;
        load_switch(argv[i], &result);
        if (result != switches_ok) return result;
    }
    for (int i = 1; i < argc; i++) other_switch(argv[i]);
    return switches_ok;
}

// printf into the file with every line break written as carriage return and line feed.
static void put_text(FILE* f, const char* format, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    for (const char* p = buf; *p; p++) {
        if (*p == '\n') fputc('\r', f);
        fputc(*p, f);
    }
}

int16_t save_view_settings(const char* path)
{
    const set_record* r = &viz.set_records[0];
    if (r->state != set_loaded || !r->data || !r->current || r->n <= 0) return -1;
    int n = r->n < (int)viz_max_criteria ? r->n : (int)viz_max_criteria;
    out_file of;
    FILE* f = out_open(&of, path, "wb");
    if (!f) return -1;
    put_text(f, "%s&", r->name);
    for (int i = 0; i < n; i++) put_text(f, "%s&", r->data->names[i]);
    put_text(f, "\n");
    put_text(f, "%s", r->data->stamp);
    size_t len = strlen(r->data->stamp);
    if (len == 0 || r->data->stamp[len - 1] != '\n') put_text(f, "\n");
    for (int i = 0; i < n; i++) put_text(f, "%d ", viz.axis_order[i]);
    put_text(f, "\n%d %d %d\n", viz.reverse_slices, viz.palette_number, viz.fill_style);
    for (int i = 0; i < n; i++) put_text(f, "%d ", viz.crit_table[i].level_mode);
    put_text(f, "\n");
    for (int i = 0; i < n; i++) {
        for (int l = 0; l < viz_level_count; l++) put_text(f, "%g ", viz.crit_table[i].levels[l]);
        put_text(f, "\n");
    }
    for (int i = 0; i < n; i++) put_text(f, "%d ", viz.crit_table[i].kind);
    put_text(f, "\n");
    for (int i = 0; i < n; i++) put_text(f, "%d ", viz.crit_table[i].lower_from_data);
    put_text(f, "\n");
    for (int i = 0; i < n; i++) put_text(f, "%d ", viz.crit_table[i].upper_from_data);
    put_text(f, "\n%d\n%d\n", viz.intermediate_slices, viz.main_map);
    for (int i = 0; i < n; i++) put_text(f, "%g ", r->current[i]);
    put_text(f, "\n");
    return out_commit(&of) == 0 ? 0 : -1;
}
