// gorix4m's set-file readers: read_set_file and read_criteria_file; see set_viz.h.
#include "setfile/set_viz.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "setfile/set_format.h"

// Fills two caller-owned blocks, one from a set file and one from a model description. The set
// reader looks at the first line, hands the open file to a binary or a plain-text parser, and both
// parsers store the counts before sizing the arrays from them. The parsers return at the first
// fault without tidying the block; the two public readers then release it, so a failed read leaves
// no arrays or entries. Both readers also release the block on entry, so a block must be zeroed
// before its first use.
void set_data_free(set_data* d)
{
    free(d->facets);
    free(d->estimates);
    free(d->points);
    // Clearing the pointers with the counts makes a second release harmless, since free accepts
    // null.
    memset(d, 0, sizeof *d);
}

void crit_description_free(crit_description* d)
{
    free(d->entries);
    memset(d, 0, sizeof *d);
}

// The base name of a file name: everything before the last "." of its own name (a leading "."
// of the own name starts no extension). Result 0, or -1 when it is longer than 10 characters.
static int base_name(const char* name, char* base)
{
    const char* own = strrchr(name, '/');
    own = own ? own + 1 : name;
    const char* dot = strrchr(own, '.');
    size_t n = (dot && dot != own) ? (size_t)(dot - name) : strlen(name);
    // A directory part is kept and counts towards the limit: "sets/a.chs" gives "sets/a", 6
    // characters. Ten characters and the terminator fill set_base_size.
    if (n == 0 || n >= (size_t)set_base_size) return -1;
    memcpy(base, name, n);
    base[n] = 0;
    return 0;
}

static void file_stamp(const char* path, char* stamp, size_t size)
{
    // The stamp stays empty when the time cannot be had, which does not fail the read. Fields are
    // not padded: 3 February 2024, 09:05:07 gives "2/3/2024 9:5:7".
    struct stat st;
    stamp[0] = 0;
    if (stat(path, &st) != 0) return;
    time_t t = st.st_mtime;
    struct tm* tm = localtime(&t);
    if (!tm) return;
    snprintf(stamp, size, "%u/%u/%u %u:%u:%u\n", (unsigned)tm->tm_mon + 1, (unsigned)tm->tm_mday,
             (unsigned)tm->tm_year + 1900, (unsigned)tm->tm_hour, (unsigned)tm->tm_min,
             (unsigned)tm->tm_sec);
}

// Obtains the three arrays of d for its counts; 0, or -2 (nothing kept).
static int16_t data_arrays(set_data* d)
{
    // The products are formed in size_t, and the extra element in each request keeps the size
    // above zero for a set without facets or points, so a null result can only mean lack of
    // memory.
    const size_t n = (size_t)d->crit_count, m = (size_t)d->facet_count, v = (size_t)d->point_count;
    d->facets = (float*)malloc(sizeof(float) * ((n + 1) * m + 1));
    d->estimates = (float*)malloc(sizeof(float) * (m + 1));
    d->points = (float*)malloc(sizeof(float) * (n * v + 1));
    if (d->facets && d->estimates && d->points) return set_viz_ok;
    free(d->facets);
    free(d->estimates);
    free(d->points);
    // The pointers are cleared because read_set_file releases the block again after a failure.
    d->facets = d->estimates = d->points = 0;
    return set_viz_memory;
}

static int16_t read_binary(FILE* f, set_data* d, char* base)
{
    set_header h;
    if (set_header_read(f, &h, 0) != set_header_ok) return set_viz_bad;
    if (base_name(h.description, base) != 0) return set_viz_bad;
    set_body b;
    int16_t r = set_body_read(f, h.crit_count, &b);
    if (r == set_body_memory) return set_viz_memory;
    // Tested before the general check of r, so a mismatch is reported as -7 rather than -4.
    if (set_body_checksum_failed(&b, r)) {
        set_body_free(&b);
        return set_viz_checksum;
    }
    if (r != set_body_ok) return set_viz_bad;
    d->crit_count = h.crit_count;
    // strcpy checks no length, so each header name must already fit the 12 bytes of its slot.
    for (int t = 0; t < h.crit_count; t++) strcpy(d->names[t], h.names[t]);
    d->facet_count = b.facet_count;
    d->word1 = b.word1;
    d->point_count = b.point_count;
    d->word2 = b.word2;
    d->top_count = b.top_count;
    d->max_inconsistency = b.max_inconsistency;
    d->min_extent = b.min_extent;
    if (data_arrays(d) != set_viz_ok) {
        set_body_free(&b);
        return set_viz_memory;
    }
    // The file's arrays 0 ... k are exactly the rows the visualizer uses; array k+1 is the
    // estimate.
    const size_t k = (size_t)h.crit_count, m = (size_t)b.facet_count, v = (size_t)b.point_count;
    // The body holds its facet arrays end to end. With k = 2 and m = 5, floats 0 to 14 are the
    // coefficient and constant rows, and floats 15 to 19 are the estimates.
    memcpy(d->facets, b.facets, sizeof(float) * (k + 1) * m);
    memcpy(d->estimates, b.facets + (k + 1) * m, sizeof(float) * m);
    memcpy(d->points, b.points, sizeof(float) * k * v);
    set_body_free(&b);
    return set_viz_ok;
}

