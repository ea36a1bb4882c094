// The CHS set-file format: messages, the whole-line reader, the header and body parsers shared
// by every reader of set files; see set_format.h.
#include "setfile/set_format.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/cp866.h"

// Parses a set file in two stages on one open stream and supplies the byte-level pieces for
// writing one. set_header_read takes the text lines first and leaves the stream at the separator,
// from which set_body_read goes on with the criterion count the header gave, so the two must run
// in that order. Neither parser prints or records a failure: they return codes, and the caller
// turns these into a message and a record in the shared set_last_failure. After set_body_read the
// caller asks set_body_checksum_failed before judging the code itself, and releases the arrays
// with set_body_free.
const char set_magic[] = "*QUORVALIS#CHS-file#3.1*";

// Indexed by the set_msg_ constants, as is the English table: a new message needs the same
// position in both, and a new set_message_count.
static const char* const set_messages_ru[set_message_count] = {
    "Не могу открыть файл", "Неверные данные", "Нет грани", "Мало места на диске",
    "Неверный формат файла", "Мало критериев", "отсутствует", "Неверный тип модели",
};
static const char* const set_messages_en[set_message_count] = {
    "Could not open file", "Data are incorrect", "No facet number", "Disk full",
    "File format is not correct", "Too few criteria", "is absent", "Incorrect model type",
};

const char* set_message(int16_t number)
{
    if (number < 0 || number >= set_message_count) return "";
    if (polytope.approx_language == 1) return set_messages_en[number];
    return cp866(set_messages_ru[number]);
}

set_failure set_last_failure = {-1, "", "", "", 0};
int16_t set_print_failures = 1;

// Only the pointer of role is kept, so the string passed must outlive the record; name and detail
// are copied, cut to 255 and 63 characters.
void set_note_failure(int16_t message, const char* role, const char* name, const char* detail,
                      int sys_error)
{
    set_last_failure.message = message;
    set_last_failure.role = role ? role : "";
    snprintf(set_last_failure.name, sizeof set_last_failure.name, "%s", name ? name : "");
    snprintf(set_last_failure.detail, sizeof set_last_failure.detail, "%s", detail ? detail : "");
    set_last_failure.sys_error = sys_error;
}

// With max 79 and size 82 the limit is 80 bytes: 79 characters and a CR pass, then the LF goes to
// buf[80] and the terminator to buf[81]. Eighty characters without a CR also get through the loop,
// and the content check at the end refuses them. A NUL is refused because the callers go on with
// strlen and string functions, which would stop at it.
int set_read_line(FILE* f, char* buf, int size, int max)
{
    // At most max content bytes and a CR can stand before the LF.
    int limit = max + 1 < size - 2 ? max + 1 : size - 2;
    int n = 0;
    int c;
    while ((c = getc(f)) != EOF && c != '\n') {
        if (c == 0 || n >= limit) {
            buf[n] = 0;
            return set_line_long;
        }
        buf[n++] = (char)c;
    }
    int content = n;
    if (c == '\n') {
        // A CR counts as part of the line end only before an LF; at the end of the file it is
        // content.
        if (n > 0 && buf[n - 1] == '\r') content--;
        buf[n++] = '\n';
    }
    buf[n] = 0;
    if (content > max) return set_line_long;
    return n;
}

int set_line_cut(char* line)
{
    int n = (int)strlen(line);
    if (n > 0 && line[n - 1] == '\n') {
        n--;
        if (n > 0 && line[n - 1] == '\r') n--;
    }
    line[n] = 0;
    return n;
}

static int set_is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// *s moves past the token even when it does not fit, so a caller may go on with the next one. A
// token of exactly size characters is refused, as its terminator needs a place too.
int set_next_token(const char** s, char* out, int size)
{
    const char* p = *s;
    while (*p && set_is_space(*p)) p++;
    const char* start = p;
    while (*p && !set_is_space(*p)) p++;
    int n = (int)(p - start);
    *s = p;
    if (n >= size) {
        if (size > 0) out[0] = 0;
        return -1;
    }
    memcpy(out, start, (size_t)n);
    out[n] = 0;
    return n;
}

