// One view of the decision maps set up and drawn without the main loop: the start of the main
// loop for set record 0 (pictures, layout, ranges, slices), optional slice values of one's own,
// and the maps with their colour legend on a cleared screen. Called by chstool map and tests.
#ifndef KELVO_VIZ_MAP_VIEW_H
#define KELVO_VIZ_MAP_VIEW_H

#include <stdint.h>

// Layouts of a view: the large map as the main loop shows it first, or the matrix of 1, 3 or 9.
enum { view_large = 0 };

// Results of map_view_prepare.
enum : int16_t {
    map_view_ok = 0,
    map_view_no_set = -1,        // set record 0 is not loaded
    map_view_no_pictures = -2,   // the pictures cannot be created
    map_view_bad_layout = -3,    // layout 3 needs 4 criteria, 9 needs 5; or no such layout
    map_view_no_memory = -4      // no room for the slice values given
};

// Sets up the view of set record 0 as the main loop does at its start, with the matrix
// criteria at three levels for layout 3 or 9, and when count > 0 the slice values at[0 ..
// count-1] (criterion values of the slice criterion) in place of the chosen ones.
// Result: map_view_ok ... map_view_no_memory.
int16_t map_view_prepare(int layout, const float* at, int count);

// Picture 9 takes over the main map's axes, ranges, marker and fill settings with the full
// view, and the current point the main map's values at the matrix positions. The main map is
// the layout's (map 0 of one map, the centre map 1 of three and 4 of nine).
void large_map_follow(void);

// Clears the screen and draws the maps of the view and the colour legend of its main map.
void map_view_draw(int layout);

#endif
