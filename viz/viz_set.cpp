// The set table, the criterion display table and the view settings file; see viz_set.h.
#include "viz/viz_set.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/in_file.h"
#include "screen/keyboard.h"


// Powers of ten of the display grid, by decimals digit.
static const float grid_power[6] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f};
// One grid step per decimals digit; divided by a criterion's scale it gives the display unit in
// set values.
static const float grid_step[6] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};

// The decimals digit's value: '0' .. '5', anything below '0' counts as 0, above '5' as 5.
static int digit_of(char decimals)
{
    if (decimals < '0') return 0;
    if (decimals > '5') return 5;
    return decimals - '0';
}


// Follows crit_map from criterion c of record s to its description entry, and gives null when any
// link is absent or out of range. The pointer leads into the record's own description, which
// load_set_file replaces, so it must not be kept across a reload.
const crit_entry* crit_entry_of(int16_t s, int16_t c)
{
    if (s < 0 || s >= viz_set_count) return 0;
    const set_record* r = &viz.set_records[s];
    if (r->state != set_loaded || !r->description || !r->crit_map || c < 0 || c >= r->n) return 0;
    int16_t e = r->crit_map[c];
    if (e < 0 || e >= r->description->entry_count) return 0;
    return &r->description->entries[e];
}

void viz_tables_reset(void)
{
    for (set_record& r : viz.set_records) {
        // Freed before the memset, which would otherwise wipe the only pointers to the record's
        // buffers.
        viz_record_free(&r);
        memset(&r, 0, sizeof r);
    }
    for (crit_display& c : viz.crit_table) c = display_defaults;
    for (int i = 0; i < viz_max_criteria; i++) viz.axis_order[i] = (int16_t)i;
    memset(viz.slice_values, 0, sizeof viz.slice_values);
    viz.slice_value_count = 0;
    viz.viz_crit_count = 2;
    viz.reverse_slices = 0;
    viz.palette_number = 1;
    viz.fill_style = 0;
    viz.intermediate_slices = 0;
    viz.main_map = 0;
    viz.map_count = 1;
    viz.max_layout = 1;
    viz.view_loaded = 0;
}

static void say(const char* text)
{
    if (viz.viz_set_interactive) {
        fputs(text, stdout);
        fflush(stdout);
    }
}

