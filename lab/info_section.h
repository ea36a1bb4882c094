// The information section: the list of chapters shown through the text pager.
// Run by main_dispatch for main menu item 0.
#ifndef KELVO_LAB_INFO_SECTION_H
#define KELVO_LAB_INFO_SECTION_H

#include <stdint.h>

// Runs the information section until the student leaves it with Esc. Not built yet: returns
// at once.
void info_section(void);

#endif
