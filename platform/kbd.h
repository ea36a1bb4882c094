// The BIOS keyboard model: the type-ahead buffer of keystrokes (character code, scan code),
// the shift state, and what the BIOS delivers for a key of a US keyboard in a given shift
// state. Filled by the window's key events and by the key script; read by bios.cpp.
#ifndef KELVO_PLATFORM_KBD_H
#define KELVO_PLATFORM_KBD_H

#include <stdint.h>

// Shift state bits (interrupt 16h function 2).
enum {
    kbd_right_shift = 0x01,
    kbd_left_shift = 0x02,
    kbd_ctrl = 0x04,
    kbd_alt = 0x08,
    kbd_scroll_lock = 0x10,
    kbd_num_lock = 0x20,
    kbd_caps_lock = 0x40,
    kbd_insert = 0x80,
};

enum {
    kbd_buffer_size = 16,  // ring slots; one stays free, so 15 keystrokes fit as in the BIOS
};

// One keystroke in the buffer, with the shift state at the moment it was typed.
struct kbd_stroke {
    uint8_t ch;     // character code, 0 for keys without a character
    uint8_t scan;   // PC scan code
    uint8_t shift;  // shift state bits when typed
};

// What the BIOS delivers for the key with PC scan code scan (extended: one of the grey keys
// beside the keypad, or keypad Enter and /) pressed in shift state shift: 1 and *ch, *code
// filled, or 0 when the BIOS gives no keystroke for that combination.
int kbd_bios_code(int scan, int extended, uint8_t shift, uint8_t* ch, uint8_t* code);

// A key of the window went down or up: keeps the shift state, puts the keystroke the BIOS
// would give into the buffer (Alt with keypad digits gives the composed character, scan 0).
void kbd_key_event(int scan, int extended, int down);

// Sets the lock bits from the window system's state (Num Lock, Caps Lock).
void kbd_set_locks(int num, int caps);

// Adds a keystroke. Result 0, or -1 when the buffer is full (the keystroke is dropped).
int kbd_push(uint8_t ch, uint8_t scan, uint8_t shift);

// Takes the oldest keystroke: 1 and *s filled, 0 when none is waiting.
int kbd_pop(kbd_stroke* s);

// Number of keystrokes waiting.
int kbd_waiting(void);

// Empties the buffer and releases every held modifier.
void kbd_clear(void);

// The keyboard's state (buffer, shift state, Alt composition), kept while another program of
// the system runs in this process.
struct kbd_kept {
    kbd_stroke ring[kbd_buffer_size];
    int head, tail;
    uint8_t shift;
    int alt_compose;
};
// Copies the keyboard's state into *kept.
void kbd_keep(kbd_kept* kept);
// Puts the keyboard back to *kept, keeping the lock keys as they are now (the user may have
// pressed Num Lock meanwhile).
void kbd_put_back(const kbd_kept* kept);

#endif
