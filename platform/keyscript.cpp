// Key-script parsing: tokens separated by white space, "#" comments, "@PROGRAM" section lines,
// key names with Shift+/Ctrl+/Alt+/Num+ prefixes, mouse actions, shot: and sleep:. Used by
// pc_start; the keystrokes come out as the BIOS keyboard model (kbd.cpp) would deliver them.
#include "platform/keyscript.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/ega_device.h"
#include "platform/kbd.h"

// Turns the text of a key script into an array of tokens ready to play. kscript_load reads the
// whole file into memory and hands it to kscript_parse, which cuts it into tokens line by line and
// passes each to read_token; what is not a mouse action, shot or pause goes on to
// kscript_read_key. Key tokens are resolved through kbd_bios_code, so a combination the keyboard
// model does not deliver is an error at parse time. The first error frees what was gathered and
// ends the parse; after success the caller owns the array until kscript_free.
struct named_key {
    const char* name;
    int scan;
    int extended;  // one of the grey keys (no Num Lock digit)
};

// The cursor keys are the grey ones, so their code does not depend on Num Lock or Shift; the
// keypad twins are reached with Num+.
static const named_key named_keys[] = {
    {"Enter", 28, 0}, {"Esc", 1, 0}, {"Tab", 15, 0}, {"Backspace", 14, 0}, {"Space", 57, 0},
    {"Up", 72, 1}, {"Down", 80, 1}, {"Left", 75, 1}, {"Right", 77, 1}, {"Home", 71, 1},
    {"End", 79, 1}, {"PgUp", 73, 1}, {"PgDn", 81, 1}, {"Ins", 82, 1}, {"Del", 83, 1},
    {"F1", 59, 0}, {"F2", 60, 0}, {"F3", 61, 0}, {"F4", 62, 0}, {"F5", 63, 0},
    {"F6", 64, 0}, {"F7", 65, 0}, {"F8", 66, 0}, {"F9", 67, 0}, {"F10", 68, 0},
};

// Keypad keys for Num+KEY.
struct keypad_key {
    char c;
    int scan;
    int extended;
};

// Only / is marked extended: scan 53 without the mark is the main / key, which turns into ? under
// Shift.
static const keypad_key keypad_keys[] = {
    {'0', 82, 0}, {'1', 79, 0}, {'2', 80, 0}, {'3', 81, 0}, {'4', 75, 0}, {'5', 76, 0},
    {'6', 77, 0}, {'7', 71, 0}, {'8', 72, 0}, {'9', 73, 0}, {'.', 83, 0}, {'+', 78, 0},
    {'-', 74, 0}, {'*', 55, 0}, {'/', 53, 1},
};

// The main-keyboard key giving character c: its scan code and whether Shift is needed.
static int char_key(char c, int* scan, int* shift) {
    // Tries each key plain, then with Shift, through the same table that serves real key events:
    // '%' fails on key 6 as 0x0635 and matches as 0x0625, so the scan is 6 with Shift. Stopping at
    // 57 keeps the keypad out.
    for (int s = 2; s <= 57; s++) {
        if (s == 55) continue;  // keypad *: the main keyboard's * is Shift+8
        uint8_t ch, code;
        if (kbd_bios_code(s, 0, 0, &ch, &code) && ch == (uint8_t)c) {
            *scan = s;
            *shift = 0;
            return 1;
        }
        if (kbd_bios_code(s, 0, kbd_left_shift, &ch, &code) && ch == (uint8_t)c) {
            *scan = s;
            *shift = 1;
            return 1;
        }
    }
    return 0;
}

static int take_prefix(const char** p, const char* prefix) {
    size_t n = strlen(prefix);
    // Something must follow the prefix. "Shift++" therefore leaves "+" as the key, while a bare
    // "Shift+" is not taken and ends as an unknown key name.
    if (strncasecmp(*p, prefix, n) == 0 && (*p)[n] != '\0') {
        *p += n;
        return 1;
    }
    return 0;
}

