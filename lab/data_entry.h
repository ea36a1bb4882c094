// The land-use data entry: the two zones' areas on the region's map.
// Run by main_dispatch for main menu item 1.
#ifndef KELVO_LAB_DATA_ENTRY_H
#define KELVO_LAB_DATA_ENTRY_H

#include <stdint.h>

// The key that ended the last data entry ("M" or "m": back to the main menu).
extern int16_t entry_last_key;

// Lets the student set area_upper and area_lower and keeps the ending key in entry_last_key.
// Not built yet: keeps the areas and the key 0. Result 0.
int16_t data_entry(void);

#endif
