// The title picture of the lab: the region from its mountains down to its city. Called by the
// picture generator's main and its tests.
#ifndef KELVO_TOOLS_PICTURES_TITLE_PICTURE_H
#define KELVO_TOOLS_PICTURES_TITLE_PICTURE_H

#include "tools/pictures/canvas.h"

enum {
    title_width = 320,   // fits between the title lines above and the line at y = 265 below
    title_height = 170,
    title_background = 7,  // the title screen's grey, left wherever the picture shows nothing
};

// Draws the title picture (title_width x title_height).
canvas title_draw(void);

#endif
