// Mouse wrappers over the driver.
#include "viz/mouse.h"

int16_t mouse_ratio = 8;
int16_t mouse_present;
int16_t mouse_init(void) { return 0; }
void mouse_show(void) {}
void mouse_hide(void) {}
void mouse_position(int16_t*, int16_t*, int16_t*) {}
void mouse_move_to(int16_t, int16_t) {}
int16_t mouse_presses(int16_t*, int16_t*, int16_t*) { return 0; }
void mouse_limits(int16_t, int16_t, int16_t, int16_t) {}
void mouse_set_ratio(int16_t, int16_t) {}
void mouse_off(void) {}
