// kelvo's set-file readers: set_read, set_read_body and set_ranges; see set_read.h.
#include "setfile/set_read.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "approx/polytope.h"
#include "setfile/set_format.h"
#include "setfile/set_write.h"

// The file set_read is reading, for the failure record of the body's checks.
static const char* const reading_role = "set file";
static char reading_name[set_failure_name_size] = "";

// Records a failure and prints its set-file message followed by a name ("%s %s"), as every
// failure to open a file here reports.
static void say_with_name(int16_t message, const char* role, const char* name, int sys_error)
{
    set_note_failure(message, role, name, 0, sys_error);
    if (!set_print_failures) return;
    printf("%s %s", set_message(message), name);
    fflush(stdout);
}

// Records a failure of the file being read and prints its message alone.
static void say(int16_t message, const char* role, const char* name)
{
    set_note_failure(message, role, name, 0, 0);
    if (!set_print_failures) return;
    printf("%s", set_message(message));
    fflush(stdout);
}

// Reads one description line; 1 when read (line end cut), 0 at end of file, -1 when too long.
static int description_line(FILE* f, char* line)
{
    int r = set_read_line(f, line, set_text_line_size, set_text_line_max);
    if (r == set_line_eof) return 0;
    if (r < 0) return -1;
    set_line_cut(line);
    return 1;
}

// Follows the model description: the LP column of each of the header's criteria, then the
// model type and data file name of the line after the "-" line. Result 0, or the set-file
// message number of the failure (the absent criterion's index in *absent for message 6).
static int16_t read_description(FILE* f, const set_header* h, int16_t* columns, char* type,
                                char* data_name, int* absent)
{
    char line[set_text_line_size];
    char token[set_text_line_size];
    for (int t = 0; t < h->crit_count; t++) columns[t] = 0;
    for (int i = 0; i < 3; i++)
        if (description_line(f, line) != 1) return set_msg_format;
    for (;;) {
        // The entries end at a "-" line; a description without one ends at the end of file as
        // a format error instead of reading on for ever.
        if (description_line(f, line) != 1) return set_msg_format;
        if (line[0] == '-') break;
        const char* s = line;
        if (set_next_token(&s, token, sizeof token) <= 0) return set_msg_format;
        if (set_next_token(&s, token, sizeof token) <= 0) return set_msg_format;
        char* end = 0;
        long column = strtol(token, &end, 10);
        if (end == token || *end != 0 || column < 1 || column > 32767) return set_msg_format;
        int n = set_next_token(&s, token, sizeof token);
        if (n <= 0 || n > set_name_max) return set_msg_format;
        for (int t = 0; t < h->crit_count; t++)
            if (strcmp(token, h->names[t]) == 0) columns[t] = (int16_t)column;
        if (description_line(f, line) != 1) return set_msg_format;   // the entry's text line
    }
    for (int t = 0; t < h->crit_count; t++)
        if (columns[t] == 0) {
            *absent = t;
            return set_msg_absent;
        }
    if (description_line(f, line) != 1) return set_msg_format;
    const char* s = line;
    if (set_next_token(&s, type, set_token_size) <= 0) return set_msg_format;
    if (set_next_token(&s, data_name, set_data_name_size) <= 0) return set_msg_format;
    return 0;
}

// Builds the polytope store from a body read and checked: identifiers, facets (the front record
// becomes the spare), support points, vertices (newest first), incidence. Result 2 or -5.
static int16_t load_body(const set_body* b)
{
    const int k = crit_count;
    const long F = b->facet_count, V = b->point_count;
    for (long t = 0; t < b->top_count; t++)
        if (incidence_new_id() != approx_ok) return set_no_memory;
    polytope.top_count = b->top_count;
    for (long i = 0; i <= F; i++)
        if (facet_new(&polytope.facet_list) != approx_ok) return set_no_memory;
    polytope.spare_facet = polytope.facet_list;
    polytope.facet_list = polytope.facet_list->next;
    polytope.spare_facet->next = 0;
    polytope.facet_count = (int32_t)F;

    // The facets in list order, for the owners' 1-based positions.
    facet** at = (facet**)malloc(sizeof(facet*) * (size_t)(F > 0 ? F : 1));
    if (!at) return set_no_memory;
    long i = 0;
    for (facet* f = polytope.facet_list; f; f = f->next) at[i++] = f;

    for (long f = 0; f < F; f++) {
        for (int j = 0; j < k + 2; j++) at[f]->coef[set_coef_of_array(j, k)] = b->facets[j * F + f];
        for (int w = 0; w < b->word_count; w++) at[f]->incidence[w] = b->incidence[w * F + f];
        at[f]->key = 0.0;
    }
    for (long p = 0; p < V; p++) {
        float* x = point_new();
        if (!x) {
            free(at);
            return set_no_memory;
        }
        for (int c = 0; c < k; c++) x[c] = b->points[c * V + p];
        if (b->owners[p] == -1) {
            if (vertex_new(x) != approx_ok) {
                free(x);
                free(at);
                return set_no_memory;
            }
        } else {
            at[b->owners[p] - 1]->point = x;
            polytope.estimated_count += 1;
        }
    }
    polytope.ridge_size = (int16_t)k;
    for (long f = 0; f < F; f++)
        if (at[f]->coef[0] == ideal_mark) polytope.ridge_size = (int16_t)incidence_size(at[f]);
    polytope.bounded_mode = polytope.ridge_size == k + 1 ? 1 : 0;
    polytope.max_inconsistency = b->max_inconsistency;
    polytope.min_extent = b->min_extent;
    free(at);
    return set_start_body;
}

