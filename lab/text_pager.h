// The text pager: a text file of the lab shown page by page in the window its header
// describes. Called by the start-up and closing of the lab, the information section and the
// data entry's help.
#ifndef KELVO_LAB_TEXT_PAGER_H
#define KELVO_LAB_TEXT_PAGER_H

#include <stdint.h>

// Shows the text file name. Result 125 when the student left the text, 1 when the file cannot
// be opened (nothing is shown). Not built yet: 1, as for a missing file.
int16_t text_pager(const char* name);

#endif
