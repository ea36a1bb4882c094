// Slice values, map ranges, slice points and colours of the decision maps; see map_setup.h.
#include "viz/map_setup.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "screen/video.h"
#include "viz/picture.h"
#include "viz/viz_set.h"

// Levels this close count as one value: the range is then one display unit each way.
static const float tiny_levels = 1e-20f;

void map_range(int16_t c, float* from, float* to)
{
    const crit_display& d = viz.crit_table[c];
    const float* L = d.levels;
    // This test comes before the range flags, so a criterion whose levels coincide ignores
    // min_down and max_up. At ordinary magnitudes two different floats lie much further apart than
    // 1e-20, so in practice only equal levels get here.
    if (fabsf(L[4] - L[0]) < tiny_levels) {
        *from = L[0] - d.unit;
        *to = L[4] + d.unit;
        return;
    }
    *from = d.lower_from_data ? d.min_down : L[0];
    *to = d.upper_from_data ? d.max_up : L[4];
}

// Works on the grid of shown values: both ends are rounded in display units (criterion value times
// scale) and divided back, then a whole number of grid units is chosen as the step so that at most
// 11 values result. The last value is hi itself, so the last gap may be shorter than the others.
int16_t choose_slice_values(float* values)
{
    const int16_t t = viz.axis_order[2];
    const crit_display& c = viz.crit_table[t];
    const float F = c.scale;
    float lo = round_value(F * c.levels[0], c.decimals, 1) / F;
    float hi = round_value(F * c.levels[4], c.decimals, 0) / F;
    // Rounding can make the ends cross when both levels lie within one grid unit; one value midway
    // then stands for the range.
    if (lo > hi) lo = hi = (lo + hi) / 2;
    const int d = c.decimals >= '0' && c.decimals <= '5' ? c.decimals - '0' : 0;
    // One display unit as a criterion value: two decimals and scale 1 give 0.01, no decimals and
    // scale 1000 give 0.001.
    const float unit = powf(10.0f, (float)-d) / F;
    // The counts stay in floating point: a wide range on a fine grid has more grid points than
    // a 32-bit integer holds (0 ... 100000 at five decimals).
    const float N = truncf((hi - lo) / unit + 1.0f);
    // The smallest whole number of units that covers the range in ten steps. For 0 to 100 in units
    // of 1, N is 101 and k is 10, giving 11 values; for 0 to 25, N is 26 and k is 3, giving 0, 3
    // ... 24 and then 25. Equal ends give N = 1, k = 1 and a single value.
    const float k = truncf((N - 2.0f) / 10.0f) + 1.0f;
    const float step = k * unit;
    int16_t count = viz_max_slices;
    float v = lo;
    for (int16_t i = 0; i < viz_max_slices; i++) {
        values[i] = v;
        // The slack of a tenth of a step absorbs the error of repeated addition: a v just short of
        // hi ends the list instead of adding a near duplicate. Written as a negation, the test
        // also ends the loop when v is not a number.
        if (!(v + 0.1f * step <= hi)) {
            values[i] = hi;
            count = (int16_t)(i + 1);
            break;
        }
        v += step;
    }
    // Rounding again in display units removes the error that the additions left in v.
    for (int16_t i = 0; i < count; i++) values[i] = round_value(F * values[i], c.decimals, 2) / F;
    return count;
}

// Makes slice list l hold count points of its n floats. Result 1, or 0 without memory.
static int list_points(slice_list* l, int16_t count)
{
    // Arrays already there are reused, and those beyond a smaller count stay allocated for later.
    // The count changes only after every point has its array, so a failure leaves the old count
    // valid.
    for (int k = 0; k < count; k++) {
        if (!l->points[k]) {
            l->points[k] = (float*)calloc((size_t)l->n, sizeof(float));
            if (!l->points[k]) return 0;
        }
    }
    l->count = count;
    return 1;
}

// The slice points of slice list l: slice value k at the slice criterion, the column level at
// axis position 3 (0 none), the row level at position 4 (0 none), middle levels elsewhere.
static void fill_points(slice_list* l, int16_t s, int col_level, int row_level)
{
    const int n = viz.viz_crit_count;
    if (!list_points(l, s)) return;
    for (int k = 0; k < s; k++) {
        float* z = l->points[k];
        // The middle levels go in first for every criterion; the lines below then overwrite the
        // positions that differ, so this order matters.
        for (int p = 0; p < n; p++) z[viz.axis_order[p]] = viz.crit_table[viz.axis_order[p]].levels[2];
        // The two axis criteria vary across the map, so a slice point holds only a zero for them.
        z[viz.axis_order[0]] = 0.0f;
        z[viz.axis_order[1]] = 0.0f;
        if (n > 2) z[viz.axis_order[2]] = viz.slice_values[k];
        if (col_level && n > 3) z[viz.axis_order[3]] = viz.crit_table[viz.axis_order[3]].levels[col_level];
        if (row_level && n > 4) z[viz.axis_order[4]] = viz.crit_table[viz.axis_order[4]].levels[row_level];
    }
}

