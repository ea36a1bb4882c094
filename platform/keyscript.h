// Key scripts (KELVO_KEYS): keystrokes, mouse actions, shots and pauses fed to a program as if
// typed, read from a text file with @PROGRAM sections. Parsed once by pc_start; played by
// pc.cpp whenever the program waits for input.
#ifndef KELVO_PLATFORM_KEYSCRIPT_H
#define KELVO_PLATFORM_KEYSCRIPT_H

#include <stddef.h>
#include <stdint.h>

// Kinds of token.
enum {
    kscript_key = 0,     // one keystroke: ch, scan, shift
    kscript_click = 1,   // left button pressed and released at (x1, y1)
    kscript_rclick = 2,  // right button pressed and released at (x1, y1)
    kscript_drag = 3,    // left button pressed at (x1, y1), moved, released at (x2, y2)
    kscript_shot = 4,    // write the screen to name.png at the next wait
    kscript_sleep = 5,   // let ms milliseconds of the program's time pass
};

enum {
    kscript_name_max = 64,   // longest shot name plus terminator
    kscript_token_max = 96,  // longest token read
    kscript_max_sleep = 3600000,
};

// One token of the script.
struct kscript_token {
    int kind;                       // kscript_*
    int line;                       // line of the script file, from 1
    uint8_t ch, scan, shift;        // keystroke as the BIOS delivers it, with its shift state
    int x1, y1, x2, y2;             // mouse points in screen pixels
    int ms;                         // pause of kscript_sleep
    char name[kscript_name_max];    // shot name without ".png"
};

// The tokens one program plays, in order.
struct kscript {
    kscript_token* tokens;  // tokens[0 .. count-1], malloc'd
    int count;
    int next;               // next token to play
    int uses_mouse;         // some token of this program is a mouse action
};

// Parses script text (len bytes) for the program called program: the tokens before any
// section and those of the sections "@program". Every line is checked, whichever program it
// is for. Result 0, or -1 with a message naming the line in err[0 .. errcap-1].
int kscript_parse(const char* text, size_t len, const char* program, kscript* out, char* err,
                  size_t errcap);

// Reads and parses the script file path. Result 0, or -1 with a message in err.
int kscript_load(const char* path, const char* program, kscript* out, char* err, size_t errcap);

// Reads one key token ("a", "Ctrl+Right", "Num+8", "F10"). Result 1 with t's keystroke
// fields set, 0 when the token names no keystroke; why is then a short reason.
int kscript_read_key(const char* token, kscript_token* t, const char** why);

// Frees the tokens.
void kscript_free(kscript* s);

#endif