// Fills the record in stages: set data, criteria description, per-criterion arrays, name matching,
// then ranges and means. A failure at any stage releases the record and returns a nonzero code, so
// no half-built set remains. The state field is not set to loaded here; load_switch does that
// after a load_set_ok.
int16_t load_set_file(int16_t k, const char* chs_path)
{
    if (k < 0 || k >= viz_set_count || !chs_path || !chs_path[0]) return load_set_bad_record;
    set_record* r = &viz.set_records[k];
    viz_record_free(r);

    r->data = (set_data*)calloc(1, sizeof(set_data));
    if (!r->data) return -set_viz_memory;
    int16_t rc = read_set_file(chs_path, r->data, r->description_name);
    if (rc < 0) {
        viz_record_free(r);
        // The reader's codes are negative and are handed on with the sign turned: -1 becomes the 1
        // that load_switch takes as a set not found.
        return (int16_t)-rc;
    }
    const set_data* d = r->data;
    // A slice needs two different criteria for x and y, and the display tables hold
    // viz_max_criteria entries, so both limits are checked before n is used as an index bound.
    // Both cases return the same code.
    if (d->crit_count < 2 || d->crit_count > viz_max_criteria) {
        viz_record_free(r);
        return load_set_few_criteria;
    }
    if (d->point_count < 1) {
        // The mean and every range would be 0/0: nothing could be shown.
        say("No vertices!!!\n");
        viz_record_free(r);
        return load_set_no_vertices;
    }
    r->n = d->crit_count;

    char mcd[set_base_size + 8];
    // The description's name comes out of the set file just read, not from chs_path, so the set
    // file has to be read first.
    snprintf(mcd, sizeof mcd, "%s.mcd", r->description_name);
    r->description = (crit_description*)calloc(1, sizeof(crit_description));
    if (!r->description) {
        say("Mem-5!!!\n");
        viz_record_free(r);
        return load_set_desc_memory;
    }
    rc = read_criteria_file(mcd, r->description);
    if (rc < 0) {
        if (viz.viz_set_interactive) {
            printf("%d\n", rc);
            fflush(stdout);
            // Waits for a key so that the printed code can be read before the program goes on.
            key_read();
        }
        viz_record_free(r);
        return (int16_t)-rc;
    }

    const int n = r->n;
    r->crit_map = (int16_t*)calloc((size_t)n, sizeof(int16_t));
    r->current = (float*)calloc((size_t)n, sizeof(float));
    r->minimum = (float*)calloc((size_t)n, sizeof(float));
    r->maximum = (float*)calloc((size_t)n, sizeof(float));
    r->mean = (float*)calloc((size_t)n, sizeof(float));
    // The five arrays are tested together; if one is missing, the whole record is released,
    // including those that were obtained.
    if (!r->crit_map || !r->current || !r->minimum || !r->maximum || !r->mean) {
        say("MEM->22\n");
        viz_record_free(r);
        return load_set_memory;
    }

    // Ties each criterion of the set to the description entry with exactly the same name, case
    // included. The two files may list criteria in different orders; of duplicate entries the
    // first is taken, and one unmatched criterion refuses the whole set.
    for (int i = 0; i < n; i++) {
        int found = -1;
        for (int e = 0; e < r->description->entry_count && found < 0; e++)
            if (strcmp(r->description->entries[e].name, d->names[i]) == 0) found = e;
        if (found < 0) {
            say("RC=-100!!!\n");
            viz_record_free(r);
            return load_set_no_match;
        }
        r->crit_map[i] = (int16_t)found;
    }

    const int v = d->point_count;
    for (int i = 0; i < n; i++) {
        float lo = INFINITY, hi = -INFINITY, sum = 0.0f;
        // Points are stored by criterion: all v values of criterion 0, then all of criterion 1.
        // With 100 points, criterion 2 of point 5 is at 2 * 100 + 5 = 205. The vertex switch fills
        // its replacement array in the same layout.
        const float* col = d->points + (size_t)i * v;
        for (int p = 0; p < v; p++) {
            if (col[p] < lo) lo = col[p];
            if (col[p] > hi) hi = col[p];
            sum += col[p];
        }
        r->minimum[i] = lo;
        r->maximum[i] = hi;
        r->mean[i] = sum / (float)v;
        // The current point starts at the mean, so a loaded set has a point inside its ranges
        // before any settings are read.
        r->current[i] = r->mean[i];
    }
    // A half-plane system belongs to the data it was built from, so none may count as valid for
    // the new set.
    r->projection_valid = 0;
    return load_set_ok;
}

int16_t load_set(int16_t k)
{
    if (k < 0 || k >= viz_set_count) return load_set_bad_record;
    char path[viz_name_max + 8];
    const char* name = viz.set_records[k].name;
    // Checked before the path is formed: a name within viz_name_max leaves room for the extension
    // and the terminator, so snprintf cannot cut it.
    if (!name[0] || strlen(name) > (size_t)viz_name_max) return load_set_bad_record;
    snprintf(path, sizeof path, "%s.chs", name);
    return load_set_file(k, path);
}

// Rounds x to the decimals grid: mode 0 down, mode 1 up, any other to the nearest. At two decimals
// 1.237 becomes 123.7, and adding 0.001, 0.999 or 0.5 before truncation gives 1.23, 1.24 and 1.24.
// The offsets 0.001 and 0.999 rather than 0 and 1 let a value within a thousandth of a step from a
// grid line count as on it.
float round_value(float x, char decimals, int16_t mode)
{
    const int d = digit_of(decimals);
    const float p = grid_power[d];
    float a = mode == 0 ? 0.001f : mode == 1 ? 0.999f : 0.5f;
    // Truncation goes towards zero, so negative values need the offset one lower: for -1.237 mode
    // 0 takes -123.7 - 0.999 to -124, giving -1.24, and mode 1 takes -123.7 - 0.001 to -123,
    // giving -1.23.
    if (x < 0) a -= 1.0f;
    // Truncation in floating point: the same as a 32-bit integer part where that exists, and
    // no overflow where it does not (25000 at five decimals is 2.5e9).
    return truncf(x * p + a) / p;
}

// The grid applies to the shown value, v times the scale; the result is divided back into set
// units. The scale must not be zero, which init_criteria_ranges sees to.
float crit_round(int16_t i, float v, int16_t mode)
{
    const crit_display& c = viz.crit_table[i];
    return round_value(v * c.scale, c.decimals, mode) / c.scale;
}

