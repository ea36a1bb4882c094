// kelvo's set-file writer: set_write, set_write_body and the backup name; see set_write.h.
#include "setfile/set_write.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "approx/polytope.h"
#include "base/out_file.h"
#include "setfile/set_format.h"

char set_source_name[set_source_size] = "$$$";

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
    vertex* v = polytope.vertex_list;
    while (v) {
        vertex* next = v->next;
        v->next = done;
        done = v;
        v = next;
    }
    polytope.vertex_list = done;
}

// The body's arrays are written through a buffer of little-endian bytes, a block at a time
// rather than a call per value (a large set holds millions of incidence words).
struct body_buffer {
    FILE* f;
    int ok;
    size_t used;
    uint8_t bytes[16384];
};

static void buffer_flush(body_buffer* b)
{
    if (b->used && fwrite(b->bytes, 1, b->used, b->f) != b->used) b->ok = 0;
    b->used = 0;
}

static inline void buffer_u32(body_buffer* b, uint32_t v)
{
    if (b->used + 4 > sizeof b->bytes) buffer_flush(b);
    uint8_t* p = b->bytes + b->used;
    p[0] = (uint8_t)(v & 0xFF);
    p[1] = (uint8_t)((v >> 8) & 0xFF);
    p[2] = (uint8_t)((v >> 16) & 0xFF);
    p[3] = (uint8_t)(v >> 24);
    b->used += 4;
}

static inline void buffer_u16(body_buffer* b, uint16_t v)
{
    if (b->used + 2 > sizeof b->bytes) buffer_flush(b);
    b->bytes[b->used] = (uint8_t)(v & 0xFF);
    b->bytes[b->used + 1] = (uint8_t)(v >> 8);
    b->used += 2;
}

static inline void buffer_float(body_buffer* b, float v)
{
    uint32_t u;
    memcpy(&u, &v, 4);
    buffer_u32(b, u);
}

// Writes the body (counters, facets, points, owners, incidence, then the checksum in its place)
// to f, positioned after the separator, without closing it. Result: set_write_ok; set_write_failed
// when a count does not fit the file's 16-bit fields (too_many then names it, such as "40000
// facets") or a write failed.
const int count_text_size = 64;
static int16_t write_body(FILE* f, char* too_many)
{
    const int k = crit_count;
    int ok = 1;
    long F = 0, E = 0, nv = 0;
    too_many[0] = 0;
    for (facet* g = polytope.facet_list; g; g = g->next) {
        F++;
        if (facet_has_support(g)) E++;
    }
    for (vertex* v = polytope.vertex_list; v; v = v->next) nv++;
    polytope.facet_count = (int32_t)F;
    polytope.estimated_count = (int32_t)E;
    const long V = E + nv;
    // The counts are 16-bit fields of the file.
    if (F > approx_file_limit)
        snprintf(too_many, count_text_size, "%ld facets", F);
    else if (V > approx_file_limit)
        snprintf(too_many, count_text_size, "%ld stored points", V);
    else if (polytope.top_count > approx_file_limit || polytope.top_count < 0)
        snprintf(too_many, count_text_size, "%ld vertex identifiers", (long)polytope.top_count);
    if (too_many[0]) return set_write_failed;

    ok &= set_put_u16(f, (uint16_t)F);
    ok &= set_put_u16(f, 1);
    ok &= set_put_u16(f, (uint16_t)V);
    ok &= set_put_u16(f, 1);
    ok &= set_put_u16(f, (uint16_t)polytope.top_count);
    ok &= set_put_u16(f, 0);
    ok &= set_put_float(f, polytope.max_inconsistency);
    ok &= set_put_float(f, polytope.min_extent);
    long checksum_at = ftell(f);
    ok &= set_put_u32(f, 0);
    ok &= set_put_u32(f, 0);

    uint32_t sum = 0;
    long position = 0;
    body_buffer buf;
    buf.f = f;
    buf.ok = 1;
    buf.used = 0;
    for (int j = 0; j < k + 2; j++) {
        int i = set_coef_of_array(j, k);
        for (facet* g = polytope.facet_list; g; g = g->next) {
            buffer_float(&buf, g->coef[i]);
            sum = set_checksum_add(sum, &g->coef[i], 1, position++);
        }
    }

    reverse_vertices();
    for (int c = 0; c < k; c++) {
        for (vertex* v = polytope.vertex_list; v; v = v->next) buffer_float(&buf, v->coords[c]);
        for (facet* g = polytope.facet_list; g; g = g->next)
            if (facet_has_support(g)) buffer_float(&buf, g->point[c]);
    }
    for (vertex* v = polytope.vertex_list; v; v = v->next) buffer_u16(&buf, (uint16_t)-1);
    long count = 0;
    for (facet* g = polytope.facet_list; g; g = g->next) {
        count++;
        if (facet_has_support(g)) buffer_u16(&buf, (uint16_t)count);
    }
    reverse_vertices();

    // ceil(T / 32) words: a word opened by an identifier still pending holds no issued vertex
    // and is left out, so the reader finds exactly the width top_count implies.
    const long W = (polytope.top_count + 31) / 32;
    for (long w = 0; w < W; w++)
        for (facet* g = polytope.facet_list; g; g = g->next)
            buffer_u32(&buf, w <= polytope.last_word ? g->incidence[w] : 0);
    buffer_flush(&buf);
    ok &= buf.ok;

    if (checksum_at < 0 || fseek(f, checksum_at, SEEK_SET) != 0) ok = 0;
    else ok &= set_put_u32(f, sum);
    if (ferror(f)) ok = 0;
    return ok ? set_write_ok : set_write_failed;
}

