// Keyboard input: each BIOS keystroke becomes one signed key code (code-page-866 characters,
// negative special keys, 0 for a refused keystroke), with the Latin and the Cyrillic typewriter
// layout. Called by every screen that waits for a key in both programs.
#ifndef KELVO_SCREEN_KEYBOARD_H
#define KELVO_SCREEN_KEYBOARD_H

#include <stdint.h>

// Key codes of the special keys (the negated scan code for keys without a character).
enum {
    key_none = 0,
    key_esc = -27, key_enter = -28, key_backspace = -14, key_ctrl_enter = -10,
    key_shift_esc = -227, key_ctrl_esc = -427,
    key_f1 = -59, key_f9 = -67, key_f10 = -68,
    key_home = -71, key_up = -72, key_pgup = -73, key_left = -75, key_right = -77,
    key_end = -79, key_down = -80, key_pgdn = -81, key_ins = -82, key_del = -83,
    key_pad_star = -55, key_pad_minus = -74, key_pad_plus = -78, key_pad_point = -146,
    key_pad_0 = -148   // keypad digit d with Num Lock on gives key_pad_0 - d
};

// Layouts of kbd_layout.
enum { layout_latin = 0, layout_cyrillic = 1 };

// The refusal tone of keystrokes that come from no ordinary key.
enum { refuse_frequency = 440, refuse_duration = 20 };

// Demonstration keys waiting to be played back by key_read (at most this many).
enum { key_demo_max = 64 };

// 1 insert, 0 overwrite; used and toggled by the line editor.
extern int16_t insert_mode;
// layout_latin or layout_cyrillic; toggled by the line editor.
extern int16_t kbd_layout;

// Waits for a keystroke and translates it (a queued demonstration key is served first when no
// keystroke is waiting). Result: the key code.
int16_t key_read(void);
// 1 when no keystroke is waiting, 0 when one is.
int16_t no_key_waiting(void);
// Reads and drops keystrokes while one is waiting.
void key_flush(void);
// Sets insert_mode and kbd_layout.
void kbd_set_modes(int16_t insert, int16_t layout);
// Translates one keystroke (character ch, scan code scan, BIOS shift state shift) in the current
// layout. Result: the key code; a keystroke from no ordinary key beeps and gives 0.
int16_t key_translate(uint8_t ch, uint8_t scan, uint8_t shift);
// Queues a demonstration key for key_read. Result 1, or 0 when the queue is full.
int16_t key_demo_push(int16_t key);
// Empties the demonstration key queue.
void key_demo_clear(void);

#endif