// The start state of a file without body, from the header's signs.
static int16_t header_state()
{
    for (int t = 0; t < crit_count; t++)
        if (polytope.crit_sign[t] != 0) return set_start_signed;
    return set_start_plain;
}

int16_t set_read_body(FILE* f)
{
    set_body b;
    int16_t r = set_body_read(f, crit_count, &b);
    fclose(f);
    if (set_body_checksum_failed(&b, r)) {
        set_body_free(&b);
        say(set_msg_format, reading_role, reading_name);
        return set_failed;
    }
    switch (r) {
    case set_body_ok: break;
    case set_body_none: return header_state();
    case set_body_counts:
    case set_body_data: say(set_msg_data, reading_role, reading_name); return set_failed;
    case set_body_owner: {
        char number[16];
        snprintf(number, sizeof number, "%d", b.bad_owner);
        set_note_failure(set_msg_facet, reading_role, reading_name, number, 0);
        if (set_print_failures) {
            printf("%s %d", set_message(set_msg_facet), b.bad_owner);
            fflush(stdout);
        }
        return set_failed;
    }
    case set_body_memory: return set_no_memory;
    default: say(set_msg_format, reading_role, reading_name); return set_failed;
    }
    r = load_body(&b);
    set_body_free(&b);
    if (r != set_start_body) {
        approx_free();
        return set_no_memory;
    }
    return r;
}

int16_t set_read(const char* path, const char* model_type, char* data_name, int16_t* columns)
{
    approx_free();
    snprintf(reading_name, sizeof reading_name, "%s", path);
    // The name is kept for the writer's backup in a 40-byte buffer; a longer one cannot be.
    if (strlen(path) >= (size_t)set_source_size) {
        say_with_name(set_msg_open, "set file", path, ENAMETOOLONG);
        return set_failed;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        say_with_name(set_msg_open, "set file", path, errno);
        return set_failed;
    }
    set_header h;
    int16_t r = set_header_read(f, &h, 1);
    if (r != set_header_ok) {
        fclose(f);
        say(r == set_header_few ? set_msg_few : set_msg_format, "set file", path);
        return set_failed;
    }
    // The description is looked up in the current directory, as the lab always has.
    FILE* d = fopen(h.description, "r");
    if (!d) {
        fclose(f);
        say_with_name(set_msg_open, "model description", h.description, errno);
        return set_failed;
    }
    int16_t found[set_crit_limit];
    char type[set_token_size];
    char data[set_data_name_size];
    int absent = 0;
    int16_t m = read_description(d, &h, found, type, data, &absent);
    fclose(d);
    if (m == set_msg_absent) {
        fclose(f);
        set_note_failure(set_msg_absent, "model description", h.description, h.names[absent], 0);
        if (set_print_failures) {
            printf("%s %s", h.names[absent], set_message(set_msg_absent));
            fflush(stdout);
        }
        return set_failed;
    }
    if (m != 0) {
        fclose(f);
        say(m, "model description", h.description);
        return set_failed;
    }
    if (strcmp(model_type, set_any_model) != 0 && strcmp(model_type, type) != 0) {
        fclose(f);
        set_note_failure(set_msg_model, "model description", h.description, type, 0);
        if (set_print_failures) {
            printf("%s", set_message(set_msg_model));
            fflush(stdout);
        }
        return set_failed;
    }
    if (approx_reset(h.crit_count) != approx_ok) {
        fclose(f);
        return set_no_memory;
    }
    for (int t = 0; t < h.crit_count; t++) {
        polytope.crit_sign[t] = h.signs[t];
        columns[t] = found[t];
    }
    strcpy(data_name, data);

    r = set_read_body(f);
    if (r > 0) strcpy(set_source_name, path);
    return r;
}

int16_t set_ranges(const char* path, float* minima, float* maxima, int cap)
{
    for (int c = 0; c < cap; c++) {
        minima[c] = 1e10f;
        maxima[c] = -1e10f;
    }
    FILE* f = fopen(path, "rb");
    if (!f) return set_ranges_no_file;
    set_header h;
    if (set_header_read(f, &h, 1) != set_header_ok || h.crit_count > cap) {
        fclose(f);
        return set_ranges_bad;
    }
    set_body b;
    int16_t r = set_body_read(f, h.crit_count, &b);
    fclose(f);
    if (r == set_body_memory) return set_ranges_memory;
    if (r != set_body_ok) return set_ranges_bad;
    const long V = b.point_count;
    for (int c = 0; c < h.crit_count; c++)
        for (long p = 0; p < V; p++) {
            float x = b.points[c * V + p];
            if (x < minima[c]) minima[c] = x;
            if (x > maxima[c]) maxima[c] = x;
        }
    set_body_free(&b);
    return V > 0 ? set_ranges_ok : set_ranges_bad;
}