// Sets *why only on failure and the fields of t only on success. Modifiers are gathered first,
// then the key is found in one of three ways: keypad, single character or name.
int kscript_read_key(const char* token, kscript_token* t, const char** why) {
    const char* p = token;
    uint8_t mods = 0;
    int num = 0;
    // Prefixes may come in any order and may repeat, since each only sets a bit or a flag.
    for (;;) {
        if (take_prefix(&p, "Shift+")) mods |= kbd_left_shift;
        else if (take_prefix(&p, "Ctrl+")) mods |= kbd_ctrl;
        else if (take_prefix(&p, "Alt+")) mods |= kbd_alt;
        else if (take_prefix(&p, "Num+")) num = 1;
        else break;
    }
    int scan = -1, extended = 0;
    uint8_t shift = mods;
    if (num) {
        // Num Lock makes the keypad keys give digits: "Num+8" is 0x4838. With Shift added the two
        // cancel and the same key gives Up, 0x4800.
        shift |= kbd_num_lock;
        if (strlen(p) == 1) {
            for (size_t i = 0; i < sizeof keypad_keys / sizeof keypad_keys[0]; i++)
                if (keypad_keys[i].c == p[0]) {
                    scan = keypad_keys[i].scan;
                    extended = keypad_keys[i].extended;
                }
        } else if (strcasecmp(p, "Enter") == 0) {
            // Keypad Enter shares scan 28 with the main Enter and differs only in the extended
            // mark.
            scan = 28;
            extended = 1;
        }
        if (scan < 0) { *why = "not a keypad key"; return 0; }
    } else if (strlen(p) == 1) {
        int need_shift;
        if ((unsigned char)p[0] <= ' ' || (unsigned char)p[0] > '~' || !char_key(p[0], &scan, &need_shift)) {
            *why = "not a character of the US keyboard";
            return 0;
        }
        // "A" becomes scan 30 with left Shift, 0x1E41. "Ctrl+A" has the same code as "Ctrl+a",
        // 0x1E01, but its stored shift state includes left Shift.
        if (need_shift) shift |= kbd_left_shift;
    } else {
        for (size_t i = 0; i < sizeof named_keys / sizeof named_keys[0]; i++)
            if (strcasecmp(p, named_keys[i].name) == 0) {
                scan = named_keys[i].scan;
                extended = named_keys[i].extended;
            }
        if (scan < 0) { *why = "unknown key name"; return 0; }
    }
    uint8_t ch, code;
    // Refuses combinations such as Ctrl+1 or Alt+Enter, whose table entry is none.
    if (!kbd_bios_code(scan, extended, shift, &ch, &code)) {
        *why = "this combination gives no keystroke";
        return 0;
    }
    t->kind = kscript_key;
    t->ch = ch;
    // The scan code delivered, which can differ from the key's own: Shift+F1 is key 59 but
    // delivers 0x54.
    t->scan = code;
    t->shift = shift;
    return 1;
}

// Reads n comma-separated integers after a "word:" prefix. Result 1 when they are all there.
static int read_numbers(const char* s, int n, int* v) {
    for (int i = 0; i < n; i++) {
        // strtol by itself would skip leading blanks and accept a plus sign; this check admits
        // only a digit, or a minus followed by a digit.
        if (!isdigit((unsigned char)*s) && !(*s == '-' && isdigit((unsigned char)s[1]))) return 0;
        char* end;
        long x = strtol(s, &end, 10);
        // Checked while still a long, before the narrowing to int; a number too big for strtol
        // comes back as its largest or smallest value and fails here too.
        if (x < -100000 || x > 100000000) return 0;
        v[i] = (int)x;
        s = end;
        if (i + 1 < n) {
            if (*s != ',') return 0;
            s++;
        }
    }
    // Anything left after the last number spoils the token, as in "10,20x".
    return *s == '\0';
}

static int on_screen(int x, int y) {
    return x >= 0 && y >= 0 && x < ega_width && y < ega_height;
}