// Reads one header line and cuts its end; 0 when a line was read, else set_header_bad.
static int16_t header_line(FILE* f, char* line)
{
    int r = set_read_line(f, line, set_line_size, set_line_max);
    if (r <= 0) return set_header_bad;
    set_line_cut(line);
    return set_header_ok;
}

int16_t set_header_read(FILE* f, set_header* h, int exact_magic)
{
    char line[set_line_size];
    char token[set_line_size];
    // The zeros matter later: a criterion without a sign token keeps sign 0, and signed_count is
    // only ever added to.
    memset(h, 0, sizeof *h);

    int r = set_read_line(f, line, set_line_size, set_line_max);
    // An empty file counts as one without the magic, while an overlong first line is a bad header.
    if (r == set_line_eof) return set_header_magic;
    if (r < 0) return set_header_bad;
    set_line_cut(line);
    if (exact_magic) {
        const char* s = line;
        if (set_next_token(&s, token, sizeof token) <= 0 || strcmp(token, set_magic) != 0)
            return set_header_magic;
    } else if (strncmp(line, set_magic, set_magic_length) != 0) {
        return set_header_magic;
    }

    if (header_line(f, line) != 0) return set_header_bad;
    const char* s = line;
    if (set_next_token(&s, h->description, sizeof h->description) <= 0) return set_header_bad;

    if (header_line(f, line) != 0) return set_header_bad;
    s = line;
    if (set_next_token(&s, token, sizeof token) <= 0) return set_header_bad;
    char* end = 0;
    long k = strtol(token, &end, 10);
    // The whole token must be a number: "3x" stops strtol at the x and is refused. The range is
    // checked on the long, before k is narrowed to 16 bits.
    if (end == token || *end != 0) return set_header_bad;
    if (k < 1) return set_header_few;
    if (k > set_crit_limit) return set_header_bad;
    h->crit_count = (int16_t)k;

    for (int t = 0; t < k; t++) {
        if (header_line(f, line) != 0) return set_header_bad;
        s = line;
        if (set_next_token(&s, token, sizeof token) <= 0) return set_header_bad;
        // This check keeps the strcpy inside names[t], which has room for 11 characters and the
        // terminator.
        if ((int)strlen(token) > set_name_max) return set_header_bad;
        strcpy(h->names[t], token);
        // Only the first character of the second token decides, and the token may be missing; any
        // other beginning leaves the criterion unsigned.
        if (set_next_token(&s, token, sizeof token) > 0) {
            if (token[0] == '+') h->signs[t] = 1;
            if (token[0] == '-') h->signs[t] = -1;
        }
        if (h->signs[t] != 0) h->signed_count++;
    }
    return set_header_ok;
}

// Little-endian reads from a byte buffer.
static uint16_t get_u16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static uint32_t get_u32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
           ((uint32_t)p[3] << 24);
}
// The bytes are put together as an integer and then copied, so the result does not depend on the
// machine's byte order or on the alignment of p.
static float get_float(const uint8_t* p)
{
    uint32_t u = get_u32(p);
    float v;
    memcpy(&v, &u, sizeof v);
    return v;
}

static uint32_t float_word(float v)
{
    uint32_t u;
    memcpy(&u, &v, sizeof u);
    return u;
}

// With k = 3, file arrays 0, 1, 2 go to coef 2, 3, 4 (the normal), array 3 to coef 1 (the offset)
// and array 4 to coef 0 (the estimate).
int set_coef_of_array(int j, int k)
{
    if (j < k) return j + 2;
    return j == k ? 1 : 0;
}

