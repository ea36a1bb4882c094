// One view of the decision maps without the main loop, for pictures of the maps.
#include "viz/map_view.h"

#include <stdlib.h>
#include <string.h>

#include "screen/gr_kernel.h"
#include "viz/map_draw.h"
#include "viz/map_legend.h"
#include "viz/map_setup.h"
#include "viz/picture.h"
#include "viz/viz_set.h"

// Call it after prepare_maps, which fills the main map's objects and slice points that are copied
// here.
void large_map_follow(void)
{
    // The main map is the one the layout names: the centre of 3 or 9 maps, whose matrix criteria
    // stand at their middle levels.
    if (viz.main_map < 0 || viz.main_map >= viz.map_count) viz.main_map = 0;
    picture* big = viz.pictures[large_map];
    const picture* main = viz.pictures[viz.main_map];
    if (!big || !main) return;
    for (int k = obj_index_axes; k <= obj_index_hidden; k++) {
        picture_object* to = big->objects[k];
        const picture_object* from = main->objects[k];
        if (!to || !from) continue;
        to->x_crit = from->x_crit;
        to->y_crit = from->y_crit;
        to->x_from = from->x_from;
        to->x_to = from->x_to;
        to->y_top = from->y_top;
        to->y_bottom = from->y_bottom;
        // The large map shares the main map's slice list rather than holding points of its own.
        to->slice_list = viz.main_map;
        if (k == obj_index_slices) {
            to->fill_family = from->fill_family;
            to->write_mode = from->write_mode;
        }
    }
    big->marker_x = main->marker_x;
    big->marker_y = main->marker_y;
    // The view is in fractions of the whole range, so 0 to 1 undoes any zoom.
    big->view_left = 0;
    big->view_right = 1;
    big->view_top = 0;
    big->view_bottom = 1;
    const slice_list* list = viz.slice_lists[viz.main_map];
    set_record* s = &viz.set_records[0];
    if (list && list->points[0] && s->current)
        for (int pos = 3; pos < s->n && pos < viz_max_criteria; pos++) {
            int16_t c = viz.axis_order[pos];
            if (c >= 0 && c < s->n && c < list->n) s->current[c] = list->points[0][c];
        }
}

// Gives every slice list the slice values at[0 .. count-1] in place of the chosen ones.
static int16_t set_slice_values(const float* at, int count)
{
    // Point 0 of each list is the pattern for the others, which differ from it only at the slice
    // criterion. It must therefore be filled already; lists without it are skipped.
    int16_t t = viz.axis_order[2];
    for (int i = 0; i < slice_list_count; i++) {
        slice_list* list = viz.slice_lists[i];
        if (!list || !list->points[0] || t < 0 || t >= list->n) continue;
        for (int k = 0; k < count; k++) {
            if (!list->points[k]) list->points[k] = (float*)calloc((size_t)list->n, sizeof(float));
            if (!list->points[k]) return map_view_no_memory;
            // Point 0 is not copied onto itself, because memcpy must not be given overlapping
            // memory.
            if (k > 0) memcpy(list->points[k], list->points[0], sizeof(float) * (size_t)list->n);
            list->points[k][t] = at[k];
        }
        // Set after all points exist. Lists done before a failure keep their new values, while the
        // shared slice_values are written only when every list has succeeded.
        list->count = (int16_t)count;
    }
    for (int k = 0; k < count; k++) viz.slice_values[k] = at[k];
    viz.slice_value_count = (int16_t)count;
    return map_view_ok;
}

// The checks all come before the first change, so a refused layout or count leaves the session
// untouched. The set-up steps then run in a fixed order, each using what the earlier ones left in
// viz.
int16_t map_view_prepare(int layout, const float* at, int count)
{
    set_record* s = &viz.set_records[0];
    if (s->state != set_loaded) return map_view_no_set;
    int n = s->n;
    if (layout != view_large && layout != 1 && layout != 3 && layout != 9) return map_view_bad_layout;
    if ((layout == 3 && n < 4) || (layout == 9 && n < 5)) return map_view_bad_layout;
    // Own slice values need a third criterion to belong to; a count of 0 or less keeps the chosen
    // values.
    if (count > viz_max_slices || (count > 0 && n < 3)) return map_view_bad_layout;
    if (layout == 3 || layout == 9) {
        // As /t does: the matrix criteria get three levels.
        viz.crit_table[viz.axis_order[3]].kind = kind_three;
        if (layout == 9) viz.crit_table[viz.axis_order[4]].kind = kind_three;
    }
    if (create_pictures(0) != 0) return map_view_no_pictures;
    mark_flat_criteria();
    choose_map_layout();
    init_criteria_ranges();
    prepare_maps();
    if (count > 0) {
        // Must follow prepare_maps, which refills the slice points and would overwrite these
        // values.
        int16_t r = set_slice_values(at, count);
        if (r != map_view_ok) return r;
    }
    // Comes last, so that the large map and the current point are taken from the finished main
    // map.
    if (layout == view_large) large_map_follow();
    return map_view_ok;
}

void map_view_draw(int layout)
{
    gr_clear();
    gr_setrop(0);
    draw_maps(layout == view_large ? draw_large : draw_matrix);
    int16_t p = layout == view_large ? (int16_t)large_map : viz.main_map;
    const picture_object* o = viz.pictures[p] ? viz.pictures[p]->objects[obj_index_slices] : 0;
    // The slice object names its own list: for the large map this is the main map's, as set by
    // large_map_follow.
    if (o) draw_colour_legend(p, o->slice_list);
}
