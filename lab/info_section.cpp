// The information section: the list of chapters shown through the text pager.
// Run by main_dispatch for main menu item 0.
#include "lab/info_section.h"

void info_section(void)
{
}
