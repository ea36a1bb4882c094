// The visualizer's session: every piece of state one run of the visualizer works on, as one
// record set up afresh at each start and released at its end, so that the visualizer can run
// many times in one process with nothing left from the run before. The records it is made of
// (the set record, the criterion display table, pictures, slice lists, half-plane systems, the
// frontier, the marker) are declared here; the modules' headers declare their operations.
// Read and written by every module of viz/; set up by gorix_main (viz/gorix.h), tools and tests.
#ifndef KELVO_VIZ_SESSION_H
#define KELVO_VIZ_SESSION_H

#include <stdint.h>

#include "setfile/set_viz.h"

enum {
    viz_set_count = 12,      // set records 0 .. 11 (the /s switch's 1 .. 12)
    viz_max_criteria = 10,   // criteria of a set the visualizer shows
    viz_max_slices = 11,     // slice values of one map
    viz_level_count = 5,     // levels per criterion: [0] lower bound ... [4] upper bound
    viz_name_max = 12        // characters of a set's base name
};

enum {
    picture_count = 36,      // picture table entries
    slice_list_count = 12,   // slice list table entries
    slice_points_max = 12,   // point slots of a slice list
    large_map = 9,           // the picture of the large map
    palette_size = 12,       // slice colours of a palette
    object_colours = 12      // colours of an object
};

// States of a set record. Only set_loaded is ever computed on or drawn.
enum : uint8_t { set_empty = 0, set_loading = 1, set_loaded = 2, set_not_found = 3 };

// Level modes of set_criterion_levels.
enum { level_half = 0, level_quarter = 1, level_mean = 2, level_mean_best = 3 };

// Kinds of a criterion: one value, or three levels (a column or row of the map matrix).
enum { kind_one = 1, kind_three = 3 };

// Largest intermediate slice count a view settings file may carry.
enum { intermediate_max = 50 };

enum {
    range_min_facets = 1000,   // sets with fewer facets sweep every facet for every slice
    range_buckets = 256        // buckets of each criterion's range
};

// Box sides: half-planes 0 .. 3 of every system; facet j is half-plane 4 + j.
enum { side_x_hi = 0, side_y_hi = 1, side_x_lo = 2, side_y_lo = 3, box_sides = 4 };

// One half-plane in normalised form: it holds p with p[dom] + slope*p[other] + rhs*scale <= 0,
// the inequality flipped when code has code_negative.
struct halfplane {
    uint8_t code;   // code_dom_y | code_negative
    float scale;    // 1 / D, D the dominant coefficient
    float slope;    // O / D, O the other coefficient
    float rhs;      // facet j: c_j + sum over the other criteria of a_kj * applied_k; box: below
    float ux, uy, us;   // the same violation as ux*x + uy*y + us*rhs (signs folded in, exact)
};

// The half-plane system of one set for one (x, y) pair.
struct halfplane_system {
    int16_t n;            // criteria of the set
    int16_t m;            // facets
    int16_t x, y;         // the pair it is built for
    halfplane* planes;    // planes[0 .. m+3] in sweep order: the active half-planes by angle
                          // (box side 0 first), then the degenerate facets
    int16_t* order;       // order[0 .. m+3]: the half-plane at each sweep position: box side
                          // 0 ... 3, or 4 + j for facet j
    int16_t side_at[box_sides];   // sweep position of each box side
    float* coef;          // coef[i*(m+4) + q]: coefficient of criterion i of the half-plane
                          // at sweep position q (0 for the box sides)
    int16_t active;       // active half-planes (positions 0 .. active-1)
    float* applied;       // applied[0 .. n-1]: the point folded into the right-hand sides
    float box_size;       // S of the last sweep
    // Large sets only (null otherwise): the active facets by their range in each criterion.
    // Bucket b of criterion k spans bucket_lo[k] + b*bucket_width[k] onwards and lists, in sweep
    // order, the positions of the facets whose range meets it.
    int32_t* bucket_start;   // bucket_start[k*(range_buckets+1) + b]: its first entry of bucket_pos
    int16_t* bucket_pos;
    float* bucket_lo;        // bucket_lo[0 .. n-1]
    float* bucket_width;     // bucket_width[0 .. n-1]
};

// The range of every facet of a large set in each criterion over the set's points on it, and
// the set's own range: a slice at criterion k = t meets only the facets whose range holds t.
struct facet_ranges {
    float* lo;       // lo[k*m + j]: the smallest value of criterion k on facet j (a facet with
    float* hi;       // no point found spans everything); hi likewise the largest
    float* set_lo;   // set_lo[0 .. n-1], set_hi[0 .. n-1]: over the points inside the set
    float* set_hi;
    float* pad;      // pad[0 .. n-1]: the slack every range test allows in criterion k
};