static float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

int16_t prepare_maps(void)
{
    set_record* r = &viz.set_records[0];
    // Checked before anything is changed, so a result of -1 leaves the maps as they were.
    if (r->state != set_loaded || !r->current) return -1;
    const int n = viz.viz_crit_count;
    const int16_t xc = viz.axis_order[0], yc = viz.axis_order[1];
    float x_from, x_to, y_from, y_to;
    map_range(xc, &x_from, &x_to);
    map_range(yc, &y_from, &y_to);

    // With two criteria there is no slice criterion, and each list gets a single point.
    int16_t s = 1;
    if (n > 2) {
        s = choose_slice_values(viz.slice_values);
        viz.slice_value_count = s;
    }

    // The large map is left out here; large_map_follow copies its axes and ranges from the main
    // map.
    for (int i = 0; i < viz.map_count && i < large_map; i++) {
        picture* p = viz.pictures[i];
        if (!p) continue;
        for (int k = obj_index_axes; k <= obj_index_hidden && k < p->capacity; k++) {
            picture_object* o = p->objects[k];
            if (!o) continue;
            o->x_crit = xc;
            o->y_crit = yc;
            o->x_from = x_from;
            o->x_to = x_to;
            // Screen rows count downwards, so the upper end of the range belongs to the top edge.
            o->y_top = y_to;
            o->y_bottom = y_from;
            if (k == obj_index_slices) {
                o->fill_family = viz.fill_style;
                o->write_mode = viz.fill_style > 0 ? 2 : 0;
            }
        }
    }

    if (viz.map_count == 1) {
        if (viz.slice_lists[0]) fill_points(viz.slice_lists[0], s, 0, 0);
    } else if (viz.map_count == 3) {
        for (int j = 0; j < 3; j++)
            if (viz.slice_lists[j]) fill_points(viz.slice_lists[j], s, j + 1, 0);
    } else if (viz.map_count == 9) {
        // Rows run from level 3 at the top to level 1 at the bottom, columns from level 1 to level
        // 3. Map 4 (row 1, j 1) therefore gets level 2 both ways, the middle of the matrix.
        for (int row = 0; row < 3; row++)
            for (int j = 0; j < 3; j++)
                if (viz.slice_lists[3 * row + j]) fill_points(viz.slice_lists[3 * row + j], s, j + 1, 3 - row);
    } else {
        beep(4000, 100);
    }

    if (n > 2) {
        const char dc = viz.crit_table[viz.axis_order[2]].decimals;
        viz.legend_decimals = (int16_t)(dc >= '0' && dc <= '5' ? dc - '0' : 0);
    }

    // Needs the ranges found above: after a change of axes or levels the old point may lie outside
    // the new map.
    r->current[xc] = clampf(r->current[xc], x_from, x_to);
    r->current[yc] = clampf(r->current[yc], y_from, y_to);
    // Beyond the slice criterion the current point takes the main map's fixed values, so that it
    // belongs to the map it is shown on.
    const slice_list* main_list = viz.main_map >= 0 && viz.main_map < slice_list_count ? viz.slice_lists[viz.main_map] : 0;
    if (main_list && main_list->points[0])
        for (int p = 3; p < n; p++) r->current[viz.axis_order[p]] = main_list->points[0][viz.axis_order[p]];

    const int16_t* colours = palette_colours(viz.palette_number);
    // Unlike the ranges, the colours go to the large map as well, since large_map_follow does not
    // copy them.
    for (int i = 0; i <= large_map; i++) {
        picture* p = viz.pictures[i];
        if (!p) continue;
        for (int k = obj_index_slices; k <= obj_index_hidden && k < p->capacity; k++)
            if (p->objects[k]) memcpy(p->objects[k]->colours, colours, sizeof(int16_t) * palette_size);
    }

    if (n > 2) viz.reverse_slices = viz.crit_table[viz.axis_order[2]].better != '+' ? 1 : 0;
    return 0;
}
