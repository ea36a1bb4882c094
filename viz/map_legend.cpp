// The colour legend of the slice criterion and the panel of the current point's values; see
// map_legend.h.
#include "viz/map_legend.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/cp866.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "viz/fonts.h"
#include "viz/picture.h"
#include "viz/viz_set.h"

enum { legend_chars = 5 };   // a legend value is cut to this many characters

static int16_t text_width(const char* s) { return (int16_t)(gr_char_width * (int)strlen(s)); }

static void line(int x1, int y1, int x2, int y2)
{
    gr_moveto((int16_t)x1, (int16_t)y1);
    gr_lineto((int16_t)x2, (int16_t)y2);
}

void legend_value_text(int16_t c, float value, char* out, int cap)
{
    if (cap <= 0) return;
    float scale = (c >= 0 && c < viz_max_criteria) ? viz.crit_table[c].scale : 1.0f;
    int digits = viz.legend_decimals < 0 ? 0 : viz.legend_decimals > 5 ? 5 : viz.legend_decimals;
    char text[64];
    double v = (double)(value * scale);
    int n = snprintf(text, sizeof text, "%.*f", digits, v);
    // Cutting drops decimals only while the integer part fits; a longer integer part cut to 5
    // characters would show another number (12345 for 1234568), so such a value is written as
    // a short power of ten instead (1.2e6).
    const char* point = strchr(text, '.');
    int whole = point ? (int)(point - text) : n;
    if (n < 0 || n >= (int)sizeof text || whole > legend_chars) {
        for (int p = 1; p >= 0; p--) {
            char e[32];
            snprintf(e, sizeof e, "%.*e", p, v);
            char* x = strchr(e, 'e');
            if (!x) break;
            int exp = atoi(x + 1);
            x[0] = 0;
            snprintf(text, sizeof text, "%se%d", e, exp);
            if ((int)strlen(text) <= legend_chars) break;
        }
    }
    text[legend_chars] = 0;
    snprintf(out, (size_t)cap, "%s", text);
}

int16_t draw_colour_legend(int16_t p, int16_t s)
{
    picture* pic = p >= 0 && p < picture_count ? viz.pictures[p] : 0;
    if (!pic) return legend_no_picture;
    slice_list* list = (s >= 0 && s < slice_list_count) ? viz.slice_lists[s] : 0;
    if (!list) return legend_no_list;
    if (viz.viz_crit_count < 3) return 0;
    picture_object* o = pic->capacity > obj_index_slices ? pic->objects[obj_index_slices] : 0;
    int16_t t = viz.axis_order[2];
    const crit_entry* e = crit_entry_of(list->set, t);
    fill_box(40, legend_row, 639, legend_row + 10, 0);
    gr_setcolor(15);
    gr_setbkcolor(0);
    select_viz_font(viz_font_small);
    char text[32];
    snprintf(text, sizeof text, "%9s:", e ? e->name : "");
    text_at(52, legend_row + 1, text);
    int16_t count = list->count > slice_points_max ? (int16_t)slice_points_max : list->count;
    for (int16_t i = 0; i < count; i++) {
        int16_t x = (int16_t)(legend_x + legend_cell * i);
        int16_t c = o ? (int16_t)(o->colours[i] & 15) : 0;
        fill_box(x, legend_row, (int16_t)(x + 41), legend_row + 10, c);
        if (!list->points[i] || t < 0 || t >= list->n) continue;
        legend_value_text(t, list->points[i][t], text, sizeof text);
        gr_setcolor(0);
        gr_setbkcolor(c);
        text_at((int16_t)(x + 41 - text_width(text)), legend_row + 1, text);
    }
    return 0;
}

int16_t draw_point_panel(int16_t set, int16_t c)
{
    if (set < 0 || set >= viz_set_count || viz.set_records[set].state != set_loaded) return -1;
    const set_record* r = &viz.set_records[set];
    int n = r->n;
    // Up to panel_full_rows criteria get a row of name and value and a row of units; more would
    // run into the legend and off the screen, so each then gets one row of name and value.
    const int compact = n > panel_full_rows;
    const int16_t step = compact ? panel_compact_step : panel_full_step;
    select_viz_font(viz_font_small);
    if (c < 0) {
        int16_t bottom = (int16_t)(panel_top + step * n + 14);
        fill_box(panel_left, panel_top, panel_right, bottom, 7);
        frame_box(panel_left, panel_top, panel_right, bottom, 0, 7);
        gr_setcolor(4);
        gr_setbkcolor(7);
        text_at(panel_left + 24, panel_top + 2, viz.ui_russian ? cp866("ЗНАЧЕНИЯ") : " G O A L ");
        gr_setcolor(0);
        line(panel_left + 2, panel_top + 11, panel_right - 2, panel_top + 11);
    }
    char text[48], value[48];
    for (int pos = 0; pos < n && pos < viz_max_criteria; pos++) {
        int16_t k = viz.axis_order[pos];
        if (c >= 0 && k != c) continue;
        const crit_entry* e = crit_entry_of(set, k);
        if (!e) continue;
        int16_t y = (int16_t)(panel_top + 14 + step * pos);
        // A line redrawn alone is cleared first: a shorter value must not leave digits behind.
        if (c >= 0) fill_box(panel_left, y, panel_right, (int16_t)(y + step - 3), 7);
        snprintf(value, sizeof value, "%5g", (double)round_value(e->scale * r->current[k], e->decimals[1], 2));
        const int16_t value_x = (int16_t)(panel_right - 2 - text_width(value));
        // The name with its colon ends a pixel before the value at least: a long name is cut.
        int fit = (value_x - 1 - (panel_left + 2)) / gr_char_width - 1;
        if (fit < 0) fit = 0;
        gr_setcolor(0);
        gr_setbkcolor(7);
        snprintf(text, sizeof text, "%.*s:   ", fit, e->name);
        text_at(panel_left + 2, y, text);
        gr_setcolor(4);
        text_at(value_x, y, value);
        if (compact) continue;
        snprintf(text, sizeof text, "(%s)", e->unit);
        gr_setcolor(0);
        text_at((int16_t)(panel_right - text_width(text)), (int16_t)(y + 10), text);
    }
    return 0;
}
