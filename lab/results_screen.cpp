// The results screen: the decision on the region's map with its assessment and the report.
// Run by main_dispatch for main menu items 1, 2 and 3.
#include "lab/results_screen.h"

void results_screen(void)
{
}
