// Preparing the decision maps for drawing: the slice values of the slice criterion, the axis
// ranges and slice points of every map of the layout, and the slice colours. Called at the start
// of the main loop and after every change of axes, levels or layout; also by chstool.
#ifndef KELVO_VIZ_MAP_SETUP_H
#define KELVO_VIZ_MAP_SETUP_H

#include <stdint.h>

#include "viz/session.h"


// The map range of criterion c: from min down or levels[0], to max up or levels[4] (by its
// range flags), widened by one display unit each way when the levels coincide.
void map_range(int16_t c, float* from, float* to);

// Fills values (viz_max_slices floats) with the slice values of the slice criterion
// (axis_order[2]) between its levels [0] and [4] on its display grid. Result: the count, 1 .. 11.
int16_t choose_slice_values(float* values);

// Rebuilds the axis ranges of every map picture of the layout, the slice values and points of
// their slice lists, the legend decimals, the slice colours and the slice order; clamps the
// current point of set record 0 into the ranges. Result 0; -1 when set record 0 is not loaded.
int16_t prepare_maps(void);

#endif
