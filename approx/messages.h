// The texts of the approximation: the outcome messages of the refinement driver and the heading
// of the progress display, in the language the store's approx_language setting selects. Used by
// the driver's callers (the lab, chstool) and the progress display.
#ifndef KELVO_APPROX_MESSAGES_H
#define KELVO_APPROX_MESSAGES_H

#include <stdint.h>

const int16_t approx_heading = -9;  // message index of the progress heading

// The text of an outcome code -1 .. -8, or the progress heading for -9, in approx_language
// (Russian texts in code page 866). Any other code gives "".
const char* approx_message(int16_t code);

#endif
