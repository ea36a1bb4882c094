// Keyboard input: BIOS keystrokes translated into key codes, the common table of the keys that
// are the same in both layouts, the Latin and the Cyrillic typewriter layout, and the queue of
// demonstration keys. Called by every screen that reads keys.
#include "screen/keyboard.h"

#include <string.h>

#include "platform/bios.h"
#include "platform/speaker.h"
#include "base/cp866.h"

int16_t insert_mode = 0;
int16_t kbd_layout = layout_latin;

// Shift-state bits of the BIOS.
enum { shift_right = 0x01, shift_left = 0x02, shift_ctrl = 0x04, shift_insert = 0x80 };

// One character key of the US keyboard: what the BIOS gives for it unshifted, with Shift and
// with Ctrl (0: nothing), in scan-code order; the look-up of a stray character walks on from the
// pressed key through the keys after it.
struct char_key {
    uint8_t scan;
    uint8_t plain, shifted, ctrl;
};

static const char_key char_keys[] = {
    {3, '2', '@', 0},    {5, '4', '$', 0},    {6, '5', '%', 0},    {7, '6', '^', 30},
    {8, '7', '&', 0},    {12, '-', '_', 31},
    {16, 'q', 'Q', 17},  {17, 'w', 'W', 23},  {18, 'e', 'E', 5},   {19, 'r', 'R', 18},
    {20, 't', 'T', 20},  {21, 'y', 'Y', 25},  {22, 'u', 'U', 21},  {23, 'i', 'I', 9},
    {24, 'o', 'O', 15},  {25, 'p', 'P', 16},  {26, '[', '{', 27},  {27, ']', '}', 29},
    {28, 13, 0, 10},
    {30, 'a', 'A', 1},   {31, 's', 'S', 19},  {32, 'd', 'D', 4},   {33, 'f', 'F', 6},
    {34, 'g', 'G', 7},   {35, 'h', 'H', 8},   {36, 'j', 'J', 10},  {37, 'k', 'K', 11},
    {38, 'l', 'L', 12},  {39, ';', ':', 0},   {40, '\'', '"', 0},  {41, '`', '~', 0},
    {44, 'z', 'Z', 26},  {45, 'x', 'X', 24},  {46, 'c', 'C', 3},   {47, 'v', 'V', 22},
    {48, 'b', 'B', 2},   {49, 'n', 'N', 14},  {50, 'm', 'M', 13},  {51, ',', '<', 0},
    {52, '.', '>', 0},
};
enum { char_key_count = sizeof char_keys / sizeof char_keys[0], enter_scan = 28 };

// The Russian typewriter layout: the US characters in the first strings become the characters
// at the same places in the second.
static const char* const latin_plain = "qwertyuiop[asdfghjkl;'`zxcvbnm,.";
static const char* const latin_shifted = "QWERTYUIOP{ASDFGHJKL:\"~ZXCVBNM<>@$%^&";
static const char* const cyrillic_plain_utf8 = "йцукенгшщзхфывапролджэъячсмитьбю";
static const char* const cyrillic_shifted_utf8 = "ЙЦУКЕНГШЩЗХФЫВАПРОЛДЖЭЪЯЧСМИТЬБЮ\";:,.";

static uint8_t cyrillic[256];   // cyrillic[c]: layout-1 character for US character c; 0 = same
static int cyrillic_ready = 0;

static void make_cyrillic(void)
{
    const char* plain = cp866(cyrillic_plain_utf8);
    const char* shifted = cp866(cyrillic_shifted_utf8);
    for (size_t i = 0; latin_plain[i] && plain[i]; i++)
        cyrillic[(uint8_t)latin_plain[i]] = (uint8_t)plain[i];
    for (size_t i = 0; latin_shifted[i] && shifted[i]; i++)
        cyrillic[(uint8_t)latin_shifted[i]] = (uint8_t)shifted[i];
    cyrillic_ready = 1;
}

// The key code of character c found on a character key.
static int16_t layout_result(const char_key* k, uint8_t c)
{
    if (k->scan == enter_scan) return c == 13 ? (int16_t)key_enter : (int16_t)key_ctrl_enter;
    if (kbd_layout == layout_cyrillic && (c == k->plain || c == k->shifted)) {
        if (!cyrillic_ready) make_cyrillic();
        if (cyrillic[c]) return cyrillic[c];
    }
    return c;
}

