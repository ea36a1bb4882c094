// The icons of the visualizer's six command buttons (help, change of axes, next slice, previous
// slice, goal fixation, marker moving). Called by the picture generator's main and its tests.
#ifndef KELVO_TOOLS_PICTURES_BUTTON_ICONS_H
#define KELVO_TOOLS_PICTURES_BUTTON_ICONS_H

#include "tools/pictures/canvas.h"

enum {
    icon_width = 30,   // drawn from x = 8 inside the button: ends at 37, before the texts at 41
    icon_height = 26,  // drawn from y = 3: ends above the white inner frame of the lowest button
    icon_background = 7,  // the buttons' grey
};

// The icons, in the order of the buttons (zq0001 ... zq0006).
canvas icon_help(void);
canvas icon_axes(void);
canvas icon_next_slice(void);
canvas icon_previous_slice(void);
canvas icon_goal(void);
canvas icon_marker(void);

#endif