int16_t init_criteria_ranges(void)
{
    const set_record* r = &viz.set_records[0];
    if (r->state != set_loaded || !r->description) return 0;
    for (int i = 0; i < r->n && i < viz_max_criteria; i++) {
        const crit_entry& e = r->description->entries[r->crit_map[i]];
        crit_display& c = viz.crit_table[i];
        // Name and units point into the description instead of being copied, so this function has
        // to run again after set record 0 is reloaded.
        c.name = e.name;
        c.units = e.unit;
        c.better = e.better;
        c.decimals = (char)('0' + digit_of(e.decimals[1]));
        // A scale of zero (or no number) would make every shown value 0 and every unit
        // infinite: the values are shown as they are instead.
        c.scale = (e.scale != 0.0f && isfinite(e.scale)) ? e.scale : 1.0f;
        const float F = c.scale;
        // The rounded ends come in pairs: min_up and max_down lie within the data range, min_down
        // and max_up enclose it. A minimum of 1.237 at two decimals and scale 1 gives min_up 1.24
        // and min_down 1.23.
        c.min_up = crit_round((int16_t)i, r->minimum[i], 1);
        c.min_down = crit_round((int16_t)i, r->minimum[i], 0);
        c.max_down = crit_round((int16_t)i, r->maximum[i], 0);
        c.max_up = crit_round((int16_t)i, r->maximum[i], 1);
        c.unit = grid_step[c.decimals - '0'] / F;
        // When the enclosing ends fall on one grid value the range would have no width, so it is
        // widened by one unit: downwards when larger is better, otherwise upwards. Half a unit is
        // the limit because the ends are rounded floats and may differ slightly.
        if (fabsf(c.max_up - c.min_down) < 0.5f * c.unit) {
            if (c.better == '+') c.min_down -= c.unit;
            else c.max_up += c.unit;
        }
        // Levels from a view settings file are kept. Otherwise the two end levels must be set
        // first, because set_criterion_levels reads them and holds the middle ones between them.
        if (!viz.view_loaded) {
            c.levels[0] = c.min_up;
            c.levels[4] = c.max_down;
            set_criterion_levels((int16_t)i, c.level_mode);
            c.lower_from_data = 1;
            c.upper_from_data = 1;
        }
    }
    return 0;
}

// Places the middle levels L[1] to L[3] between the ends L[0] and L[4], which it leaves alone.
// With ends 0 and 10, level_half gives 0, 5, 10 and level_quarter 2.5, 5, 7.5 before rounding. The
// other modes centre on the mean.
int16_t set_criterion_levels(int16_t i, int16_t mode)
{
    if (mode < 0 || mode > 3 || i < 0 || i >= viz_max_criteria) return -1;
    crit_display& c = viz.crit_table[i];
    float* L = c.levels;
    const set_record* r = &viz.set_records[0];
    const float mean = (r->mean && i < r->n) ? r->mean[i] : (L[0] + L[4]) / 2;
    float ctr, h;
    if (mode == level_half) {
        h = (L[4] - L[0]) / 2;
        ctr = L[0] + h;
    } else if (mode == level_quarter) {
        h = (L[4] - L[0]) / 4;
        ctr = L[0] + 2 * h;
    } else {
        ctr = mean;
        const float below = mean - c.min_up, above = c.max_down - mean;
        // Half the distance to the nearer end keeps both outer levels inside the range: mean 3
        // between 0 and 10 gives h = 1.5 and levels 1.5, 3 and 4.5.
        h = (below < above ? below : above) / 2;
    }
    L[2] = crit_round(i, ctr, 2);
    L[1] = crit_round(i, L[2] - h, 2);
    L[3] = crit_round(i, L[2] + h, 2);
    // Besides level_mean_best, a coarse grid also leads here: with mean 3, min_up 2 and no
    // decimals, 2.5 rounds to 3 and meets L[2], so L[1] moves out to 2.
    if ((mode == level_mean_best && c.better != 0) || L[1] >= L[2]) L[1] = crit_round(i, c.min_up, 2);
    if ((mode == level_mean_best && c.better == 0) || L[3] <= L[2]) L[3] = crit_round(i, c.max_down, 2);
    // The upper test comes last, so L[4] wins if the ends are crossed. Data from 1.231 to 1.234 at
    // two decimals has ends 1.24 and 1.23, and all three levels become 1.23.
    for (int k = 1; k <= 3; k++) {
        if (L[k] < L[0]) L[k] = L[0];
        if (L[k] > L[4]) L[k] = L[4];
    }
    return 0;
}

