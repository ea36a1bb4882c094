// Slice values, map ranges, slice points and colours.
#include "viz/map_setup.h"

int16_t legend_decimals = 2;
void map_range(int16_t, float* from, float* to) { *from = 0; *to = 1; }
int16_t choose_slice_values(float*) { return 1; }
int16_t prepare_maps(void) { return -1; }
