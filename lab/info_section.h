// The information section: the list of chapters shown through the text pager, and the region's
// map. Run by main_dispatch for main menu item 0; its link also serves the data entry's help.
#ifndef KELVO_LAB_INFO_SECTION_H
#define KELVO_LAB_INFO_SECTION_H

#include <stdint.h>

enum {
    info_chapters = 8,   // items of the section's list
    info_map_item = 2,   // the item that shows the region's map
    info_help_item = 8   // not in the list: the data entry's help text
};

// Runs the information section until the student leaves it with Esc.
void info_section(void);

// The section menu's link: Esc answers 125 (the section ends); Enter shows the item's text in
// the pager (answer: the pager's, 125 or 1 for a missing file) or the map until a key (125);
// every other key answers 1. Item info_help_item shows the data entry's help text.
int16_t info_link(int16_t item, int16_t key);

#endif