int16_t mark_flat_criteria(void)
{
    for (int i = 0; i < viz.viz_crit_count && i < viz_max_criteria; i++) {
        crit_display& c = viz.crit_table[i];
        // The difference is signed, so crossed ends count as flat too. The kind is only ever set
        // to kind_one here, never put back, so a criterion stays that way until something else
        // sets it.
        if (c.levels[4] - c.levels[0] < 0.5f * c.unit) c.kind = kind_one;
    }
    return 0;
}

// ---- view settings file ----------------------------------------------------------------------

// Room beyond the longest line a view settings file holds (blanks an editor may leave).
const size_t line_margin = 64;

// Reads one whole line of at most max characters into *buf (grown as needed), its CR LF or LF
// cut. Result 1, or 0 at end of file before any character or for a longer line (the file is not
// one of ours: it is read no further).
static int whole_line(FILE* f, char** buf, size_t* size, size_t max)
{
    size_t len = 0;
    int ch, any = 0;
    while ((ch = fgetc(f)) != EOF) {
        any = 1;
        if (ch == '\n') break;
        // Tested after the line break, so a line of exactly max characters still passes; a
        // carriage return counts towards max.
        if (len >= max) return 0;
        // Room for this character and the closing zero.
        if (len + 2 > *size) {
            size_t grown = *size ? *size * 2 : 128;
            char* b = (char*)realloc(*buf, grown);
            // After a failed realloc the old buffer is still valid and stays in *buf, for the
            // caller to free.
            if (!b) return 0;
            *buf = b;
            *size = grown;
        }
        (*buf)[len++] = (char)ch;
    }
    if (!any) return 0;
    // An empty first line ends before anything was allocated, yet the caller needs a string to
    // compare.
    if (!*buf) {
        *buf = (char*)malloc(1);
        if (!*buf) return 0;
        *size = 1;
    }
    if (len && (*buf)[len - 1] == '\r') len--;
    (*buf)[len] = 0;
    return 1;
}

// The next blank-separated token into tok (at most size - 1 characters). Result 1, or 0 at the
// end of the file or for a longer token.
static int next_token(FILE* f, char* tok, size_t size)
{
    int ch;
    do ch = fgetc(f);
    while (ch != EOF && isspace(ch));
    if (ch == EOF) return 0;
    size_t len = 0;
    while (ch != EOF && !isspace(ch)) {
        // Refuses a token that would leave no room for the closing zero, rather than cutting it
        // into a different number.
        if (len + 1 >= size) return 0;
        tok[len++] = (char)ch;
        ch = fgetc(f);
    }
    tok[len] = 0;
    return 1;
}

// The next token as a whole number within lo .. hi.
static int next_int(FILE* f, long lo, long hi, int16_t* out)
{
    char tok[64];
    if (!next_token(f, tok, sizeof tok)) return 0;
    char* end;
    // strtol sets errno on overflow but does not clear it, so an earlier error would otherwise
    // refuse a good number.
    errno = 0;
    long v = strtol(tok, &end, 10);
    if (errno || *end || end == tok || v < lo || v > hi) return 0;
    *out = (int16_t)v;
    return 1;
}

// The next token as a finite single-precision number.
static int next_real(FILE* f, float* out)
{
    char tok[64];
    if (!next_token(f, tok, sizeof tok)) return 0;
    char* end;
    float v = strtof(tok, &end);
    // A number too large for a float comes back from strtof as infinity and is refused here, as is
    // a written "nan".
    if (*end || end == tok || !isfinite(v)) return 0;
    *out = v;
    return 1;
}

// Everything a view settings file carries, read before any of it is applied.
struct view_settings {
    int16_t axes[viz_max_criteria];
    int16_t reverse, palette, fill;
    int16_t modes[viz_max_criteria];
    float levels[viz_max_criteria][viz_level_count];
    int16_t kinds[viz_max_criteria];
    int16_t lower[viz_max_criteria], upper[viz_max_criteria];
    int16_t intermediate, main;
    float current[viz_max_criteria];
};

