// The current slice of the large map; see slice_step.h.
#include "viz/slice_step.h"

#include <math.h>

#include "screen/gr_kernel.h"
#include "viz/frontier.h"
#include "viz/map_legend.h"
#include "viz/map_status.h"
#include "viz/marker.h"
#include "viz/picture.h"

// Keeps viz.current_slice, the 1-based slice number of the large map, in step with what is shown.
// Stepping moves the number past slices without a positive count and then applies it; applying
// writes the slice's value into set record 0's current point before the panel, mark, frontier and
// marker are redone. Choosing goes the other way, from the current point to the nearest drawn
// slice, and only returns the number.
static int criteria(void)
{
    return viz.set_records[0].n;
}

static float* current_point(void)
{
    return viz.set_records[0].current;
}

float slice_value(int16_t slice)
{
    const slice_list* l = viz.slice_lists[viz.main_map];
    if (!l || slice < 1 || slice > l->count || !l->points[slice - 1]) return 0;
    return l->points[slice - 1][viz.axis_order[2]];
}

int16_t slice_colour(void)
{
    const picture* p = viz.pictures[large_map];
    int16_t s = viz.current_slice > 0 ? viz.current_slice : 1;
    if (!p || !p->objects[obj_index_slices] || s > object_colours) return 0;
    return (int16_t)(p->objects[obj_index_slices]->colours[s - 1] & 15);
}

void apply_slice(void)
{
    gr_cursor_show(0);
    current_point()[viz.axis_order[2]] = slice_value(viz.current_slice);
    draw_point_panel(0, viz.axis_order[2]);
    draw_slice_mark(viz.current_slice);
    frontier_release();
    slice_frontier((int16_t)(viz.current_slice - 1));
    status_line(status_clear);
    marker_to_pixel(marker_screen_x(), marker_screen_y());
}

void step_slice(int dir)
{
    if (viz.slice_total <= 0) return;
    int16_t s = viz.current_slice;
    // At most slice_total moves, so the loop ends even when every slice is empty. With counts 3,
    // 0, 0, 2, 0 and dir +1, slice 4 passes 5, wraps and stops at 1.
    for (int i = 0; i < viz.slice_total; i++) {
        s = (int16_t)(s + dir);
        if (s > viz.slice_total) s = 1;
        if (s < 1) s = viz.slice_total;
        if (viz.slice_counts[s - 1] > 0) break;
    }
    viz.current_slice = s;
    apply_slice();
}


int16_t choose_current_slice(void)
{
    if (criteria() <= 2) return viz.slice_counts[0] > 0 ? 1 : 0;
    float v = current_point()[viz.axis_order[2]], best = 1e15f;
    int16_t chosen = 0;
    for (int16_t i = 0; i < viz.slice_total; i++) {
        if (viz.slice_counts[i] <= 0) continue;
        float d = fabsf(slice_value((int16_t)(i + 1)) - v);
        // A strict comparison: of two slices equally near, the lower number wins.
        if (d < best) {
            best = d;
            chosen = (int16_t)(i + 1);
        }
    }
    return chosen;
}
