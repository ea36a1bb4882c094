// The set table, the criterion display table and the view settings file.
#include "viz/viz_set.h"

set_record set_records[viz_set_count];
crit_display crit_table[viz_max_criteria];
int16_t axis_order[viz_max_criteria] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
float slice_values[viz_max_slices];
int16_t slice_value_count;
int16_t viz_crit_count = 2;
int16_t reverse_slices, palette_number = 1, fill_style, intermediate_slices, main_map;
int16_t map_count = 1, max_layout = 1;
uint8_t view_loaded;
int16_t viz_set_interactive = 1;

void viz_tables_reset(void) {}
int16_t load_set(int16_t) { return load_set_bad_record; }
int16_t init_criteria_ranges(void) { return 0; }
float round_value(float x, char, int16_t) { return x; }
float crit_round(int16_t, float v, int16_t) { return v; }
int16_t set_criterion_levels(int16_t, int16_t) { return 0; }
int16_t mark_flat_criteria(void) { return 0; }
int16_t load_view_settings(const char*) { return view_no_file; }