// The numbers of the file after its two text lines, each checked. Result 1 when all are there
// and valid.
static int read_numbers(FILE* f, int n, view_settings* v)
{
    int seen[viz_max_criteria] = {0};
    for (int i = 0; i < n; i++) {
        // The range check runs first, so seen is indexed only with valid values. Since n different
        // values within 0 .. n - 1 are a permutation, an order such as 0 2 2 fails at its third
        // entry.
        if (!next_int(f, 0, n - 1, &v->axes[i]) || seen[v->axes[i]]++) return 0;
    }
    // From here on the order of the reads must match the order in which save_view_settings writes.
    if (!next_int(f, 0, 1, &v->reverse) || !next_int(f, INT16_MIN, INT16_MAX, &v->palette) ||
        !next_int(f, 0, 3, &v->fill))
        return 0;
    for (int i = 0; i < n; i++)
        if (!next_int(f, 0, 3, &v->modes[i])) return 0;
    for (int i = 0; i < n; i++)
        for (int l = 0; l < viz_level_count; l++)
            if (!next_real(f, &v->levels[i][l])) return 0;
    for (int i = 0; i < n; i++)
        if (!next_int(f, 1, 3, &v->kinds[i]) || v->kinds[i] == 2) return 0;
    for (int i = 0; i < n; i++)
        if (!next_int(f, 0, 1, &v->lower[i])) return 0;
    for (int i = 0; i < n; i++)
        if (!next_int(f, 0, 1, &v->upper[i])) return 0;
    if (!next_int(f, 0, intermediate_max, &v->intermediate) || !next_int(f, 0, 8, &v->main))
        return 0;
    for (int i = 0; i < n; i++)
        if (!next_real(f, &v->current[i])) return 0;
    return 1;
}

// Applies a settings file to set record 0, which must already be loaded. Both text lines must
// match the set and every number must pass its check before anything is assigned, so a refused
// file leaves the view and the current point as they were.
int16_t load_view_settings(const char* path)
{
    FILE* f = path ? in_open(path, "rb") : 0;
    if (!f) return view_no_file;
    set_record* r = &viz.set_records[0];
    if (r->state != set_loaded || !r->data || r->n < 1 || r->n > viz_max_criteria) {
        fclose(f);
        return view_other_set;
    }
    const int n = r->n;

    // The identification line: set name, then each criterion's name, each followed by "&".
    char expected[viz_name_max + 1 + viz_max_criteria * 13 + 1];
    size_t len = (size_t)snprintf(expected, sizeof expected, "%s&", r->name);
    for (int i = 0; i < n; i++)
        len += (size_t)snprintf(expected + len, sizeof expected - len, "%s&", r->data->names[i]);

    char* line = 0;
    size_t size = 0;
    int16_t result = view_ok;
    if (!whole_line(f, &line, &size, sizeof expected + line_margin) || strcmp(line, expected) != 0) {
        result = view_other_set;
    } else {
        char stamp[sizeof r->data->stamp];
        // The comparison uses a copy without trailing line breaks, since whole_line cuts the break
        // from the line read and the set's own stamp must stay unchanged.
        snprintf(stamp, sizeof stamp, "%s", r->data->stamp);
        size_t sl = strlen(stamp);
        while (sl && (stamp[sl - 1] == '\n' || stamp[sl - 1] == '\r')) stamp[--sl] = 0;
        if (!whole_line(f, &line, &size, sizeof stamp + line_margin) || strcmp(line, stamp) != 0)
            result = view_old_stamp;
    }
    free(line);
    view_settings v;
    if (result == view_ok && !read_numbers(f, n, &v)) result = view_bad;
    fclose(f);
    if (result != view_ok) return result;

    // Only the first n entries are replaced; table entries beyond the set's criteria keep their
    // values.
    for (int i = 0; i < n; i++) {
        viz.axis_order[i] = v.axes[i];
        viz.crit_table[i].level_mode = v.modes[i];
        memcpy(viz.crit_table[i].levels, v.levels[i], sizeof v.levels[i]);
        viz.crit_table[i].kind = v.kinds[i];
        viz.crit_table[i].lower_from_data = (uint8_t)v.lower[i];
        viz.crit_table[i].upper_from_data = (uint8_t)v.upper[i];
        r->current[i] = v.current[i];
    }
    viz.reverse_slices = v.reverse;
    viz.palette_number = v.palette;
    viz.fill_style = v.fill;
    viz.intermediate_slices = v.intermediate;
    viz.main_map = v.main;
    // Tells init_criteria_ranges to keep the levels and the from-data flags just read instead of
    // deriving them from the data.
    viz.view_loaded = 1;
    return view_ok;
}
