// The lab program's help bar and its two uses of the picture kit. Called by every screen of
// the lab (the help bar) and by the screens that show pictures.
#ifndef KELVO_LAB_PICTURE_H
#define KELVO_LAB_PICTURE_H

#include <stdint.h>

enum { picture_display_ega = 5 };   // the kit's display type: EGA 640 x 350, 16 colours

// The one-line help bar at the bottom of the screen with text (code page 866).
void hint_bar(const char* text);
// Selects the kit's EGA display type and switches the kit to graphics.
void picture_mode(void);
// Loads the palette of picture file name when it has one and draws the picture with its
// top-left corner at (x, y); a missing or unreadable picture leaves the screen as it was.
// Result: 0 drawn, negative as the kit's drawing.
int16_t show_picture(const char* name, int16_t x, int16_t y);

#endif