// A slice polygon in criterion values: vertices counter-clockwise (x right, y up), none
// repeated; one or two vertices when the slice degenerates. xy[2i], xy[2i+1] is vertex i.
struct slice_poly {
    int16_t count;   // vertices; 0 empty
    float* xy;       // 2*count floats, owned (malloc)
};

// The frontier of the slice of the large map computed by slice_frontier.
struct frontier_result {
    slice_poly poly;        // the slice in criterion values
    int16_t first, last;    // first and last frontier vertex (indexes into poly)
    int16_t count;          // frontier vertices, wrapping from the end to the start; 0 none
};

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
    halfplane_system* proj;               // the half-plane system, owned
    facet_ranges* ranges;                 // large sets: the facets' ranges, owned (else null)
};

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

// One drawable object of a picture.
struct picture_object {
    int16_t visible;                 // 0: not drawn
    float x_from, x_to;              // x value range of the axes
    float y_top, y_bottom;           // y value range: the high end at the top, the low end below
    float fx1, fx2, fy1, fy2;        // fractions of the plot area the object uses
    int16_t background;              // background colour, -1 none
    int16_t write_mode;              // pixel combining rule (rop_replace, ...)
    int16_t colours[object_colours]; // slice colours (low 4 bits drawing colour, bits 4-7 the
                                     // colour behind a pattern) or the colour roles of axes:
                                     // [0] frame, [1] ticks, [2] name, [3] units, [4] labels,
                                     // [5] grid
    int16_t fill_family;             // fill pattern family of the slices
    int16_t x_crit, y_crit;          // criteria on the axes
    int16_t set;                     // set record drawn, -1 none
    int16_t slice_list;              // slice list drawn
    int16_t type;                    // obj_background ... obj_map_axes
    uint8_t grid;                    // map axes: grid dots at the tick crossings
};

// One picture.
struct picture {
    char title[11];                  // at most 10 characters
    uint8_t show_title;              // 0 for every picture the program creates
    int16_t x, y, width, height;     // the rectangle on the screen
    int16_t title_height, title_gap; // title bar geometry
    int16_t margin_left, margin_right, margin_top, margin_bottom;   // axes frame margins
    int16_t capacity;                // size of the object list
    int16_t object_count;            // objects in use
    picture_object** objects;        // objects[0 .. capacity-1], null where absent
    float view_left, view_right, view_top, view_bottom;   // shown fractions of the ranges
    int16_t marker_x, marker_y;      // marker relative to the picture's corner
};

// One slice list: the slice points of a map.
struct slice_list {
    int16_t set;                       // set record, -1 when not loaded
    int16_t count;                     // slices, at least 1
    int16_t n;                         // floats per point
    float* points[slice_points_max];   // points[0 .. count-1]: n floats each, by criterion
};

enum {
    drawn_max = 12,              // slices of one slice object (the point slots of a slice list)
    tick_max = 12,               // ticks nice_ticks_begin may deliver (at most 10 by its rule)
    goal_name_max = 17,          // characters of a /FF goal file name
    goal_line_max = 16 * 10 + 3, // a goal line of 10 numbers "%e  " and its line break
    goal_lines_max = 256         // goal lines kept in a pass; later ones replace the last
};

// A screen rectangle, corners inclusive.
struct screen_rect {
    int16_t x0, y0, x1, y1;
};

// The marker on the large map: its offset from picture 9's corner, the limits of that offset
// and the plot area on the screen the mouse may drag it in.
struct viz_marker {
    int16_t x, y;
    int16_t limit_left, limit_right, limit_top, limit_bottom;
    screen_rect plot_area;
};

// The trade-off line while it is shown (drawn in exclusive-or, erased by drawing it again).
struct viz_trade_off {
    int16_t shown;     // 1 while the line is on the screen
    int16_t px[4];     // its ends on the screen
};

// The sweep's work buffers, kept between slices and grown as needed.
struct viz_sweep_buffers {
    float* x;
    float* y;
    int16_t* lines;
    int capacity;
    int16_t* picked;      // the sweep positions a slice of a large set looks at
    int picked_capacity;
};

