// The goal run: the visualizer, the goal it fixes and the decision for it.
// Run by main_dispatch for main menu items 1 and 2.
#include "lab/goal_run.h"

int16_t goal_run(void)
{
    return 0;
}
