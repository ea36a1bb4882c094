// Commands on the large map; see map_commands.h.
#include "viz/map_commands.h"

#include <math.h>

#include "platform/pcx.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "viz/map_draw.h"
#include "viz/map_legend.h"
#include "viz/map_setup.h"
#include "viz/map_status.h"
#include "viz/map_view.h"
#include "viz/mouse.h"
#include "viz/picture.h"

static int criteria(void)
{
    return viz.set_records[0].n;
}

static float* current_point(void)
{
    return viz.set_records[0].current;
}

static void xor_line(const int16_t* e)
{
    gr_setrop(rop_xor);
    gr_setcolor(15);
    gr_moveto(e[0], e[1]);
    gr_lineto(e[2], e[3]);
    gr_setrop(rop_replace);
}

// F6 draws the line through the marker; F6 again erases the line that was drawn, wherever the
// marker has gone since (drawing through the new place would leave the old line and add one).
void trade_off_line(void)
{
    gr_cursor_show(0);
    if (viz.trade_off.shown) {
        xor_line(viz.trade_off.px);
        viz.trade_off.shown = 0;
        return;
    }
    const picture_object* o = viz.pictures[large_map]->objects[obj_index_slices];
    int16_t cx = viz.axis_order[0], cy = viz.axis_order[1];
    float x = current_point()[cx], y = current_point()[cy];
    float x1, y1, x2, y2;
    if (viz.crit_table[cx].better == viz.crit_table[cy].better) {
        float d1 = fminf(o->x_to - x, y - o->y_bottom), d2 = fminf(x - o->x_from, o->y_top - y);
        x1 = x + d1; y1 = y - d1; x2 = x - d2; y2 = y + d2;
    } else {
        float d1 = fminf(o->x_to - x, o->y_top - y), d2 = fminf(x - o->x_from, y - o->y_bottom);
        x1 = x + d1; y1 = y + d1; x2 = x - d2; y2 = y - d2;
    }
    value_to_pixel(large_map, obj_index_slices, x1, y1, &viz.trade_off.px[0], &viz.trade_off.px[1]);
    value_to_pixel(large_map, obj_index_slices, x2, y2, &viz.trade_off.px[2], &viz.trade_off.px[3]);
    xor_line(viz.trade_off.px);
    viz.trade_off.shown = 1;
}


void rotate_axes(void)
{
    if (criteria() >= 3) {
        int16_t x = viz.axis_order[0];
        viz.axis_order[0] = viz.axis_order[1];
        viz.axis_order[1] = viz.axis_order[2];
        viz.axis_order[2] = x;
    } else {
        // With two criteria there is no slice criterion to bring in: x and y change places.
        int16_t x = viz.axis_order[0];
        viz.axis_order[0] = viz.axis_order[1];
        viz.axis_order[1] = x;
    }
    prepare_maps();
    large_map_follow();
}

// The maps of the current layout over the large map's place, until a key or a click.
void show_matrix(void)
{
    gr_cursor_show(0);
    status_line(status_wait);
    fill_box(123, 17, 639, 349, 0);
    draw_maps(draw_matrix);
    if (criteria() >= 3) draw_colour_legend(0, 0);
    status_line(status_press_key);
    mouse_show();
    int16_t b, x, y;
    if (wait_click_or_key(&b, &x, &y) == 0) wait_buttons_released();
    mouse_hide();
}

// The next layout of 1, 3 or 9 maps the set allows: the criteria at positions 3 and 4 get the
// kinds that choose it, so that the view settings keep it for the next start.
int next_layout(void)
{
    int16_t next = viz.map_count == 1 ? 3 : viz.map_count == 3 ? 9 : 1;
    if (next > viz.max_layout) next = 1;
    if (next == viz.map_count) {
        beep(200, 100);
        return 0;
    }
    if (criteria() > 3) viz.crit_table[viz.axis_order[3]].kind = next >= 3 ? kind_three : kind_one;
    if (criteria() > 4) viz.crit_table[viz.axis_order[4]].kind = next == 9 ? kind_three : kind_one;
    if (set_map_layout(next) != 0) return 0;
    prepare_maps();
    show_matrix();
    large_map_follow();
    return 1;
}

