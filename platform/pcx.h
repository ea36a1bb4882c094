// The PCX picture kit: display type, graphics switch, a picture file's palette and its drawing.
#ifndef KELVO_PLATFORM_PCX_H
#define KELVO_PLATFORM_PCX_H

#include <stdint.h>

// Selects the kit's display type (5: EGA 640 x 350, 16 colours). Result 0, or -1 unknown type.
int pcx_display(int type);

// Switches the kit to graphics: sets the adapter's video mode only when it differs. Result 0.
int pcx_graphics(void);

// Reads the 16-colour palette of a picture file into pal (48 bytes, 8-bit R, G, B per entry).
// Result 0, or negative when the file is missing (-1) or not a picture the kit reads (-2).
int pcx_read_palette(const char* name, uint8_t pal[48]);

// Loads the adapter's 16 palette registers from pal (as pcx_read_palette fills it).
void pcx_load_palette(const uint8_t pal[48]);

// Draws the picture file with its top-left corner at (x, y) on page 0. Result 0, or negative as
// pcx_read_palette; a failing file leaves the screen as it was.
int pcx_draw(const char* name, int x, int y, int page);

#endif
