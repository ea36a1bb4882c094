// The graphics kernel: probes the adapter, reads a driver file and binds to the device it names,
// and forwards every drawing request through the one 200-byte request block. Called by the
// drawing helpers, the video start-up, the menus, the lab's screens and the visualizer.
#ifndef KELVO_SCREEN_GR_KERNEL_H
#define KELVO_SCREEN_GR_KERNEL_H

#include <stdint.h>

#include "platform/device.h"

// Sizes of the kernel's tables and of the request block.
enum {
    gr_mode_count = 48,    // entries of mode_table, mode indexes 0 .. 47
    gr_block_size = 200,   // bytes of request_block
    gr_text_max = 196,     // text bytes one code-17 request carries (offsets 4 .. 199)
    gr_points_max = 49,    // points one code-8/9 request carries (2 words each from offset 4)
    gr_char_width = 8,     // every font is 8 pixels wide: a split text moves on by this per byte
    gr_info_words = 13     // words of the information reply (offsets 4 .. 29)
};

// Results of gr_setmode and of the driver loading inside it.
enum {
    gr_load_ok = 1,          // the driver file was read and bound
    gr_err_read = -1,        // the file cannot be opened or read, or names no device; also index >= 48
    gr_err_memory = -2,      // no memory for the driver image
    gr_err_no_file = -3,     // no such (normal) file in the current directory
    gr_err_directory = -4    // the file's directory data cannot be read
};

// Request codes written at offset 0 of the block.
enum {
    grq_mode = 0, grq_clear = 1, grq_rop = 4, grq_color = 5, grq_moveto = 6, grq_lineto = 7,
    grq_polyline = 8, grq_polyfill = 9, grq_box = 10, grq_boxfill = 11, grq_bkcolor = 13,
    grq_pattern = 15, grq_set16 = 16, grq_text = 17, grq_font = 18, grq_pie = 19,
    grq_getimage = 21, grq_putimage = 22, grq_pixel = 35, grq_cursor = 36, grq_set39 = 39
};

// Combining rules of code 4.
enum { rop_replace = 0, rop_and = 1, rop_xor = 3 };

// Mode indexes the programs use (gr_detect's answers and the lab's fixed EGA mode).
enum { gr_text_mode = 0, gr_mode_hercules = 10, gr_mode_cga = 12, gr_mode_ega = 16, gr_mode_vga = 21 };

// Driver modes sent with code 0 besides the table's graphics modes.
enum { gr_driver_text = 0, gr_driver_info = 255 };

// One entry of mode_table.
struct mode_entry {
    int16_t driver;    // driver number; entries sharing it share the loaded driver; 0 = none
    const char* file;  // driver file in the current directory, or null
    int16_t mode;      // driver mode sent with code 0
};

// The reply to the information request (words 0 and 1 are all the programs use).
struct mode_info {
    int16_t width;          // screen width in pixels (x extent)
    int16_t height;         // screen height in pixels (y extent)
    int16_t textcols, textrows, colors, bitsperpixel, numvideopages, mode, an_gr;
    int16_t sysfonth, sysfontwid;
    int16_t spare[2];       // the two further words of the reply
};

// mode_table[0 .. gr_mode_count-1]: the constant table of modes, indexed by mode index.
extern const mode_entry mode_table[gr_mode_count];

// request_block[0 .. gr_block_size-1]: the one block every request is built in.
extern uint8_t request_block[gr_block_size];

// Probes the adapter: 21 VGA, 16 EGA, 12 CGA, 10 Hercules, 0 monochrome without graphics.
int16_t gr_detect(void);
// Sets a mode by index (0: text mode with the loaded driver). Result: the driver's answer, or
// -1 for an index >= 48 or one that names no driver file (nothing changes), or the negative
// loading result (no driver is loaded then).
int16_t gr_setmode(int16_t index);
// Asks the driver for its mode information into *info. With no driver loaded nothing answers
// and *info is all zero. Result: the driver's answer.
int16_t gr_modeinfo(mode_info* info);

// One operation per request code; each returns the driver's answer (the word at offset 0 after
// the call; the programs do not use it). Coordinates, colours and sizes are not checked here.
int16_t gr_clear(void);                                   // clears the screen
int16_t gr_setrop(int16_t rule);                          // sets the combining rule (rop_*)
int16_t gr_getrop(void);                                  // the current combining rule
int16_t gr_setcolor(int16_t colour);                      // colour of lines, fills and text
int16_t gr_setbkcolor(int16_t colour);                    // colour of the cells behind text
int16_t gr_moveto(int16_t x, int16_t y);                  // sets the current position
int16_t gr_lineto(int16_t x, int16_t y);                  // line from the current position
// The current position as the kernel last set it (the start of a text cut into pieces).
void gr_position(int16_t* x, int16_t* y);
// Sets the kernel's current position without a request: for a device whose drawing state was
// put back as it was, position included.
void gr_position_put_back(int16_t x, int16_t y);
// Open polyline (fill 0) or filled polygon (fill non-zero) through n points xy[0 .. 2n-1]
// (x0, y0, x1, y1, ...). More than 49 points are sent in pieces that draw the same picture.
int16_t gr_poly(const int16_t* xy, int16_t n, int16_t fill);
int16_t gr_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill);  // outline / filled
int16_t gr_setpattern(const uint16_t rows[16]);           // 16x16 fill pattern, one word a row
int16_t gr_set16(int16_t value);                          // code 16, sent with 0 after a mode set
int16_t gr_outtext(const char* text);                     // text at the current position
int16_t gr_outtext_n(const char* text, int16_t n);        // n bytes of text; long texts split
int16_t gr_outchar(char ch);                              // one character at the current position
int16_t gr_setfont(const void* image, int16_t height, int16_t kind);  // makes a font image current
// Elliptic sector between two angles in degrees; fill 0 outline (0..360: whole ellipse).
int16_t gr_pie(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t start, int16_t end,
               int16_t fill);
int16_t gr_getimage(int16_t width, int16_t height, void* buffer);  // saves the rectangle at the position
int16_t gr_putimage(int16_t width, int16_t height, const void* buffer);  // restores it there
int16_t gr_pixel(int16_t x, int16_t y);                   // one pixel in the current colour
int16_t gr_cursor_move(int16_t x, int16_t y);             // moves the pointer sprite
int16_t gr_cursor_show(int16_t on);                       // shows (on != 0) or hides the sprite
int16_t gr_cursor_shape(const uint8_t masks[64]);         // two 16x16 bit masks
int16_t gr_set39(int16_t a, int16_t b);                   // code 39 with its two values

// Test hook: binds entry as the loaded driver with the given driver number (null: unbinds,
// back to the empty routine). A driver image read by gr_setmode is released first.
void gr_bind_entry(device_entry entry, int16_t driver);
// The driver number now loaded (0 = none).
int16_t gr_loaded_driver(void);

#endif
