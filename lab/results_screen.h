// The results screen: the decision on the region's map with its assessment and the report.
// Run by main_dispatch for main menu items 1, 2 and 3.
#ifndef KELVO_LAB_RESULTS_SCREEN_H
#define KELVO_LAB_RESULTS_SCREEN_H

#include <stdint.h>

// Shows the results of the last goal run. Not built yet: does nothing.
void results_screen(void);

#endif
