// chstool never opens a window: its presenter is the headless one. Defined here, the window
// presenter's table keeps the window system's libraries (and their start-up time, several times
// that of a small approximation) out of the program.
#include "platform/present.h"

const present_ops present_window = present_headless;
