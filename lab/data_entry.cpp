// The land-use data entry: the two zones' areas on the region's map.
// Run by main_dispatch for main menu item 1.
#include "lab/data_entry.h"

int16_t entry_last_key = 0;

int16_t data_entry(void)
{
    entry_last_key = 0;
    return 0;
}