// The visualizer's session record.
struct viz_session {
    // The sets and their presentation.
    set_record set_records[viz_set_count];     // only record 0 is shown by the main loop
    crit_display crit_table[viz_max_criteria]; // indexed by set criterion
    int16_t axis_order[viz_max_criteria];      // criterion at each role: 0 the x axis, 1 the
                                               // y axis, 2 the slice criterion, 3 the matrix
                                               // columns, 4 its rows; later ones stay at their
                                               // middle level. Starts 0, 1, ..., 9
    float slice_values[viz_max_slices];        // slice values of the slice criterion
    int16_t slice_value_count;                 // and their count
    int16_t viz_crit_count;                    // criteria of the run: 2 until a set is loaded
    // The view: display switches and the layout.
    int16_t reverse_slices;        // 1: slices drawn from the last to the first (best on top)
    int16_t palette_number;        // 0, 1 or 2; 1 at start
    int16_t fill_style;            // 0 solid slices, above 0 pattern families
    int16_t intermediate_slices;   // outline slices drawn between two slices; 0 at start
    int16_t main_map;              // index of the main map picture; 0 at start
    int16_t map_count;             // maps of the current layout: 1, 3 or 9; 1 at start
    int16_t max_layout;            // the largest layout the pictures allow; 1 at start
    uint8_t view_loaded;           // 1 when load_view_settings applied a file
    int16_t legend_decimals;       // decimals of the legend's slice values (0 .. 5), "%.*f"
    // Pictures: 0 .. 8 the map matrix, 9 the large map; slice list i belongs to map picture i.
    picture* pictures[picture_count];          // null where absent
    slice_list* slice_lists[slice_list_count]; // null where absent
    int16_t palettes[3][palette_size];         // slice colours of palettes 0, 1, 2 (2: /C)
    // What the last drawing left for the main loop.
    int16_t slices_drawn;                 // slices the last slice object drew, or its result
    int16_t drawn_vertices[drawn_max];    // vertex count of each slice by drawing position
    int16_t tick_px[tick_max];            // pixel x of each x tick of the last axes drawing
    int16_t tick_px_count;
    // The main loop: the current slice, the frontier the marker moves on, the marker.
    int16_t current_slice;                // 1-based slice of the marker, 0 none
    int16_t slice_total;                  // slices of the large map
    int16_t slice_counts[viz_max_slices]; // vertex count of each slice (0 empty), by slice
    frontier_result frontier;             // the frontier of the current slice
    viz_marker marker;
    viz_trade_off trade_off;
    // The language of every text: 1 Russian, 0 English (/r sets it, F9 toggles it).
    int16_t ui_russian;
    // The mouse.
    int16_t mouse_ratio;     // mickeys per 8 pixels horizontally (twice that vertically); 8
    int16_t mouse_present;   // 1 while a mouse driver answered and mouse_off was not called
    // The run settings of the command line.
    int16_t exit_after_goal;                 // /x: the run ends after the first written goal
    int16_t use_detected_mode;               // /vga: the detected video mode instead of EGA
    char goal_file_name[goal_name_max + 1];  // "fix_file.dat" unless /FF names another
    const char* view_settings_path;          // the text after /m, null without /m
    int16_t switch_criteria;                 // criteria of the set loaded last (for /p, /t, /cr)
    int16_t slice_ranges;                    // 1: slices of large sets look only at the facets
                                             // they meet; 0: at every facet (for comparison)
    int16_t viz_set_interactive;             // 1 (the program): load failures are written to
                                             // standard output; 0 (tools, tests): silent
    // The goal lines of the current pass of the main loop.
    char pass_lines[goal_lines_max][goal_line_max + 1];
    int pass_line_count;
    // The sweep's buffers, owned.
    viz_sweep_buffers sweep;
};

// The session of the run (one instance, as the LP store is one).
extern viz_session viz;

// Releases what the session owns (set records and their blocks, half-plane systems, pictures,
// slice lists, the frontier, the sweep's buffers) and puts every field to its start
// value. Safe on a session that a run ended early left half-way.
void viz_session_reset(void);

// Releases what set record r owns (its blocks, arrays and half-plane system) and sets its
// criteria to 0; its state and names stay for the loading that follows.
void viz_record_free(set_record* r);

// Releases a half-plane system and its arrays (null is ignored).
void viz_system_free(halfplane_system* s);

// Releases facet ranges and their arrays (null is ignored).
void viz_ranges_free(facet_ranges* f);

// Releases set record r's half-plane system (the record's projection becomes invalid).
void viz_projection_free(set_record* r);

// Releases picture n / slice list n of the session (null afterwards); other n are ignored.
void viz_picture_free(int16_t n);
void viz_slice_list_free(int16_t n);

// Releases a polygon and clears it.
void slice_poly_free(slice_poly* p);

// The start values of the display table's entries and of the three palettes.
extern const crit_display display_defaults;
extern const int16_t palette_defaults[3][palette_size];

#endif
