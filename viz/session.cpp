// The visualizer's session record, its start values and the release of what it owns; see
// session.h.
#include "viz/session.h"

#include <stdlib.h>
#include <string.h>

// Holds the single session record, fills it with its start values and gives back the memory it
// owns. Each release function frees a structure's arrays before the structure itself, and those
// that work on a record or a table entry also clear the pointers, so a repeated call finds nothing
// left. viz_session_reset runs them all, then zeroes the record and writes the start values that
// are not zero; a static initialiser calls it once at program start.
viz_session viz;

// The values follow the field order of crit_display, so a change of that order must be made here
// too. Decimals is the character '0', not the number.
const crit_display display_defaults = {0, 0, 0, '0', 1, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0}, level_mean, kind_one};

const int16_t palette_defaults[3][palette_size] = {
    {4, 12, 6, 14, 2, 10, 3, 9, 1, 5, 13, 11},
    {5, 1, 9, 3, 11, 2, 10, 14, 12, 6, 4, 15},
    {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14},
};

static const char default_goal_name[] = "fix_file.dat";
enum { default_mouse_ratio = 8, default_legend_decimals = 2, default_criteria = 2 };

void slice_poly_free(slice_poly* p)
{
    free(p->xy);
    p->xy = 0;
    p->count = 0;
}

void viz_system_free(halfplane_system* s)
{
    if (!s) return;
    // Arrays that were never allocated, such as the buckets of a small set, must be null here;
    // free ignores those.
    free(s->planes);
    free(s->order);
    free(s->applied);
    free(s->coef);
    free(s->bucket_start);
    free(s->bucket_pos);
    free(s->bucket_lo);
    free(s->bucket_width);
    free(s);
}

void viz_ranges_free(facet_ranges* f)
{
    if (!f) return;
    free(f->lo);
    free(f->hi);
    free(f->set_lo);
    free(f->set_hi);
    free(f->pad);
    free(f);
}

void viz_projection_free(set_record* r)
{
    viz_system_free(r->proj);
    r->proj = 0;
    // Cleared together with the pointer, so the flag never vouches for a released system.
    r->projection_valid = 0;
}

void viz_record_free(set_record* r)
{
    viz_projection_free(r);
    viz_ranges_free(r->ranges);
    r->ranges = 0;
    // The contents are released first, while the block that points to them still exists.
    if (r->data) set_data_free(r->data);
    free(r->data);
    if (r->description) crit_description_free(r->description);
    free(r->description);
    free(r->crit_map);
    free(r->current);
    free(r->minimum);
    free(r->maximum);
    free(r->mean);
    r->data = 0;
    r->description = 0;
    r->crit_map = 0;
    r->current = r->minimum = r->maximum = r->mean = 0;
    r->n = 0;
}

void viz_picture_free(int16_t n)
{
    if (n < 0 || n >= picture_count) return;
    picture* p = viz.pictures[n];
    if (!p) return;
    // Runs over the whole capacity, not object_count; absent entries are null.
    for (int k = 0; k < p->capacity; k++) free(p->objects[k]);
    free(p->objects);
    free(p);
    viz.pictures[n] = 0;
}

void viz_slice_list_free(int16_t n)
{
    if (n < 0 || n >= slice_list_count) return;
    slice_list* s = viz.slice_lists[n];
    if (!s) return;
    for (float* pt : s->points) free(pt);
    free(s);
    viz.slice_lists[n] = 0;
}

void viz_session_reset(void)
{
    // Everything owned must be released before the memset below wipes the pointers. A new owned
    // pointer in the session needs its release here too.
    for (set_record& r : viz.set_records) viz_record_free(&r);
    for (int16_t n = 0; n < picture_count; n++) viz_picture_free(n);
    for (int16_t n = 0; n < slice_list_count; n++) viz_slice_list_free(n);
    slice_poly_free(&viz.frontier.poly);
    free(viz.sweep.x);
    free(viz.sweep.y);
    free(viz.sweep.lines);
    free(viz.sweep.picked);

    // Everything else is plain values: zero, then the start values that are not zero.
    memset(&viz, 0, sizeof viz);
    for (crit_display& c : viz.crit_table) c = display_defaults;
    for (int i = 0; i < viz_max_criteria; i++) viz.axis_order[i] = (int16_t)i;
    viz.viz_crit_count = default_criteria;
    viz.palette_number = 1;
    viz.map_count = 1;
    viz.max_layout = 1;
    viz.legend_decimals = default_legend_decimals;
    memcpy(viz.palettes, palette_defaults, sizeof viz.palettes);
    viz.mouse_ratio = default_mouse_ratio;
    strcpy(viz.goal_file_name, default_goal_name);
    viz.switch_criteria = default_criteria;
    viz.viz_set_interactive = 1;
    viz.slice_ranges = 1;
}

// The session holds its start values from the program's start on, before any reset.
static const int session_ready = (viz_session_reset(), 1);