// The sum wraps modulo 2^32. first carries the parity across calls: words 4 and 6 give 4 + 3 = 7
// in one call, and also in two calls if the second passes first = 1; with first = 0 it would add
// the 6 unshifted.
uint32_t set_checksum_add(uint32_t sum, const float* values, long count, long first)
{
    for (long i = 0; i < count; i++) {
        uint32_t u = float_word(values[i]);
        sum += ((first + i) % 2 == 0) ? u : (u >> 1);
    }
    return sum;
}

int set_put_u16(FILE* f, uint16_t v)
{
    uint8_t b[2] = {(uint8_t)(v & 0xFF), (uint8_t)(v >> 8)};
    return fwrite(b, 1, 2, f) == 2;
}

int set_put_u32(FILE* f, uint32_t v)
{
    uint8_t b[4] = {(uint8_t)(v & 0xFF), (uint8_t)((v >> 8) & 0xFF), (uint8_t)((v >> 16) & 0xFF),
                    (uint8_t)(v >> 24)};
    return fwrite(b, 1, 4, f) == 4;
}

int set_put_float(FILE* f, float v)
{
    return set_put_u32(f, float_word(v));
}

// Other results give nothing to compare: after set_body_size, for example, the stored sum may be
// read while the computed one is still zero.
int set_body_checksum_failed(const set_body* b, int16_t r)
{
    if (r != set_body_ok && r != set_body_owner && r != set_body_data) return 0;
    return b->checksum_computed != b->checksum_stored;
}

// The pointers are cleared so that a second call does nothing, which callers rely on when they
// free a body that set_body_read has already emptied. b must have been through set_body_read or
// zeroed before.
void set_body_free(set_body* b)
{
    free(b->facets);
    free(b->points);
    free(b->owners);
    free(b->incidence);
    b->facets = 0;
    b->points = 0;
    b->owners = 0;
    b->incidence = 0;
}

