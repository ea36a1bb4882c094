// Video start-up and end, the screen limits, whole-file loading with the four font slots,
// font selection and metrics, the time of day and the speaker tone. Called by both programs'
// start-up, the menus, the line editor and every screen that beeps or times itself.
#ifndef KELVO_SCREEN_VIDEO_H
#define KELVO_SCREEN_VIDEO_H

#include <stdint.h>

#include "screen/gr_kernel.h"

enum {
    font_slot_count = 4,      // cga.fnt, cga_ver.fnt, ega.fnt, vga.fnt
    font_cell_width = 8,      // every font is 8 pixels wide
    font_default_height = 8,  // font_height of an image in no slot
    load_file_max = 65535,    // largest file load_file reads
    default_screen_width = 640,   // screen limits until a driver answers the mode information
    default_screen_height = 350
};

// One font slot: the image loaded from file (null until loaded).
struct font_slot {
    const char* file;   // the font file's name
    int16_t height;     // its character height in pixels
    uint8_t* image;     // the whole file as load_file read it; null when not loaded
};

// font_slots[0 .. font_slot_count-1]: the fonts the programs know, by file name.
extern font_slot font_slots[font_slot_count];

// The screen limits the menus check against and messages centre by (words 0 and 1 of
// mode_info after the last mode set). They stay 640 x 350 while no driver answers.
extern int16_t screen_width, screen_height;
// The mode information read at the last start-up.
extern mode_info screen_mode;

// Time of day.
struct clock_time {
    int16_t hours, minutes, seconds, hundredths;
};

// Generic graphics start: detected mode (EGA when no graphics adapter is found), mode
// information and screen limits, code 16, overwrite mode and Latin layout. Result: gr_setmode's.
int16_t gr_start(void);
// Back to text mode.
void gr_end(void);
// Reads the mode information and takes the screen limits from it (a zero extent, as when no
// driver is loaded, keeps the previous limits).
void screen_take_limits(void);
// Reads the whole file into a new block (also kept in its font slot when it is a font file).
// Result: the block (free it with free unless it is a font), or null when the file cannot be
// opened or read, is larger than 65 535 bytes, or no memory is left; nothing is then allocated.
uint8_t* load_file(const char* name);
// Makes font current when it is a slot's image; any other address is ignored.
void select_font(const void* font);
// The character width of font: always 8.
int16_t font_width(const void* font);
// The character height of font: its slot's height, 8 for an image in no slot.
int16_t font_height(const void* font);
// Fills *t with the operating system's time of day.
void clock_read(clock_time* t);
// *out = *now - *start field by field with borrowing (hours modulo 24).
void clock_diff(const clock_time* start, const clock_time* now, clock_time* out);
// A tone of frequency Hz for duration ms, then silence (below 19 Hz only the pause).
void beep(int16_t frequency, int16_t duration);
// Lets ms milliseconds of the program's time pass with the screen shown as it is (in a window
// the picture is presented; headless the virtual clock moves on at once).
void pause_ms(int16_t ms);

#endif