// One "%f" value of the plain-text variant; 1 when read and finite.
static int text_value(FILE* f, float* x)
{
    // "%f" also accepts "inf" and "nan", hence the second test.
    return fscanf(f, "%f", x) == 1 && isfinite(*x);
}

// Starts at the second line of the file, because read_set_file has already consumed the first. The
// base name comes from the path, not from the contents.
static int16_t read_text(FILE* f, const char* path, set_data* d, char* base)
{
    char line[set_line_size];
    char token[set_line_size];
    if (base_name(path, base) != 0) return set_viz_bad;
    if (set_read_line(f, line, sizeof line, set_line_max) <= 0) return set_viz_bad;
    int k, F, w1, V, w2, T;
    float p, q;
    if (sscanf(line, "%d%d%d%d%d%d%f%f", &k, &F, &w1, &V, &w2, &T, &p, &q) != 8) return set_viz_bad;
    // The ranges are checked while the counts are still int, before they are narrowed to int16_t
    // and used as array sizes.
    if (k < 1 || k > approx_max_criteria || F < 0 || V < 0 || T < 0 || F > 32767 || V > 32767 ||
        T > 32767 || !isfinite(p) || !isfinite(q))
        return set_viz_bad;
    // A set with facets needs both words equal to 1 and at least one point and one identifier;
    // with F = 0 none of this is required.
    if (F != 0 && !(w1 == 1 && w2 == 1 && V >= 1 && T >= 1)) return set_viz_bad;
    d->crit_count = (int16_t)k;
    for (int t = 0; t < k; t++) {
        if (set_read_line(f, line, sizeof line, set_line_max) <= 0) return set_viz_bad;
        const char* s = line;
        int n = set_next_token(&s, token, sizeof token);
        if (n <= 0 || n > set_name_max) return set_viz_bad;
        strcpy(d->names[t], token);
    }
    d->facet_count = (int16_t)F;
    d->word1 = (int16_t)w1;
    d->point_count = (int16_t)V;
    d->word2 = (int16_t)w2;
    d->top_count = (int16_t)T;
    d->max_inconsistency = p;
    d->min_extent = q;
    if (data_arrays(d) != set_viz_ok) return set_viz_memory;
    // Values are read in storage order, row after row, and fscanf skips line breaks, so their
    // layout on lines is free. With k = 2 and F = 4 this takes 12 values, and the next 4 are the
    // estimates.
    for (long i = 0; i < (long)(k + 1) * F; i++)
        if (!text_value(f, &d->facets[i])) return set_viz_bad;
    for (long i = 0; i < F; i++)
        if (!text_value(f, &d->estimates[i])) return set_viz_bad;
    for (long i = 0; i < (long)k * V; i++)
        if (!text_value(f, &d->points[i])) return set_viz_bad;
    return set_viz_ok;
}

int16_t read_set_file(const char* path, set_data* d, char* base)
{
    set_data_free(d);
    base[0] = 0;
    FILE* f = fopen(path, "rb");
    if (!f) return set_viz_no_file;
    char line[set_line_size];
    int r = set_read_line(f, line, sizeof line, set_line_max);
    if (r == set_line_eof) {
        fclose(f);
        return set_viz_empty;
    }
    if (r < 0) {
        fclose(f);
        return set_viz_bad;
    }
    file_stamp(path, d->stamp, sizeof d->stamp);
    int16_t result;
    if (strncmp(line, set_magic, set_magic_length) == 0) {
        // The binary parser reads the header from its first line, so the line used for the test is
        // given back.
        rewind(f);
        result = read_binary(f, d, base);
    } else {
        result = read_text(f, path, d, base);
    }
    fclose(f);
    if (result != set_viz_ok) {
        set_data_free(d);
        // Either parser may have set the base name before it failed.
        base[0] = 0;
    }
    return result;
}

// ---- model description ------------------------------------------------------------------------

// Reads one description line with its end cut: 1, 0 at end of file, -1 when too long.
static int text_line(FILE* f, char* line)
{
    int r = set_read_line(f, line, set_text_line_size, set_text_line_max);
    if (r == set_line_eof) return 0;
    if (r < 0) return -1;
    set_line_cut(line);
    return 1;
}

// Reads lines until one that does not begin with "!"; 1, 0 at end of file, -1 too long.
static int line_after_comments(FILE* f, char* line)
{
    int r;
    // The result is tested first, so the buffer is not inspected after a failed read.
    while ((r = text_line(f, line)) == 1 && line[0] == '!') {}
    return r;
}

