// The platform's inner seam: what the device, the keyboard, the mouse and the speaker tell the
// start-up module (pc.cpp) so that it can present the screen, count polls and play the key
// script at the moments the program waits for input. Used only inside platform/.
#ifndef KELVO_PLATFORM_PC_CORE_H
#define KELVO_PLATFORM_PC_CORE_H

#include <stdint.h>

enum {
    // Empty polls in a row, with no drawing request between them, that count as the program
    // waiting for input: a key_flush (one poll) or a check between two drawing steps stays
    // below it, a command loop that polls keyboard and mouse reaches it within a few rounds.
    pc_wait_polls = 12,
    // Virtual milliseconds that one empty poll lets pass in headless runs.
    pc_poll_ms = 1,
    // Virtual milliseconds between two scripted tokens (one BIOS tick, like a key held down).
    pc_token_ms = 55,
};

// Every device request and every picture drawn: resets the poll count and lets the window
// show the picture at a modest rate while the program draws.
void pc_note_request(void);

// A keyboard or mouse poll found nothing waiting: counts it, and when the program has polled
// pc_wait_polls times in a row, treats it as a wait for input (pc_wait(0)).
void pc_poll_empty(void);

// A poll found something: resets the count.
void pc_poll_found(void);

// The program waits for input: shows the screen, plays the next scripted token (or, in the
// window, waits a little for events); blocking is 1 for a key read that cannot return without
// a keystroke. May end the program (script used up when headless: status 3).
void pc_wait(int blocking);

// Takes the window's pending events (keys, mouse, close) without waiting.
void pc_pump(void);

// Microseconds of the program's time since start: virtual when headless, monotonic otherwise.
uint64_t pc_clock_us(void);

// pc_clock_us for a clock read of the program: when headless the read lets a few virtual
// microseconds pass, so that a loop that waits on the clock alone still ends.
uint64_t pc_clock_read(void);

// Lets ms milliseconds of the program's time pass (headless: at once; window: waiting while
// the window stays responsive).
void pc_pass_ms(int ms);

// Starts a tone of the window's audio (nothing when headless or without audio).
void pc_tone(int frequency, int duration);

// Moves the window's pointer to screen pixel (x, y) (mouse function 04h).
void pc_warp_pointer(int x, int y);

// Ends the program with status after the registered exit hooks and pc_stop.
void pc_exit(int status);

// The user asked to close the window: the program ends with status 0 at its next wait for
// input (pc_wait), never inside a drawing request or a pause, so that no file it is writing
// is cut short.
void pc_request_close(void);

// Directory of shots (KELVO_SHOTS, "." when unset) and the sound log file (KELVO_SOUND_LOG,
// null when unset), as pc_start read them.
const char* pc_shots_dir(void);
// The program's name as pc_start got it, for messages.
const char* pc_program_name(void);
const char* pc_sound_log(void);

// Replaces the key script with the tokens of text for this program (tests; the same rules
// as a KELVO_KEYS file). Result 0, or -1 with the message in err.
int pc_script_text(const char* text, char* err, unsigned errcap);

// Keyboard and mouse polls in a row that found nothing (tests).
int pc_poll_count(void);

// The shift state live from the keyboard model (bits as bios_shift_state).
uint8_t kbd_live_shift(void);

#endif
