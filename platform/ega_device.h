// The built-in EGA adapter: a 640 x 350 framebuffer of colour indexes with a 16-entry palette,
// and the driver that serves the graphics kernel's request block on it. The presenters, the
// picture kit, the shots and the tests read and change the adapter through this header.
#ifndef KELVO_PLATFORM_EGA_DEVICE_H
#define KELVO_PLATFORM_EGA_DEVICE_H

#include <stdint.h>

enum {
    ega_width = 640,   // pixels per row in every graphics mode the device offers
    ega_height = 350,  // rows
    ega_colors = 16,   // palette entries
};

// Combining rules of request code 4 (how drawn pixels meet the screen).
enum {
    ega_rop_replace = 0,
    ega_rop_and = 1,
    ega_rop_or = 2,
    ega_rop_xor = 3,
};

// The adapter's visible state. One instance, ega_screen.
struct ega_state {
    uint8_t pixels[ega_height][ega_width];  // colour index 0-15 of each pixel, [y][x]
    uint8_t palette[ega_colors][3];         // 8-bit R, G, B of each palette register
    int text_mode;                          // 1 while the adapter shows text (window hidden)
    int mode;                               // driver mode of the last code 0 (0 text)
    uint32_t generation;                    // bumped on every change of what the screen shows
    int sprite_visible;                     // pointer sprite of code 36 shown
    int sprite_x, sprite_y;                 // its top-left corner in screen pixels
    uint8_t sprite_mask[2][16][2];          // mask 1 and mask 2: 16 rows of 2 bytes, MSB leftmost
};

extern ega_state ega_screen;

// The default EGA colours of palette registers 0-15 (8-bit R, G, B).
extern const uint8_t ega_default_palette[ega_colors][3];

// Serves one request of the graphics kernel in the 200-byte block (the entry device_bind gives
// for the EGA driver file). Unknown codes are ignored.
void ega_request(uint8_t* block);

// Puts the adapter back to its state at power-on: text mode, black framebuffer, default
// palette, solid pattern, no font, sprite hidden.
void ega_reset(void);

// Switches the adapter into graphics (mode 1, screen cleared, default palette) unless it is
// there already. Used by the picture kit. Result 1 when the mode changed, 0 when it was set.
int ega_enter_graphics(void);

// The colour index at (x, y); 0 outside the screen.
int ega_pixel(int x, int y);

// The screen as the user sees it: the framebuffer with the pointer sprite over it, written as
// colour indexes into out[ega_height * ega_width] (row by row).
void ega_compose(uint8_t* out);

// Marks the framebuffer as changed by someone other than the driver (the picture kit).
void ega_touch(void);

// The adapter's whole state (screen, palette, mode, sprite and the driver's drawing state),
// kept while another program of the system runs in this process.
struct ega_kept;
// Copies the adapter's state into a new record. Result: the record, null without memory.
ega_kept* ega_keep(void);
// Puts the adapter back to the kept state and frees the record (null: nothing happens).
void ega_put_back(ega_kept* kept);

#endif
