// The visualizer's loaded sets and the per-criterion presentation every screen reads: the set
// table and its loading, the criterion display table (ranges on the display grid, the three
// levels, kinds), the axis order, the slice values and the display switches.
// Called by the start-up (set loading, switches), the main loop and the map code.
#ifndef KELVO_VIZ_VIZ_SET_H
#define KELVO_VIZ_VIZ_SET_H

#include <stdint.h>

#include "viz/session.h"



// Results of load_set besides the reader's codes made positive (1 the set file cannot be
// opened, 2 memory, 3 empty, 4 malformed, 7 checksum; the description's likewise).
enum : int16_t {
    load_set_ok = 0,
    load_set_desc_memory = 5,   // the description block cannot be created ("Mem-5!!!")
    load_set_memory = 6,        // the per-criterion arrays cannot be created ("MEM->22")
    load_set_no_vertices = 8,   // the set has no vertex: nothing to show, refused
    load_set_bad_record = 9,    // k outside the table or an empty name
    load_set_few_criteria = 10, // fewer than 2 or more than 10 criteria
    load_set_no_match = 100     // a criterion has no description of the same name ("RC=-100!!!")
};









// The description entry of criterion c of loaded set record s, or null.
const crit_entry* crit_entry_of(int16_t s, int16_t c);

// Puts every table of this module back to its start-up state (empty set records after freeing
// what they own, display table defaults, axis order 0 ... 9, switches at their defaults).
void viz_tables_reset(void);

// Loads set record k from <name>.chs and the description <description name>.mcd named in it.
// The caller has put the name in the record (and sets the state). Result: 0; the reader's
// negative codes made positive; 5, 6, 8, 9 or 100 (above). On failure the record keeps no
// blocks or arrays except what a later load replaces.
int16_t load_set(int16_t k);

// load_set with the set file at chs_path instead of <name>.chs (the description is still
// <description name>.mcd in the current directory). Used by tools and tests.
int16_t load_set_file(int16_t k, const char* chs_path);

// Fills the display part of the criterion table from set record 0 (names, units, better signs,
// decimals, scales, units, rounded ranges) and, unless view settings were loaded, the levels
// and range flags. Result 0.
int16_t init_criteria_ranges(void);

// Rounds a shown value x to the decimals digit ('0' .. '5'; others are clamped into that range)
// on the display grid: mode 0 down, 1 up (both with a thousandth of the last decimal of slack),
// 2 to nearest, half away from zero. Values beyond float's integers stay as they are.
float round_value(float x, char decimals, int16_t mode);

// round_value(v * F, d, mode) / F for criterion i: v on criterion i's display grid.
float crit_round(int16_t i, float v, int16_t mode);

// Places levels [1] .. [3] of criterion i between its levels [0] and [4] by mode 0 .. 3.
// Result 0, or -1 for a mode outside 0 .. 3 or i outside the table.
int16_t set_criterion_levels(int16_t i, int16_t mode);

// Gives kind_one to every criterion whose level range is narrower than half its display unit.
// Result 0.
int16_t mark_flat_criteria(void);

// Results of load_view_settings (8-bit codes as the program has always reported them).
enum : int16_t {
    view_ok = 0,
    view_no_file = -1,        // the file cannot be opened: nothing changes
    view_bad = 252,           // the numbers are missing, malformed or out of range: nothing loaded
    view_old_stamp = 253,     // written for an older set file
    view_other_set = 254      // written for another set (or no set is loaded)
};

// Reads the view settings file at path for set record 0: axis order, switches, level modes,
// levels, kinds, range flags, intermediate slice count, main map, current point. Applies them
// only when the file matches the set and every value is valid. Result: view_ok ... view_other_set.
int16_t load_view_settings(const char* path);

#endif
