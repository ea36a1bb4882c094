// The BIOS keyboard model: the interrupt 16h function 0 codes of a US keyboard, the shift
// state and the type-ahead buffer. The window presenter feeds key events, the key script
// feeds keystrokes; bios.cpp reads them.
#include "platform/kbd.h"

#include <string.h>

#include "platform/pc_core.h"

// Turns key events into the keystrokes a BIOS would deliver and queues them in a ring until they
// are read. kbd_key_event keeps shift_state, builds Alt-keypad characters and looks up the other
// keys through kbd_bios_code, whose result goes to kbd_push; kbd_pop takes strokes out in the
// order they went in. The lookup uses no shared state, so the key script can call it with a shift
// state of its own. Ring, shift state and composition are saved and restored together by kbd_keep
// and kbd_put_back.
static const uint16_t none = 0xFFFF;  // the BIOS gives no keystroke

// The BIOS codes (scan << 8 | character) of a key: unshifted, with Shift, with Ctrl, with Alt.
// For the keypad keys 71-83 the "shift" column is the Num Lock digit.
struct bios_key {
    // A code with character 0 is still a keystroke: Ctrl+2 is 0x0300, scan 3 and character 0. Only
    // the value none means that nothing is typed.
    uint16_t normal, shifted, ctrl, alt;
};

// The arithmetic needs c to be a lower-case ASCII letter: LETTER(30, 'a') gives 0x1E61, 0x1E41,
// 0x1E01 and 0x1E00.
#define LETTER(s, c) {(uint16_t)((s) << 8 | (c)), (uint16_t)((s) << 8 | ((c) - 32)), \
                      (uint16_t)((s) << 8 | ((c) - 96)), (uint16_t)((s) << 8)}

