// The visualizer's loaded sets and the per-criterion presentation every screen reads: the set
// table and its loading, the criterion display table (ranges on the display grid, the three
// levels, kinds), the axis order, the slice values and the display switches.
// Called by the start-up (set loading, switches), the main loop and the map code.
#ifndef KELVO_VIZ_VIZ_SET_H
#define KELVO_VIZ_VIZ_SET_H

#include <stdint.h>

#include "setfile/set_viz.h"

enum {
    viz_set_count = 12,      // set records 0 .. 11 (the /s switch's 1 .. 12)
    viz_max_criteria = 10,   // criteria of a set the visualizer shows
    viz_max_slices = 11,     // slice values of one map
    viz_level_count = 5,     // levels per criterion: [0] lower bound ... [4] upper bound
    viz_name_max = 12        // characters of a set's base name
};

// States of a set record. Only set_loaded is ever computed on or drawn.
enum : uint8_t { set_empty = 0, set_loading = 1, set_loaded = 2, set_not_found = 3 };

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

struct halfplane_system;   // the cached 2-D system of a set (viz/slice.h)

// One loaded (or loading) set. Every field is zero in an empty record.
struct set_record {
    uint8_t state;                        // set_empty ... set_not_found
    char name[viz_name_max + 1];          // base name of the set files, at most 12 characters
    char description_name[set_base_size]; // base name of the .mcd file (from the set file)
    int16_t n;                            // criteria (copied from the set data block)
    crit_description* description;        // the .mcd contents, owned
    set_data* data;                       // the .chs contents, owned
    int16_t* crit_map;                    // crit_map[0 .. n-1]: description entry of criterion i
    float* current;                       // current[0 .. n-1]: the point shown and moved
    float* minimum;                       // minimum[0 .. n-1] over all vertices
    float* maximum;                       // maximum[0 .. n-1] over all vertices
    float* mean;                          // mean[0 .. n-1] over all vertices
    int16_t projection_valid;             // 1 when proj holds the system for the pair below
    int16_t projection_x, projection_y;   // criteria of the built half-plane system
    halfplane_system* proj;               // the half-plane system, owned (viz/slice.h)
};

// set_records[0 .. viz_set_count-1]; only record 0 is shown by the main loop.
extern set_record set_records[viz_set_count];

// Level modes of set_criterion_levels.
enum { level_half = 0, level_quarter = 1, level_mean = 2, level_mean_best = 3 };

// Kinds of a criterion: one value, or three levels (a column or row of the map matrix).
enum { kind_one = 1, kind_three = 3 };

// One entry of the criterion display table.
struct crit_display {
    const char* name;           // the description entry's short name (points into the block)
    const char* units;          // its units
    char better;                // '+' larger is better, '-' smaller is better, 0 none
    char decimals;              // decimals digit '0' .. '5' (other digits are clamped to these)
    float scale;                // F: shown value = criterion value * F
    float unit;                 // display unit 10^-d / F
    float min_up, min_down;     // the vertex minimum rounded up / down on the display grid
    float max_up, max_down;     // the vertex maximum rounded up / down
    uint8_t lower_from_data;    // the map axis starts at min_down instead of levels[0]
    uint8_t upper_from_data;    // the map axis ends at max_up instead of levels[4]
    float levels[viz_level_count];   // lower bound, low, middle, high, upper bound
    int16_t level_mode;         // level_half ... level_mean_best; level_mean at start
    int16_t kind;               // kind_one or kind_three; kind_one at start
};

// crit_table[0 .. viz_max_criteria-1], indexed by set criterion.
extern crit_display crit_table[viz_max_criteria];

// axis_order[0 .. viz_max_criteria-1]: criterion at each role. Position 0 the x axis, 1 the y
// axis, 2 the slice criterion, 3 the matrix columns, 4 the matrix rows; later ones stay at their
// middle level. Starts 0, 1, ..., 9.
extern int16_t axis_order[viz_max_criteria];

// The slice values of the slice criterion (filled by choose_slice_values) and their count.
extern float slice_values[viz_max_slices];
extern int16_t slice_value_count;

// The number of criteria of the run: 2 until a set is loaded, then the set's count.
extern int16_t viz_crit_count;

// Display switches.
extern int16_t reverse_slices;        // 1: slices drawn from the last to the first (best on top)
extern int16_t palette_number;        // 0, 1 or 2 (viz/picture.h); 1 at start
extern int16_t fill_style;            // 0 solid slices, above 0 pattern families
extern int16_t intermediate_slices;   // outline slices drawn between two slices; 0 at start
extern int16_t main_map;              // index of the main map picture; 0 at start
extern int16_t map_count;             // maps of the current layout: 1, 3 or 9; 1 at start
extern int16_t max_layout;            // the largest layout the pictures allow; 1 at start
extern uint8_t view_loaded;           // 1 when load_view_settings applied a file

// Largest intermediate slice count a view settings file may carry.
enum { intermediate_max = 50 };

// 1 (the program): load_set writes its short failure texts to standard output and waits for
// a key after a bad description. 0 (tools, tests): silent, no wait.
extern int16_t viz_set_interactive;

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
