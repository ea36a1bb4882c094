// The frontier of the large map's current slice and the snapping of points onto it; see
// frontier.h.
#include "viz/frontier.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "viz/picture.h"
#include "viz/slice.h"

// Computes the frontier of one slice as a run of vertices on a polygon, and pulls points onto it.
// slice_frontier takes the slice's point from the large map's slice object, builds the polygon in
// that object's view and leaves it in viz.frontier with the run's first, last and count;
// snap_to_frontier reads it from there. viz.frontier owns the polygon until frontier_release, and
// a count of 0 means there is no frontier.
void frontier_release(void)
{
    slice_poly_free(&viz.frontier.poly);
    viz.frontier.first = viz.frontier.last = viz.frontier.count = 0;
}

int16_t slice_frontier(int16_t k)
{
    // Releasing first leaves the count at 0 on every error return below, so a later snap cannot
    // use the previous slice.
    frontier_release();
    if (k < 0) return frontier_bad_slice;
    picture* p = viz.pictures[large_map];
    const picture_object* o = p && p->capacity > obj_index_slices ? p->objects[obj_index_slices] : 0;
    if (!o || o->set < 0 || o->set >= viz_set_count || viz.set_records[o->set].state != set_loaded ||
        use_projection(o->set, o->x_crit, o->y_crit) != 0) {
        if (viz.viz_set_interactive) {
            fputs("\x8f\xab\xae\xe5\xae order\n", stdout);
            fflush(stdout);
        }
        return frontier_no_system;
    }
    const slice_list* list = o->slice_list >= 0 && o->slice_list < slice_list_count
                                 ? viz.slice_lists[o->slice_list] : 0;
    const set_record* r = &viz.set_records[o->set];
    if (!list || k >= list->count || !list->points[k] || list->n < r->n) return frontier_memory;
    float* z = (float*)malloc(sizeof(float) * (size_t)list->n);
    if (!z) return frontier_memory;
    memcpy(z, list->points[k], sizeof(float) * (size_t)list->n);
    // The two plotted criteria are zeroed in a copy, so the slice list keeps its values; the other
    // criteria fix the slice.
    z[o->x_crit] = 0.0f;
    z[o->y_crit] = 0.0f;
    float x_lo, x_hi, y_lo, y_hi;
    object_view(p, o, &x_lo, &x_hi, &y_lo, &y_hi);
    const int16_t count = slice_compute(o->set, o->x_crit, o->y_crit, z, x_lo, x_hi, y_lo, y_hi, &viz.frontier.poly);
    free(z);
    if (count < 0) return frontier_no_system;
    viz.frontier.count = slice_frontier_scan(&viz.frontier.poly, viz.crit_table[o->x_crit].better,
                                             viz.crit_table[o->y_crit].better, &viz.frontier.first,
                                             &viz.frontier.last);
    return frontier_ok;
}

int16_t snap_to_frontier(float* x, float* y)
{
    const slice_poly* p = &viz.frontier.poly;
    int16_t k = viz.frontier.count, v = p->count, f = viz.frontier.first;
    if (k <= 0 || v <= 0 || f < 0 || f >= v) return 0;
    const float* xy = p->xy;
    if (k == 1) {
        *x = xy[2 * f];
        *y = xy[2 * f + 1];
        return 0;
    }
    int16_t cx = viz.axis_order[0], cy = viz.axis_order[1];
    float rx = fabsf(viz.crit_table[cx].levels[4] - viz.crit_table[cx].levels[0]);
    float ry = fabsf(viz.crit_table[cy].levels[4] - viz.crit_table[cy].levels[0]);
    float sx = rx > 1e-16f ? 1.0f / rx : -1.0f, sy = ry > 1e-16f ? 1.0f / ry : -1.0f;
    // A flat axis is marked by scale -1 and borrows the other axis's scale; when both are flat,
    // both become 1.
    if (sx < 0 && sy > 0) sx = sy;
    if (sy < 0 && sx > 0) sy = sx;
    if (sx < 0 && sy < 0) sx = sy = 1.0f;
    float best = -1e20f, best_u = 0;
    int16_t best_i = f;
    // The run may pass the end of the vertex array: with v = 5, f = 3 and k = 3 the edges are 3-4
    // and 4-0.
    for (int16_t e = 0; e < k - 1; e++) {
        int16_t i = (int16_t)((f + e) % v), j = (int16_t)((i + 1) % v);
        float px = xy[2 * i], py = xy[2 * i + 1], qx = xy[2 * j], qy = xy[2 * j + 1];
        float dx = (qx - px) * sx, dy = (qy - py) * sy, hx = (*x - px) * sx, hy = (*y - py) * sy;
        float len2 = dx * dx + dy * dy;
        float u = len2 > 0 ? (hx * dx + hy * dy) / len2 : 0.0f;
        float ex = hx - u * dx, ey = hy - u * dy;
        float d = sqrtf(ex * ex + ey * ey);
        // The sign tells the side of the edge's line. For the edge (0,0)-(4,0) at unit scales, the
        // point (1,-2) gives u = 0.25 and d = 2, while (1,2) gives d = -2. The largest signed d
        // wins, so a point on the negative side of all edges goes to the nearest line.
        if ((qy - py) * *x - (qx - px) * *y + qx * py - px * qy < 0) d = -d;
        if (d > best) {
            best = d;
            best_u = u;
            best_i = i;
        }
    }
    int16_t j = (int16_t)((best_i + 1) % v);
    // d was measured to the whole line, so a foot beyond the edge is moved to the edge's nearer
    // end.
    if (best_u <= 0) {
        *x = xy[2 * best_i];
        *y = xy[2 * best_i + 1];
    } else if (best_u >= 1) {
        *x = xy[2 * j];
        *y = xy[2 * j + 1];
    } else {
        *x = xy[2 * best_i] + best_u * (xy[2 * j] - xy[2 * best_i]);
        *y = xy[2 * best_i + 1] + best_u * (xy[2 * j + 1] - xy[2 * best_i + 1]);
    }
    return 0;
}
