// The current slice of the large map: its slice value and colour, the choice of the slice
// nearest the current point, stepping to the next or previous non-empty slice and applying the
// chosen one (the point, the panel, the legend's mark, the frontier and the marker follow).
// Called by the main loop.
#ifndef KELVO_VIZ_SLICE_STEP_H
#define KELVO_VIZ_SLICE_STEP_H

#include <stdint.h>

#include "viz/session.h"

// The slice criterion's value of 1-based slice `slice` of the main map (0 when there is none).
float slice_value(int16_t slice);

// The colour (low 4 bits) of the current slice on the large map, 0 when there is none.
int16_t slice_colour(void);

// Makes viz.current_slice the current slice: point, panel, mark, frontier and marker.
void apply_slice(void);

// Steps the current slice by dir (+1, -1) over the non-empty slices, wrapping round.
void step_slice(int dir);

// The slice of the current point's slice value among the slices that were drawn (1-based; 0
// when every slice is empty).
int16_t choose_current_slice(void);

#endif