// One token into t. Result 1, or 0 with a reason.
static int read_token(const char* tok, kscript_token* t, const char** why) {
    // Clears the fields that a token's kind does not use; it also clears line, which kscript_parse
    // therefore sets afterwards.
    memset(t, 0, sizeof *t);
    for (const char* q = tok; *q; q++)
        if ((unsigned char)*q < ' ' || (unsigned char)*q > '~') {
            *why = "not plain ASCII";
            return 0;
        }
    int v[4];
    if (strncmp(tok, "shot:", 5) == 0) {
        const char* name = tok + 5;
        size_t n = strlen(name);
        // At most 63 characters, so that the copy below fits name with its terminator.
        if (n == 0 || n >= kscript_name_max || name[0] == '.') { *why = "bad shot name"; return 0; }
        for (size_t i = 0; i < n; i++)
            if (!isalnum((unsigned char)name[i]) && name[i] != '_' && name[i] != '-' && name[i] != '.') {
                *why = "a shot name has letters, digits, '_', '-' and '.' only";
                return 0;
            }
        t->kind = kscript_shot;
        memcpy(t->name, name, n + 1);
        return 1;
    }
    if (strncmp(tok, "sleep:", 6) == 0) {
        // The order of the tests matters: v[0] is set only once read_numbers has succeeded.
        if (!read_numbers(tok + 6, 1, v) || v[0] < 0 || v[0] > kscript_max_sleep) {
            *why = "sleep:MS needs milliseconds from 0 to 3600000";
            return 0;
        }
        t->kind = kscript_sleep;
        t->ms = v[0];
        return 1;
    }
    // Action words must be in lower case, unlike key names and prefixes, which match in any case.
    int is_click = strncmp(tok, "click:", 6) == 0, is_rclick = strncmp(tok, "rclick:", 7) == 0;
    if (is_click || is_rclick) {
        if (!read_numbers(tok + (is_click ? 6 : 7), 2, v) || !on_screen(v[0], v[1])) {
            *why = "click:X,Y needs a point on the 640 x 350 screen";
            return 0;
        }
        t->kind = is_click ? kscript_click : kscript_rclick;
        // Both points are the same, which mouse_script_start takes as a press followed directly by
        // the release, with no move between.
        t->x1 = t->x2 = v[0];
        t->y1 = t->y2 = v[1];
        return 1;
    }
    if (strncmp(tok, "drag:", 5) == 0) {
        if (!read_numbers(tok + 5, 4, v) || !on_screen(v[0], v[1]) || !on_screen(v[2], v[3])) {
            *why = "drag:X1,Y1,X2,Y2 needs two points on the 640 x 350 screen";
            return 0;
        }
        t->kind = kscript_drag;
        t->x1 = v[0]; t->y1 = v[1]; t->x2 = v[2]; t->y2 = v[3];
        return 1;
    }
    // A misspelt action word also lands here and is reported as an unknown key name.
    return kscript_read_key(tok, t, why);
}

