// The three fonts of gorix4m: ega.fnt (8 x 14), cga.fnt (8 x 8), cga_ver.fnt (turned upwards),
// kept in the screen library's font slots. Called by every screen of the visualizer.
#ifndef KELVO_VIZ_FONTS_H
#define KELVO_VIZ_FONTS_H

#include <stdint.h>

enum { viz_font_main = 0, viz_font_small = 1, viz_font_vertical = 2 };

// Makes one of the three fonts current (a font that was not loaded leaves the current one).
void select_viz_font(int16_t which);
// The character height of one of the fonts (8 when it was not loaded).
int16_t viz_font_height(int16_t which);
// Loads those of the three fonts that no earlier run loaded. Result 0, or -1 when ega.fnt
// cannot be loaded.
int16_t load_viz_fonts(void);

#endif