// Indexed directly by scan code, so keys without keystrokes need their row too; a row left out
// would shift all those after it.
static const bios_key keys[89] = {
    /* 0 */ {none, none, none, none},
    /* 1 Esc */ {0x011B, 0x011B, 0x011B, none},
    /* 2 1 */ {0x0231, 0x0221, none, 0x7800},
    /* 3 2 */ {0x0332, 0x0340, 0x0300, 0x7900},
    /* 4 3 */ {0x0433, 0x0423, none, 0x7A00},
    /* 5 4 */ {0x0534, 0x0524, none, 0x7B00},
    /* 6 5 */ {0x0635, 0x0625, none, 0x7C00},
    /* 7 6 */ {0x0736, 0x075E, 0x071E, 0x7D00},
    /* 8 7 */ {0x0837, 0x0826, none, 0x7E00},
    /* 9 8 */ {0x0938, 0x092A, none, 0x7F00},
    /* 10 9 */ {0x0A39, 0x0A28, none, 0x8000},
    /* 11 0 */ {0x0B30, 0x0B29, none, 0x8100},
    /* 12 - */ {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    /* 13 = */ {0x0D3D, 0x0D2B, none, 0x8300},
    /* 14 Backspace */ {0x0E08, 0x0E08, 0x0E7F, none},
    /* 15 Tab */ {0x0F09, 0x0F00, none, none},
    LETTER(16, 'q'), LETTER(17, 'w'), LETTER(18, 'e'), LETTER(19, 'r'), LETTER(20, 't'),
    LETTER(21, 'y'), LETTER(22, 'u'), LETTER(23, 'i'), LETTER(24, 'o'), LETTER(25, 'p'),
    /* 26 [ */ {0x1A5B, 0x1A7B, 0x1A1B, none},
    /* 27 ] */ {0x1B5D, 0x1B7D, 0x1B1D, none},
    /* 28 Enter */ {0x1C0D, 0x1C0D, 0x1C0A, none},
    /* 29 Ctrl */ {none, none, none, none},
    LETTER(30, 'a'), LETTER(31, 's'), LETTER(32, 'd'), LETTER(33, 'f'), LETTER(34, 'g'),
    LETTER(35, 'h'), LETTER(36, 'j'), LETTER(37, 'k'), LETTER(38, 'l'),
    /* 39 ; */ {0x273B, 0x273A, none, none},
    /* 40 ' */ {0x2827, 0x2822, none, none},
    /* 41 ` */ {0x2960, 0x297E, none, none},
    /* 42 left Shift */ {none, none, none, none},
    /* 43 \ */ {0x2B5C, 0x2B7C, 0x2B1C, none},
    LETTER(44, 'z'), LETTER(45, 'x'), LETTER(46, 'c'), LETTER(47, 'v'), LETTER(48, 'b'),
    LETTER(49, 'n'), LETTER(50, 'm'),
    /* 51 , */ {0x332C, 0x333C, none, none},
    /* 52 . */ {0x342E, 0x343E, none, none},
    /* 53 / */ {0x352F, 0x353F, none, none},
    /* 54 right Shift */ {none, none, none, none},
    /* 55 keypad * */ {0x372A, 0x372A, none, none},
    /* 56 Alt */ {none, none, none, none},
    /* 57 Space */ {0x3920, 0x3920, 0x3920, 0x3920},
    /* 58 Caps Lock */ {none, none, none, none},
    /* 59-68 F1-F10 */
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
    /* 69 Num Lock */ {none, none, none, none},
    /* 70 Scroll Lock */ {none, none, none, none},
    /* 71 Home / 7 */ {0x4700, 0x4737, 0x7700, none},
    /* 72 Up / 8 */ {0x4800, 0x4838, none, none},
    /* 73 PgUp / 9 */ {0x4900, 0x4939, 0x8400, none},
    /* 74 keypad - */ {0x4A2D, 0x4A2D, none, none},
    /* 75 Left / 4 */ {0x4B00, 0x4B34, 0x7300, none},
    /* 76 keypad 5 */ {none, 0x4C35, none, none},
    /* 77 Right / 6 */ {0x4D00, 0x4D36, 0x7400, none},
    /* 78 keypad + */ {0x4E2B, 0x4E2B, none, none},
    /* 79 End / 1 */ {0x4F00, 0x4F31, 0x7500, none},
    /* 80 Down / 2 */ {0x5000, 0x5032, none, none},
    /* 81 PgDn / 3 */ {0x5100, 0x5133, 0x7600, none},
    /* 82 Ins / 0 */ {0x5200, 0x5230, none, none},
    /* 83 Del / . */ {0x5300, 0x532E, none, none},
    /* 84-88: no function-0 keystrokes */
    {none, none, none, none}, {none, none, none, none}, {none, none, none, none},
    {none, none, none, none}, {none, none, none, none},
};

static kbd_stroke ring[kbd_buffer_size];
static int ring_head, ring_tail;  // next to read, next to write
static uint8_t shift_state;
static int alt_compose = -1;      // the character built with Alt and keypad digits, -1 none

static int is_letter_key(int scan) {
    return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

static int keypad_digit(int scan) {
    // Position 0 is scan 71, the keypad 7; the -1 entries are keypad -, + and the point, which
    // cannot take part in an Alt composition.
    static const int digit[13] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};
    return scan >= 71 && scan <= 83 ? digit[scan - 71] : -1;
}

// Alt outranks Ctrl, and Ctrl outranks Shift and the locks: Ctrl+Shift+a reads the ctrl column,
// 0x1E01. On result 0 *ch and *code are left as they were.
int kbd_bios_code(int scan, int extended, uint8_t shift, uint8_t* ch, uint8_t* code) {
    if (scan < 1 || scan > 88) return 0;
    const bios_key& k = keys[scan];
    int shifted = (shift & (kbd_left_shift | kbd_right_shift)) != 0;
    uint16_t v;
    if (extended) {
        // The grey keys: never digits; keypad Enter and / behave as the main keys.
        if (shift & kbd_alt) v = none;
        else if (shift & kbd_ctrl) v = (scan == 53) ? none : k.ctrl;
        else if (scan == 53) v = 0x352F;
        else v = k.normal;
    } else if (shift & kbd_alt) {
        v = k.alt;
    } else if (shift & kbd_ctrl) {
        v = k.ctrl;
    } else if (scan >= 71 && scan <= 83) {
        // Num Lock and Shift cancel each other: key 72 gives 0x4838 with one of them and 0x4800
        // with both or neither.
        int numeric = ((shift & kbd_num_lock) != 0) != shifted;
        v = numeric ? k.shifted : k.normal;
    } else if (is_letter_key(scan)) {
        // Caps Lock inverts Shift in the same way, but for letters only; the 1 key under Caps Lock
        // stays 0x0231.
        int upper = ((shift & kbd_caps_lock) != 0) != shifted;
        v = upper ? k.shifted : k.normal;
    } else {
        v = shifted ? k.shifted : k.normal;
    }
    if (v == none) return 0;
    *ch = (uint8_t)(v & 0xFF);
    *code = (uint8_t)(v >> 8);
    return 1;
}

int kbd_push(uint8_t ch, uint8_t scan, uint8_t shift) {
    int next = (ring_tail + 1) % kbd_buffer_size;
    // Tested before anything is written, so a refused stroke leaves the ring unchanged. Equal
    // indexes mean empty, hence the free slot: with head 0 and tail 15, next would be 0 and the
    // stroke is refused.
    if (next == ring_head) return -1;
    ring[ring_tail].ch = ch;
    ring[ring_tail].scan = scan;
    ring[ring_tail].shift = shift;
    ring_tail = next;
    return 0;
}

int kbd_pop(kbd_stroke* s) {
    if (ring_head == ring_tail) return 0;
    *s = ring[ring_head];
    ring_head = (ring_head + 1) % kbd_buffer_size;
    return 1;
}

int kbd_waiting(void) {
    // Adding the size keeps the difference from going negative after a wrap: head 14 and tail 2
    // give (2 - 14 + 16) % 16 = 4.
    return (ring_tail - ring_head + kbd_buffer_size) % kbd_buffer_size;
}

void kbd_clear(void) {
    ring_head = ring_tail = 0;
    // The locks and Insert are toggles, not held keys, so they survive; Shift, Ctrl and Alt stay
    // off until their next key-down.
    shift_state &= (uint8_t)(kbd_num_lock | kbd_caps_lock | kbd_scroll_lock | kbd_insert);
    alt_compose = -1;
}

void kbd_keep(kbd_kept* kept) {
    memcpy(kept->ring, ring, sizeof ring);
    kept->head = ring_head;
    kept->tail = ring_tail;
    kept->shift = shift_state;
    kept->alt_compose = alt_compose;
}

void kbd_put_back(const kbd_kept* kept) {
    const uint8_t locks = kbd_num_lock | kbd_caps_lock | kbd_scroll_lock | kbd_insert;
    memcpy(ring, kept->ring, sizeof ring);
    ring_head = kept->head;
    ring_tail = kept->tail;
    // Held modifiers come from *kept, toggles (Insert among them) from the present state: kept
    // 0x24 and present 0x40 give 0x44.
    shift_state = (uint8_t)((kept->shift & ~locks) | (shift_state & locks));
    alt_compose = kept->alt_compose;
}

void kbd_set_locks(int num, int caps) {
    shift_state = (uint8_t)((shift_state & ~(kbd_num_lock | kbd_caps_lock)) |
                            (num ? kbd_num_lock : 0) | (caps ? kbd_caps_lock : 0));
}

uint8_t kbd_live_shift(void) { return shift_state; }

void kbd_key_event(int scan, int extended, int down) {
    uint8_t bit = 0;
    switch (scan) {
    case 42: bit = kbd_left_shift; break;
    case 54: bit = kbd_right_shift; break;
    case 29: bit = kbd_ctrl; break;
    case 56: bit = kbd_alt; break;
    default: break;
    }
    if (bit) {
        if (down) {
            shift_state |= bit;
            // Each Alt press starts a new composition. The value is -1 and not 0, so that the
            // release can tell "no digits typed" from the number 0.
            if (bit == kbd_alt) alt_compose = -1;
        } else {
            // Cleared before the push below, so the composed character is stored with the shift
            // state after the release, without Alt.
            shift_state &= (uint8_t)~bit;
            if (bit == kbd_alt && alt_compose >= 0) {
                // Only the low byte counts: 321 gives 65, an 'A'.
                kbd_push((uint8_t)(alt_compose & 0xFF), 0, shift_state);
                alt_compose = -1;
            }
        }
        return;
    }
    // From here on only presses matter; the locks flip on key-down and their release does nothing.
    if (!down) return;
    switch (scan) {
    case 58: shift_state ^= kbd_caps_lock; return;
    case 69: shift_state ^= kbd_num_lock; return;
    case 70: shift_state ^= kbd_scroll_lock; return;
    default: break;
    }
    // Must come before the table lookup, where these keys have none in the alt column and the
    // digit would be lost. Num Lock plays no part here.
    if ((shift_state & kbd_alt) && !extended && keypad_digit(scan) >= 0) {
        alt_compose = (alt_compose < 0 ? 0 : alt_compose) * 10 + keypad_digit(scan);
        // Keeps the last three digits, which also bounds the value: 1, 0, 6, 5 runs through 1, 10,
        // 106 and 1065, and leaves 65.
        alt_compose %= 1000;
        return;
    }
    uint8_t ch, code;
    if (!kbd_bios_code(scan, extended, shift_state, &ch, &code)) return;
    // Character 0 tells Ins from the keypad digit 0 (0x5230). The bit flips before the push, so
    // the stroke already carries the new state.
    if (scan == 82 && ch == 0) shift_state ^= kbd_insert;
    kbd_push(ch, code, shift_state);
}
