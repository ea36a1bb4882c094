// Code page 866 conversions; see cp866.h.
#include "base/cp866.h"

#include <stdlib.h>
#include <string.h>

// Converts between UTF-8 and code page 866 through one table holding the code points of bytes 0x80
// to 0xFF. Decoding indexes it and encoding searches it, except that two arrows map to control
// bytes when encoding only. cp866 runs the encoder once per source pointer and remembers the copy
// in a growing table kept in file statics.
static const uint16_t cp866_high[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

uint32_t cp866_code_point(uint8_t byte)
{
    return byte < 0x80 ? byte : cp866_high[byte - 0x80];
}

// One code-page-866 byte for a code point; '?' when there is none.
static uint8_t byte_of(uint32_t cp)
{
    if (cp < 0x80) return (uint8_t)cp;
    if (cp == 0x2191) return 0x18;
    if (cp == 0x2193) return 0x19;
    // The position gives the byte: U+0440 stands at index 96 and becomes 0xE0.
    for (int i = 0; i < 128; i++)
        if (cp866_high[i] == cp) return (uint8_t)(0x80 + i);
    return '?';
}

// Decodes one UTF-8 sequence at *s and advances *s; malformed bytes decode as themselves.
static uint32_t next_code_point(const unsigned char** s)
{
    const unsigned char* p = *s;
    uint32_t c = *p++;
    int more = 0;
    // The lead byte gives the number of continuation bytes, and the mask drops its length bits.
    // For D0 90, 0xD0 leaves 0x10, and the loop makes (0x10 << 6) | 0x10 = 0x410.
    if (c >= 0xF0 && c < 0xF8) { c &= 0x07; more = 3; }
    else if (c >= 0xE0) { c &= 0x0F; more = 2; }
    else if (c >= 0xC0) { c &= 0x1F; more = 1; }
    for (int i = 0; i < more; i++) {
        // Only the lead byte is skipped, so the bytes after it are decoded afresh. The text's
        // terminator is no continuation byte either, so a cut-off sequence cannot run past it.
        if ((p[0] & 0xC0) != 0x80) { *s = *s + 1; return 0xFFFD; }
        c = (c << 6) | (*p++ & 0x3F);
    }
    *s = p;
    return c;
}

int cp866_from_utf8(const char* utf8, char* out, size_t cap)
{
    if (cap == 0) return -1;
    const unsigned char* s = (const unsigned char*)utf8;
    size_t n = 0;
    while (*s) {
        // One byte stays reserved for the terminator: with cap 4, three characters fit and a
        // fourth returns -1.
        if (n + 1 >= cap) { out[n] = 0; return -1; }
        out[n++] = (char)byte_of(next_code_point(&s));
    }
    out[n] = 0;
    return (int)n;
}

int cp866_to_utf8(const char* text, size_t n, char* out, size_t cap)
{
    if (cap == 0) return -1;
    size_t o = 0;
    for (size_t i = 0; i < n; i++) {
        uint32_t c = cp866_code_point((uint8_t)text[i]);
        // Table entries are 16-bit, so three bytes are the longest form: 0xB3 is U+2502 and
        // becomes E2 94 82.
        char buf[4];
        size_t len;
        if (c < 0x80) { buf[0] = (char)c; len = 1; }
        else if (c < 0x800) { buf[0] = (char)(0xC0 | (c >> 6)); buf[1] = (char)(0x80 | (c & 0x3F)); len = 2; }
        else { buf[0] = (char)(0xE0 | (c >> 12)); buf[1] = (char)(0x80 | ((c >> 6) & 0x3F));
               buf[2] = (char)(0x80 | (c & 0x3F)); len = 3; }
        // Tested for the whole character, so a prefix left in out does not end inside a sequence.
        if (o + len >= cap) { out[o] = 0; return -1; }
        memcpy(out + o, buf, len);
        o += len;
    }
    out[o] = 0;
    return (int)o;
}

// Literals already converted: the source pointer and its code-page-866 copy, in a growing table.
struct cp866_entry { const char* utf8; char* text; };
static cp866_entry* cp866_table;
static size_t cp866_used, cp866_cap;

const char* cp866(const char* utf8)
{
    // Compares addresses, not text: an equal string elsewhere gets its own entry, and a buffer
    // reused with new content would return the old copy.
    for (size_t i = 0; i < cp866_used; i++)
        if (cp866_table[i].utf8 == utf8) return cp866_table[i].text;
    size_t len = strlen(utf8);
    // Each output byte uses up at least one input byte, so len + 1 is enough and the conversion's
    // result needs no check.
    char* text = (char*)malloc(len + 1);
    if (!text) return utf8;
    cp866_from_utf8(utf8, text, len + 1);
    if (cp866_used == cp866_cap) {
        size_t cap = cp866_cap ? 2 * cp866_cap : 64;
        // Growing may move the entries but not the texts they point to, so pointers returned
        // earlier stay valid.
        cp866_entry* t = (cp866_entry*)realloc(cp866_table, cap * sizeof *t);
        if (!t) return text;   // still correct, only not remembered
        cp866_table = t;
        cp866_cap = cap;
    }
    cp866_table[cp866_used].utf8 = utf8;
    cp866_table[cp866_used].text = text;
    cp866_used++;
    return text;
}