int kscript_parse(const char* text, size_t len, const char* program, kscript* out, char* err,
                  size_t errcap) {
    // Overwrites the token pointer without freeing it, so a script that still holds tokens must go
    // through kscript_free first.
    memset(out, 0, sizeof *out);
    int capacity = 0;
    int active = 1;  // tokens before any section go to every program
    int line = 1;
    size_t i = 0;
    while (i < len) {
        // One line: [i, end).
        size_t end = i;
        while (end < len && text[end] != '\n') end++;
        int first = 1;
        size_t p = i;
        while (p < end) {
            while (p < end && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' ||
                               text[p] == '\f' || text[p] == '\v'))
                p++;
            // A # starts a comment even in the middle of a token, so that character cannot be
            // written as itself; "Shift+3" types it.
            if (p >= end || text[p] == '#') break;
            size_t q = p;
            while (q < end && !isspace((unsigned char)text[q]) && text[q] != '#') q++;
            char tok[kscript_token_max + 1];
            size_t n = q - p;
            if (n > kscript_token_max) {
                snprintf(err, errcap, "line %d: token too long", line);
                kscript_free(out);
                return -1;
            }
            memcpy(tok, text + p, n);
            tok[n] = '\0';
            // The text is counted by len, but read_token works on C strings: a NUL inside would
            // end the token early and the rest would go unnoticed.
            if (memchr(tok, '\0', n)) {
                snprintf(err, errcap, "line %d: cannot read a token with a NUL byte", line);
                kscript_free(out);
                return -1;
            }
            p = q;
            // A lone "@" is not a section but the key for that character, Shift+2.
            if (tok[0] == '@' && n > 1) {
                if (!first) {
                    snprintf(err, errcap, "line %d: a section line \"%s\" must stand alone", line, tok);
                    kscript_free(out);
                    return -1;
                }
                // Holds until the next section line, and a program may have several sections.
                // Names are compared with case; with a null program only the tokens before the
                // first section are kept.
                active = program && strcmp(tok + 1, program) == 0;
                // Nothing but a comment may follow on the line.
                while (p < end && isspace((unsigned char)text[p])) p++;
                if (p < end && text[p] != '#') {
                    snprintf(err, errcap, "line %d: a section line \"%s\" must stand alone", line, tok);
                    kscript_free(out);
                    return -1;
                }
                break;
            }
            first = 0;
            kscript_token t;
            const char* why = "";
            if (!read_token(tok, &t, &why)) {
                snprintf(err, errcap, "line %d: cannot read \"%s\" (%s)", line, tok, why);
                kscript_free(out);
                return -1;
            }
            // Skipped only now, after read_token, so mistakes in other programs' sections are
            // reported as well.
            if (!active) continue;
            t.line = line;
            if (out->count == capacity) {
                int cap = capacity ? 2 * capacity : 64;
                // Kept apart from out->tokens because a failed realloc leaves the old block
                // allocated, and kscript_free below still has to release it.
                kscript_token* grown = (kscript_token*)realloc(out->tokens, cap * sizeof *grown);
                if (!grown) {
                    snprintf(err, errcap, "line %d: out of memory", line);
                    kscript_free(out);
                    return -1;
                }
                out->tokens = grown;
                capacity = cap;
            }
            out->tokens[out->count++] = t;
            // Relies on click, rclick and drag having neighbouring values, 1 to 3; a new mouse
            // kind must fall within that range.
            if (t.kind >= kscript_click && t.kind <= kscript_drag) out->uses_mouse = 1;
        }
        // Steps over the newline. After a last line without one, i becomes len + 1, which ends the
        // loop just the same.
        i = end + 1;
        line++;
    }
    return 0;
}

int kscript_load(const char* path, const char* program, kscript* out, char* err, size_t errcap) {
    memset(out, 0, sizeof *out);
    FILE* f = fopen(path, "rb");
    if (!f) {
        snprintf(err, errcap, "cannot open the key script");
        return -1;
    }
    size_t cap = 4096, len = 0;
    char* text = (char*)malloc(cap);
    for (;;) {
        if (!text) break;
        // A full buffer must grow before the next read: fread asked for 0 bytes returns 0, which
        // would pass for the end of the file.
        if (len == cap) {
            char* grown = (char*)realloc(text, cap * 2);
            // A null text carries the failure out of the loop to the common error exit.
            if (!grown) { free(text); text = NULL; break; }
            text = grown;
            cap *= 2;
        }
        size_t got = fread(text + len, 1, cap - len, f);
        len += got;
        if (got == 0) break;
    }
    // Has to be asked before fclose, since fread returns 0 both at the end of the file and on an
    // error.
    int bad = ferror(f);
    fclose(f);
    if (!text || bad) {
        free(text);
        snprintf(err, errcap, "cannot read the key script");
        return -1;
    }
    int r = kscript_parse(text, len, program, out, err, errcap);
    // The tokens hold copies of their names and numbers and no pointers into text, so it can go at
    // once.
    free(text);
    return r;
}

void kscript_free(kscript* s) {
    free(s->tokens);
    // With the pointer cleared a second call does no harm, and kscript_parse can use this on a
    // script that has no tokens yet.
    s->tokens = NULL;
    s->count = s->next = 0;
}