// Copies at most n characters of s into out (n + 1 bytes).
static void copy_cut(char* out, const char* s, size_t n)
{
    size_t len = strlen(s);
    if (len > n) len = n;
    memcpy(out, s, len);
    out[len] = 0;
}

// The first line gives flag, column, name, unit in parentheses, decimals and scale. Tokens C+, 12,
// cost, then (t/ha), 1 and 0.5 give better '+', column 12 and scale 0.5. The second line is kept
// only as text.
static int16_t parse_entry(const char* first, const char* second, crit_entry* e)
{
    char token[set_text_line_size];
    const char* s = first;
    int n = set_next_token(&s, token, sizeof token);
    if (n <= 0) return set_viz_bad;
    e->better = n >= 2 ? token[1] : 0;
    if (set_next_token(&s, token, sizeof token) <= 0) return set_viz_bad;
    char* end = 0;
    long column = strtol(token, &end, 10);
    // Rejects a token without digits, one with trailing characters such as "12a", and a value that
    // int16_t cannot hold.
    if (end == token || *end != 0 || column < -32768 || column > 32767) return set_viz_bad;
    e->column = (int16_t)column;
    n = set_next_token(&s, token, sizeof token);
    if (n <= 0 || n > set_name_max) return set_viz_bad;
    strcpy(e->name, token);
    // The unit is found by its parentheses, not as a token, so it may contain spaces; scanning
    // resumes after the ")".
    const char* open = strchr(s, '(');
    if (!open) return set_viz_bad;
    const char* close = strchr(open + 1, ')');
    if (!close) return set_viz_bad;
    size_t unit = (size_t)(close - open - 1);
    if (unit > 10) unit = 10;
    memcpy(e->unit, open + 1, unit);
    e->unit[unit] = 0;
    s = close + 1;
    if (set_next_token(&s, token, sizeof token) <= 0) return set_viz_bad;
    copy_cut(e->decimals, token, 2);
    if (set_next_token(&s, token, sizeof token) <= 0) return set_viz_bad;
    float scale = strtof(token, &end);
    if (end == token || *end != 0 || !isfinite(scale)) return set_viz_bad;
    e->scale = scale;
    copy_cut(e->text, second, 38);
    return set_viz_ok;
}

static int16_t read_description(FILE* f, crit_description* d)
{
    char line[set_text_line_size];
    char second[set_text_line_size];
    if (text_line(f, line) != 1) return set_viz_bad;
    if (line_after_comments(f, line) != 1) return set_viz_bad;
    copy_cut(d->title, line, 30);
    if (line_after_comments(f, line) != 1) return set_viz_bad;

    // The line just read after the title is passed over, and the entries begin here. They are read
    // twice, first to count them and then, after seeking back, to parse them.
    long entries_at = ftell(f);
    if (entries_at < 0) return set_viz_bad;
    long count = 0;
    int r;
    while ((r = text_line(f, line)) == 1 && line[0] != '-') count++;
    // Each entry takes two lines: 6 lines make 3 entries, 7 are an error. Comment lines are not
    // skipped here, so one beginning with "!" would be counted. End of file ends the list as "-"
    // does.
    if (r < 0 || count % 2 != 0 || count / 2 > 32767) return set_viz_bad;
    if (fseek(f, entries_at, SEEK_SET) != 0) return set_viz_bad;

    d->entry_count = (int16_t)(count / 2);
    d->entries = (crit_entry*)calloc((size_t)d->entry_count + 1, sizeof(crit_entry));
    if (!d->entries) return set_viz_memory;
    for (int i = 0; i < d->entry_count; i++) {
        if (text_line(f, line) != 1 || text_line(f, second) != 1) return set_viz_bad;
        if (parse_entry(line, second, &d->entries[i]) != set_viz_ok) return set_viz_bad;
    }
    // The "-" line, then the model line naming the criterion the model is built for.
    if (text_line(f, line) != 1) return set_viz_ok;
    // The entries are complete by now, so a missing or over-long line only leaves named_position
    // at 0.
    if (line_after_comments(f, line) != 1) return set_viz_ok;
    char token[set_text_line_size];
    const char* s = line;
    if (set_next_token(&s, token, sizeof token) > 0)
        for (int i = 0; i < d->entry_count; i++)
            if (strcmp(token, d->entries[i].name) == 0) {
                // The match is exact, and the first of several equal names wins.
                d->named_position = (int16_t)(i + 1);
                break;
            }
    return set_viz_ok;
}

int16_t read_criteria_file(const char* path, crit_description* d)
{
    crit_description_free(d);
    FILE* f = fopen(path, "rb");
    if (!f) return set_viz_no_file;
    int16_t r = read_description(f, d);
    fclose(f);
    // Releases entries already allocated when a later one proved malformed.
    if (r != set_viz_ok) crit_description_free(d);
    return r;
}
