// kelvo's set-file writer: set_write, set_write_body and the backup name; see set_write.h.
#include "setfile/set_write.h"

#include <string.h>

#include "approx/polytope.h"
#include "setfile/set_format.h"

char set_source_name[set_source_size] = "$$$";

static void say_with_name(int16_t message, const char* name)
{
    printf("%s %s", set_message(message), name);
    fflush(stdout);
}

int set_backup_name(const char* path, char* out, int size)
{
    const char* own = strrchr(path, '/');
    own = own ? own + 1 : path;
    // A leading "." of the file's own name (".chs") starts no extension.
    const char* dot = strrchr(own, '.');
    size_t keep = (dot && dot != own) ? (size_t)(dot - path) : strlen(path);
    if (keep + 5 > (size_t)size) return -1;
    memcpy(out, path, keep);
    strcpy(out + keep, ".bak");
    return 0;
}

// Reverses vertex_list in place (the file stores vertices oldest first).
static void reverse_vertices()
{
    vertex* done = 0;
    vertex* v = vertex_list;
    while (v) {
        vertex* next = v->next;
        v->next = done;
        done = v;
        v = next;
    }
    vertex_list = done;
}

int16_t set_write_body(FILE* f)
{
    const int k = crit_count;
    int ok = 1;
    long F = 0, E = 0, nv = 0;
    for (facet* g = facet_list; g; g = g->next) {
        F++;
        if (facet_has_support(g)) E++;
    }
    for (vertex* v = vertex_list; v; v = v->next) nv++;
    facet_count = (int32_t)F;
    estimated_count = (int32_t)E;
    const long V = E + nv;
    // The counts are 16-bit fields of the file.
    if (F > 32767 || V > 32767 || top_count > 32767 || top_count < 0) {
        fclose(f);
        printf("%s", set_message(set_msg_data));
        fflush(stdout);
        return set_write_failed;
    }

    ok &= set_put_u16(f, (uint16_t)F);
    ok &= set_put_u16(f, 1);
    ok &= set_put_u16(f, (uint16_t)V);
    ok &= set_put_u16(f, 1);
    ok &= set_put_u16(f, (uint16_t)top_count);
    ok &= set_put_u16(f, 0);
    ok &= set_put_float(f, max_inconsistency);
    ok &= set_put_float(f, min_extent);
    long checksum_at = ftell(f);
    ok &= set_put_u32(f, 0);
    ok &= set_put_u32(f, 0);

    uint32_t sum = 0;
    long position = 0;
    for (int j = 0; j < k + 2; j++) {
        int i = set_coef_of_array(j, k);
        for (facet* g = facet_list; g; g = g->next) {
            ok &= set_put_float(f, g->coef[i]);
            sum = set_checksum_add(sum, &g->coef[i], 1, position++);
        }
    }

    reverse_vertices();
    for (int c = 0; c < k; c++) {
        for (vertex* v = vertex_list; v; v = v->next) ok &= set_put_float(f, v->coords[c]);
        for (facet* g = facet_list; g; g = g->next)
            if (facet_has_support(g)) ok &= set_put_float(f, g->point[c]);
    }
    for (vertex* v = vertex_list; v; v = v->next) ok &= set_put_u16(f, (uint16_t)-1);
    long count = 0;
    for (facet* g = facet_list; g; g = g->next) {
        count++;
        if (facet_has_support(g)) ok &= set_put_u16(f, (uint16_t)count);
    }
    reverse_vertices();

    // ceil(T / 32) words: a word opened by an identifier still pending holds no issued vertex
    // and is left out, so the reader finds exactly the width top_count implies.
    const long W = (top_count + 31) / 32;
    for (long w = 0; w < W; w++)
        for (facet* g = facet_list; g; g = g->next)
            ok &= set_put_u32(f, w <= last_word ? g->incidence[w] : 0);

    if (checksum_at < 0 || fseek(f, checksum_at, SEEK_SET) != 0) ok = 0;
    else ok &= set_put_u32(f, sum);
    if (ferror(f)) ok = 0;
    if (fclose(f) != 0) ok = 0;
    if (!ok) {
        printf("%s", set_message(set_msg_disk));
        fflush(stdout);
        return set_write_failed;
    }
    return set_write_ok;
}

int16_t set_write(const char* path)
{
    // A run that ended with -6 leaves the axis pair in front and the other facets detached.
    approx_reconnect();
    facet_free_spare_chain();

    if (strcmp(path, set_source_name) == 0) {
        char backup[set_source_size];
        if (set_backup_name(set_source_name, backup, sizeof backup) != 0) {
            say_with_name(set_msg_open, path);
            return set_write_failed;
        }
        remove(backup);
        if (rename(path, backup) != 0) {
            say_with_name(set_msg_open, path);
            return set_write_failed;
        }
        strcpy(set_source_name, backup);
    }

    FILE* src = fopen(set_source_name, "rb");
    if (!src) {
        say_with_name(set_msg_open, set_source_name);
        return set_write_failed;
    }
    FILE* out = fopen(path, "wb");
    if (!out) {
        say_with_name(set_msg_open, path);
        fclose(src);
        return set_write_failed;
    }

    // The header is copied line by line as read; only a last line that ends at the end of the
    // file gets a line end, so that the separator never lands inside it.
    char line[set_line_size];
    const char* line_end = "\n";
    int ok = 1;
    for (int i = 0; i < crit_count + 3; i++) {
        int n = set_read_line(src, line, set_line_size, set_line_max);
        if (n <= 0) {
            fclose(src);
            fclose(out);
            remove(path);
            printf("%s", set_message(set_msg_format));
            fflush(stdout);
            return set_write_failed;
        }
        if (i == 0 && n >= 2 && line[n - 2] == '\r') line_end = "\r\n";
        ok &= fwrite(line, 1, (size_t)n, out) == (size_t)n;
        if (line[n - 1] != '\n') ok &= fputs(line_end, out) >= 0;
    }
    fclose(src);
    ok &= putc(set_separator, out) != EOF;
    if (!ok) {
        fclose(out);
        printf("%s", set_message(set_msg_disk));
        fflush(stdout);
        return set_write_failed;
    }
    return set_write_body(out);
}
