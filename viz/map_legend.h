// The colour legend of the slice criterion below the maps and the panel of the current point's
// values left of them. Called by the main loop, the marker, the slice commands, one view of the
// maps (chstool map) and the status line's slice mark (the legend's geometry).
#ifndef KELVO_VIZ_MAP_LEGEND_H
#define KELVO_VIZ_MAP_LEGEND_H

#include <stdint.h>

#include "viz/session.h"

enum {
    legend_row = 339,         // the colour legend's row
    legend_x = 140,           // left of the legend's first cell
    legend_cell = 45,         // width of one legend cell with its gap
    panel_left = 2, panel_right = 121, panel_top = 218,   // the point panel
    panel_full_rows = 5,      // criteria shown with their units; more get one row each
    panel_full_step = 20, panel_compact_step = 10   // rows of a criterion in the two layouts
};

// Results of draw_colour_legend besides 0.
enum : int16_t {
    legend_no_picture = -1,   // the picture is missing
    legend_no_list = -2       // the slice list is missing
};

// The colour legend of slice list s in the colours of picture p's slice object, on the row
// y = 339 (only with 3 criteria or more). Result 0, legend_no_picture or legend_no_list.
int16_t draw_colour_legend(int16_t p, int16_t s);

// The panel of set record set's current point: c < 0 the whole panel, else criterion c's line.
// Up to 5 criteria each get their name, value and units on two rows; more get name and value on
// one row, so that 10 criteria still end above the legend. A name that would touch its value
// is cut. Result 0, or -1 when the set is not loaded.
int16_t draw_point_panel(int16_t set, int16_t c);

// The slice value of criterion c as the legend shows it: value * F with the criterion's
// decimals (%.*f) into out[0 .. cap-1], cut to at most 5 characters; a value whose integer
// part does not fit is written as a power of ten ("1.2e6", "-1e6") rather than cut.
void legend_value_text(int16_t c, float value, char* out, int cap);

#endif
