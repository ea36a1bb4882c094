// The goal run: the visualizer, the goal it fixes and the decision for it.
// Run by main_dispatch for main menu items 1 and 2.
#ifndef KELVO_LAB_GOAL_RUN_H
#define KELVO_LAB_GOAL_RUN_H

#include <stdint.h>

// Runs the visualizer and computes the decision for its goal. Result 1 when a decision was
// computed, 0 otherwise. Not built yet: 0.
int16_t goal_run(void);

#endif
