// The region's map: the mountains and the upper zone, the reservoir and the dam, the river
// through the lower zone, the city, with calm plates where the lab's screens draw their fields,
// pies, legends and bars. Called by the picture generator's main and its tests.
#ifndef KELVO_TOOLS_PICTURES_MAP_PICTURE_H
#define KELVO_TOOLS_PICTURES_MAP_PICTURE_H

#include "tools/pictures/canvas.h"

enum {
    map_width = 640,    // the whole screen: the lab shows the map at (0, 0)
    map_height = 350,
    map_plate = 7,      // the plates' colour: black scale texts drawn by AND stay readable
};

// A calm plate of the map, inclusive corners; the screens' own drawings fit inside.
struct map_box {
    int x0, y0, x1, y1;
};

enum {
    plate_upper = 0,    // upper zone: its pie and legend, the first area's field and label
    plate_lower = 1,    // lower zone: the same for the second area
    plate_income = 2,   // the farmers' income bar and its scale
    plate_profit = 3,   // the businessmen's profit bar and its scale
    plate_city = 4,     // the city's morbidity bar and its scale
    map_plate_count = 5
};

// map_plates[0 .. map_plate_count-1], indexed by plate_*.
extern const map_box map_plates[map_plate_count];

// Draws the map (map_width x map_height).
canvas map_draw(void);

#endif
