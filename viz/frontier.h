// The frontier of the current slice of the large map, along which the marker moves: its
// computation from the large map's slice object and the nearest frontier point to a point.
// Called by the marker and the main loop; tests call it directly.
#ifndef KELVO_VIZ_FRONTIER_H
#define KELVO_VIZ_FRONTIER_H

#include <stdint.h>

#include "viz/session.h"

// Results of slice_frontier.
enum : int16_t {
    frontier_ok = 0,
    frontier_no_system = -4,   // the half-plane system cannot be built ("Плохо order")
    frontier_memory = -6,      // no slice point or no memory for the polygon
    frontier_bad_slice = -10   // k < 0 (or beyond the slice list)
};

// Computes slice k of the large map (picture 9, its slice object and slice list, in the
// object's view) into viz.frontier. Result: frontier_ok ... frontier_bad_slice (above).
int16_t slice_frontier(int16_t k);

// Releases the frontier's polygon (no frontier afterwards).
void frontier_release(void);

// Replaces the criterion values (x, y) by the nearest point of the frontier in viz.frontier
// (distances on the axes' level ranges). An empty frontier leaves them. Result 0.
int16_t snap_to_frontier(float* x, float* y);

#endif