// Bytes from the current position to the end of the file, or -1 when the file cannot seek.
static long bytes_left(FILE* f)
{
    long here = ftell(f);
    if (here < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
    long end = ftell(f);
    if (end < 0 || fseek(f, here, SEEK_SET) != 0) return -1;
    return end - here;
}

int16_t set_body_read(FILE* f, int16_t k, set_body* b)
{
    memset(b, 0, sizeof *b);
    b->crit_count = k;
    // The separator is skipped without looking at it; a file ending there has no body.
    if (getc(f) == EOF) return set_body_none;
    // Looks one byte ahead to tell a file without a body from a truncated one, then puts the byte
    // back so that bytes_left and the read of the fixed fields start at the first body byte.
    int c = getc(f);
    if (c == EOF) return set_body_none;
    ungetc(c, f);

    long left = bytes_left(f);
    uint8_t head[set_body_header_bytes];
    if (fread(head, 1, sizeof head, f) != sizeof head) return set_body_size;
    // Counts are stored as 16 bits and taken as signed, so 0x8000 and above turn negative and are
    // refused below.
    b->facet_count = (int16_t)get_u16(head + 0);
    b->word1 = (int16_t)get_u16(head + 2);
    b->point_count = (int16_t)get_u16(head + 4);
    b->word2 = (int16_t)get_u16(head + 6);
    b->top_count = (int16_t)get_u16(head + 8);
    b->reserved16 = (int16_t)get_u16(head + 10);
    b->max_inconsistency = get_float(head + 12);
    b->min_extent = get_float(head + 16);
    b->checksum_stored = get_u32(head + 20);
    b->reserved32 = get_u32(head + 24);

    const long F = b->facet_count, V = b->point_count, T = b->top_count;
    if (F < 0 || V < 0 || T < 0) return set_body_counts;
    if (F != 0 && !(b->word1 == 1 && b->word2 == 1 && V >= 1 && T >= 1)) return set_body_counts;
    const long W = (T + 31) / 32;
    b->word_count = (int16_t)W;

    // Every count is below 2^15, so the sizes below stay far inside a long.
    const long facet_values = F * (k + 2), point_values = V * k, words = W * F;
    // With k = 3, F = 4, V = 4 and T = 4 there is one incidence word per facet: 28 + 4*20 + 4*12 +
    // 2*4 + 4*4 = 180 bytes. A file with more or fewer is refused before anything is allocated;
    // where the stream cannot seek (left is -1), only the fread below notices a short body.
    const long need = set_body_header_bytes + 4 * facet_values + 4 * point_values + 2 * V + 4 * words;
    if (left >= 0 && left != need) return set_body_size;

    // At least one element is requested each time, since malloc(0) may return null and would be
    // taken for lack of memory.
    b->facets = (float*)malloc((size_t)(facet_values > 0 ? facet_values : 1) * sizeof(float));
    b->points = (float*)malloc((size_t)(point_values > 0 ? point_values : 1) * sizeof(float));
    b->owners = (int16_t*)malloc((size_t)(V > 0 ? V : 1) * sizeof(int16_t));
    b->incidence = (uint32_t*)malloc((size_t)(words > 0 ? words : 1) * sizeof(uint32_t));
    uint8_t* raw = (uint8_t*)malloc((size_t)need);
    if (!b->facets || !b->points || !b->owners || !b->incidence || !raw) {
        free(raw);
        set_body_free(b);
        return set_body_memory;
    }
    long rest = need - set_body_header_bytes;
    if (fread(raw, 1, (size_t)rest, f) != (size_t)rest) {
        free(raw);
        set_body_free(b);
        return set_body_size;
    }

    // The facet arrays and their sum come first, so that a damaged value is judged by the
    // checksum before anything else in it is.
    int16_t result = set_body_ok;
    if (!isfinite(b->max_inconsistency) || !isfinite(b->min_extent)) result = set_body_data;
    const uint8_t* p = raw;
    for (long i = 0; i < facet_values; i++, p += 4) {
        b->facets[i] = get_float(p);
        if (!isfinite(b->facets[i])) result = set_body_data;
    }
    b->checksum_computed = set_checksum_add(0, b->facets, facet_values, 0);
    for (long i = 0; i < point_values; i++, p += 4) {
        b->points[i] = get_float(p);
        if (!isfinite(b->points[i])) result = set_body_data;
    }
    // A facet may own one support point; the writer stores them in facet-list order.
    uint8_t* owned = (uint8_t*)calloc((size_t)(F > 0 ? F : 1), 1);
    if (!owned) {
        free(raw);
        set_body_free(b);
        return set_body_memory;
    }
    // An owner out of range outranks set_body_data, and the first such number is the one kept in
    // bad_owner. The loop still runs to the end, as p must reach the incidence words.
    for (long i = 0; i < V; i++, p += 2) {
        int16_t o = (int16_t)get_u16(p);
        b->owners[i] = o;
        if (result == set_body_owner) continue;
        if (o == -1) continue;
        if (o < 1 || o > F) {
            result = set_body_owner;
            b->bad_owner = o;
        } else if (owned[o - 1]++) {
            if (result == set_body_ok) result = set_body_data;
        }
    }
    free(owned);
    // Bits of identifiers not yet issued must be clear in the last word.
    uint32_t beyond = (T % 32) ? (0xFFFFFFFFu >> (T % 32)) : 0;
    // Identifiers fill a word from its top bit. With T = 40 there are two words per facet, and the
    // second uses its upper 8 bits, so beyond is 0x00FFFFFF. Words are stored facet by facet
    // within each word number, hence i / F is the word number. When T is a multiple of 32 the last
    // word is full and nothing is checked.
    for (long i = 0; i < words; i++, p += 4) {
        b->incidence[i] = get_u32(p);
        if (i / (F > 0 ? F : 1) == W - 1 && (b->incidence[i] & beyond) && result == set_body_ok)
            result = set_body_data;
    }
    free(raw);
    // Only the arrays go: the checksums and the counts stay in b, so the caller can still ask
    // set_body_checksum_failed.
    if (result != set_body_ok) {
        int16_t keep = b->bad_owner;
        set_body_free(b);
        b->bad_owner = keep;
    }
    return result;
}
