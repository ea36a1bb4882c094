// Pictures, objects, slice lists, layouts, palettes and conversions.
#include "viz/picture.h"

picture* pictures[picture_count];
slice_list* slice_lists[slice_list_count];
int16_t palettes[3][palette_size] = {
    {4, 12, 6, 14, 2, 10, 3, 9, 1, 5, 13, 11},
    {5, 1, 9, 3, 11, 2, 10, 14, 12, 6, 4, 15},
    {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}};
const int16_t* palette_colours(int16_t number) { return palettes[number == 1 || number == 2 ? number : 0]; }
void picture_geometry(const picture*, picture_area* a) { *a = picture_area{}; }
void object_view(const picture*, const picture_object*, float*, float*, float*, float*) {}
int16_t value_to_pixel(int16_t, int16_t, float, float, int16_t*, int16_t*) { return 0; }
int16_t value_to_object_pixel(int16_t, int16_t, float, float, int16_t*, int16_t*) { return 0; }
int16_t pixel_to_value(int16_t, int16_t, int16_t, int16_t, float*, float*) { return -1; }
int16_t create_pictures(int16_t) { return -1; }
int16_t new_picture(int16_t, int16_t, int16_t, int16_t, int16_t, const char*, int16_t, int16_t) { return -1; }
int16_t new_picture_object(int16_t, int16_t, int16_t, int16_t, int16_t) { return -1; }
int16_t set_picture_objects(int16_t, int16_t) { return -1; }
int16_t new_slice_list(int16_t, int16_t, int16_t, int16_t, int16_t) { return -1; }
int16_t choose_map_layout(void) { return 0; }
int16_t set_map_layout(int16_t) { return -1; }
