// The two screen operations the set data and picture code call, for builds without the screen:
// a key wait that answers Esc at once and a silent beep.
#include "screen/keyboard.h"
#include "screen/video.h"

int16_t key_read(void) { return -27; }
void beep(int16_t, int16_t) {}
