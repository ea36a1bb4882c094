// What the screen library holds for the program that uses it (the screen limits and mode
// information, the font slots, the keyboard's insert mode and layout, the graphics kernel's
// current position), kept while another program of the system runs in the same process and
// put back when it ends. The loaded driver stays: the other program's first mode set then only
// sets the mode, as loading the same file would. Used by the lab's launch of the visualizer
// inside its process.
#ifndef KELVO_SCREEN_SCREEN_KEEP_H
#define KELVO_SCREEN_SCREEN_KEEP_H

#include <stdint.h>

#include "screen/gr_kernel.h"
#include "screen/video.h"

// The screen library's state of one program.
struct screen_kept {
    int16_t width, height;            // screen_width, screen_height
    mode_info mode;                   // screen_mode
    uint8_t* fonts[font_slot_count];  // the images of font_slots
    int16_t insert, layout;           // insert_mode, kbd_layout
    int16_t x, y;                     // the kernel's current position
};

// Copies the state into *kept and sets it as the program run inside finds it at its start:
// the default screen limits, overwrite mode and the Latin layout. The fonts stay loaded (a
// program that looks in a slot finds the same bytes it would read from the file), and a font
// the program run inside loaded on its own at an earlier run is in its slot again, so that the
// address it kept still names a font.
void screen_keep(screen_kept* kept);

// Puts the kept state back: every slot that held a font holds that same image again (the
// fonts the program run inside loaded stay allocated for its next run).
void screen_put_back(const screen_kept* kept);

#endif