static int16_t layout_key(uint8_t c, uint8_t scan)
{
    int first = 0;
    while (first < char_key_count && char_keys[first].scan != scan) first++;
    for (int i = first; i < char_key_count; i++) {
        const char_key* k = &char_keys[i];
        if (c == k->plain || c == k->shifted || (k->ctrl && c == k->ctrl)) return layout_result(k, c);
    }
    return key_none;
}

// Keystrokes that carry a character but come from no ordinary key (Alt + keypad digits, ...).
static int refused_scan(uint8_t s)
{
    return s == 0 || s == 29 || s == 42 || s == 54 || s == 56 || (s >= 58 && s <= 70) || s > 83;
}

static int is_digit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// The keypad digit of scan codes 71 .. 82 (Num Lock on), or -1.
static int pad_digit(uint8_t s)
{
    switch (s) {
    case 71: return 7;
    case 72: return 8;
    case 73: return 9;
    case 75: return 4;
    case 76: return 5;
    case 77: return 6;
    case 79: return 1;
    case 80: return 2;
    case 81: return 3;
    case 82: return 0;
    default: return -1;
    }
}

// The common table: keys that give the same in both layouts. A character a US keyboard does not
// give on the key (only a foreign keyboard driver could deliver it) gives 0.
static int16_t common_key_code(uint8_t c, uint8_t s, uint8_t shift)
{
    const int16_t refused = key_none;
    switch (s) {
    case 1:
        // Shift wins over Ctrl when both are held.
        if (shift & (shift_right | shift_left)) return key_shift_esc;
        if (shift & shift_ctrl) return key_ctrl_esc;
        return key_esc;
    case 2: return c == '!' || c == '1' ? (int16_t)c : refused;
    case 4: return c == '#' || c == '3' ? (int16_t)c : refused;
    case 9: return c == '*' || c == '8' ? (int16_t)c : refused;
    case 10: return c == '(' || c == '9' ? (int16_t)c : refused;
    case 11: return c == ')' || c == '0' ? (int16_t)c : refused;
    case 13: return c == '+' || c == '=' ? (int16_t)c : refused;
    case 14: return c == 8 ? (int16_t)key_backspace : c == 127 ? (int16_t)127 : refused;
    case 15: return 9;
    case 43: return c == 28 || c == '\\' || c == '|' ? (int16_t)c : refused;
    case 53: return c == '/' || c == '?' ? (int16_t)c : refused;
    case 55: return key_pad_star;
    case 57: return 32;
    case 74: return key_pad_minus;
    case 78: return key_pad_plus;
    case 83: return key_pad_point;
    default: break;
    }
    int d = pad_digit(s);
    if (d >= 0) return is_digit(c) ? (int16_t)(key_pad_0 - d) : refused;
    return key_none;
}

static int is_common_scan(uint8_t s)
{
    return s == 1 || s == 2 || s == 4 || s == 9 || s == 10 || s == 11 || s == 13 || s == 14 ||
           s == 15 || s == 43 || s == 53 || s == 55 || s == 57 || (s >= 71 && s <= 83);
}

int16_t key_translate(uint8_t c, uint8_t s, uint8_t shift)
{
    shift &= (uint8_t)~shift_insert;
    if (c == 0) return (int16_t)-s;
    if (refused_scan(s)) {
        // The speaker directly, as beep would: the video module sets the keyboard's modes at
        // start-up, so the keyboard does not call back into it.
        speaker_tone(refuse_frequency, refuse_duration);
        return key_none;
    }
    if (is_common_scan(s)) return common_key_code(c, s, shift);
    return layout_key(c, s);
}

static int16_t demo_keys[key_demo_max];   // demo_keys[0 .. demo_count-1], oldest first
static int demo_count = 0;

int16_t key_demo_push(int16_t key)
{
    if (demo_count >= key_demo_max) return 0;
    demo_keys[demo_count++] = key;
    return 1;
}

void key_demo_clear(void)
{
    demo_count = 0;
}

int16_t key_read(void)
{
    if (demo_count > 0 && !bios_key_ready()) {
        int16_t k = demo_keys[0];
        memmove(demo_keys, demo_keys + 1, sizeof(int16_t) * (demo_count - 1));
        demo_count--;
        return k;
    }
    uint8_t c = 0, s = 0;
    bios_key_read(&c, &s);
    return key_translate(c, s, bios_shift_state());
}

int16_t no_key_waiting(void)
{
    return bios_key_ready() ? 0 : 1;
}

void key_flush(void)
{
    // Not through no_key_waiting: a flush must not count as the program waiting for input.
    while (bios_key_buffered()) key_read();
}

void kbd_set_modes(int16_t insert, int16_t layout)
{
    insert_mode = insert;
    kbd_layout = layout;
}