// Records a failure of the file role/name and prints its message ("%s %s" with the name when
// with_name, else the message alone).
static void say(int16_t message, const char* role, const char* name, int sys_error, int with_name,
                const char* detail = 0)
{
    set_note_failure(message, role, name, detail, sys_error);
    if (!set_print_failures) return;
    if (with_name) printf("%s %s", set_message(message), name);
    else printf("%s", set_message(message));
    fflush(stdout);
}

int16_t set_write_body(FILE* f)
{
    char too_many[count_text_size];
    int16_t r = write_body(f, too_many);
    int e = errno;
    if (fclose(f) != 0 && r == set_write_ok) {
        r = set_write_failed;
        e = errno;
    }
    if (r != set_write_ok) {
        if (too_many[0]) say(set_msg_data, "output", "", 0, 0, too_many);
        else say(set_msg_disk, "output", "", e, 0);
    }
    return r;
}

// 1 when a and b name the same existing file (however they are spelled), else 0.
static int same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int16_t set_write(const char* path)
{
    // A run that ended with -6 leaves the axis pair in front and the other facets detached.
    approx_reconnect();
    facet_free_spare_chain();

    // Rewriting the file that was read keeps the old one as its backup. The new file is written
    // beside it and replaces it only once complete, so the source is never opened for writing.
    const int own_input = same_file(path, set_source_name);
    char backup[set_source_size];
    if (own_input) {
        struct stat st;
        if (set_backup_name(set_source_name, backup, sizeof backup) != 0) {
            say(set_msg_open, "backup", set_source_name, ENAMETOOLONG, 1);
            return set_write_failed;
        }
        // Only an older backup is given up for the new one, never a file of another kind.
        if (lstat(backup, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            say(set_msg_open, "backup", backup, EEXIST, 1);
            return set_write_failed;
        }
    }

    FILE* src = fopen(set_source_name, "rb");
    if (!src) {
        say(set_msg_open, "set file", set_source_name, errno, 1);
        return set_write_failed;
    }
    out_file of;
    FILE* out = out_open(&of, path, "wb");
    if (!out) {
        int e = errno;
        fclose(src);
        say(set_msg_open, "output", path, e, 1);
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
            out_abort(&of);
            say(set_msg_format, "set file", set_source_name, 0, 0);
            return set_write_failed;
        }
        if (i == 0 && n >= 2 && line[n - 2] == '\r') line_end = "\r\n";
        ok &= fwrite(line, 1, (size_t)n, out) == (size_t)n;
        if (line[n - 1] != '\n') ok &= fputs(line_end, out) >= 0;
    }
    fclose(src);
    ok &= putc(set_separator, out) != EOF;
    char too_many[count_text_size] = "";
    if (ok && write_body(out, too_many) != set_write_ok) ok = 0;
    if (!ok) {
        int e = errno;
        out_abort(&of);
        if (too_many[0]) say(set_msg_data, "output", path, 0, 0, too_many);
        else say(set_msg_disk, "output", path, e, 0);
        return set_write_failed;
    }

    int moved = 0;
    if (own_input) {
        remove(backup);
        // A second name for the old file keeps it in place until the new one lands; where the
        // file system has no such names, it is moved aside (and back should the new one fail).
        if (link(path, backup) != 0) {
            if (rename(path, backup) != 0) {
                int e = errno;
                out_abort(&of);
                say(set_msg_open, "backup", backup, e, 1);
                return set_write_failed;
            }
            moved = 1;
        }
    }
    if (out_commit(&of) != 0) {
        int e = errno;
        if (moved) rename(backup, path);
        say(set_msg_disk, "output", path, e, 0);
        return set_write_failed;
    }
    if (own_input) strcpy(set_source_name, backup);
    return set_write_ok;
}
