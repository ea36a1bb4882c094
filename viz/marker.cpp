// The marker; see marker.h. It lives in the plot area of the large map (picture 9) and always
// sits on the frontier of the current slice: every move goes through snap_to_frontier.
#include "viz/marker.h"

#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "viz/frontier.h"
#include "viz/map_legend.h"
#include "viz/picture.h"

// The marker sprite: a cross centred on column 9, row 5 (mask 2) in a band (mask 1).
static const uint8_t marker_sprite[64] = {
    0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0x00, 0xE0,
    0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x0F, 0xBE, 0x00, 0x40, 0x00, 0x40,
    0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
enum { sprite_hot_x = 9, sprite_hot_y = 5 };

void marker_sprite_select(void)
{
    gr_cursor_shape(marker_sprite);
}

// Points into set record 0 itself, so a write through it moves the current point.
static float* current_point(void)
{
    return viz.set_records[0].current;
}

// The limits lie one pixel inside the margins and count from the picture's corner, while plot_area
// holds the same rectangle in screen pixels. Run it again whenever the large map's place, size or
// margins change, since move_marker relies on the stored limits.
void marker_limits(void)
{
    const picture* p = viz.pictures[large_map];
    viz.marker.limit_left = (int16_t)(p->margin_left + 1);
    viz.marker.limit_right = (int16_t)(p->width - p->margin_right - 1);
    viz.marker.limit_top = (int16_t)(p->margin_top + 1);
    viz.marker.limit_bottom = (int16_t)(p->height - p->margin_bottom - 1);
    viz.marker.plot_area = {(int16_t)(p->x + viz.marker.limit_left), (int16_t)(p->y + viz.marker.limit_top), (int16_t)(p->x + viz.marker.limit_right),
                 (int16_t)(p->y + viz.marker.limit_bottom)};
}

int16_t marker_screen_x(void) { return (int16_t)(viz.pictures[large_map]->x + viz.marker.x); }
int16_t marker_screen_y(void) { return (int16_t)(viz.pictures[large_map]->y + viz.marker.y); }

// value_to_pixel answers in screen pixels; the marker is kept relative to the picture. The
// position is stored both in viz.marker and in the picture, and the two must stay equal.
void values_to_marker(float vx, float vy)
{
    int16_t px, py;
    value_to_pixel(large_map, obj_index_slices, vx, vy, &px, &py);
    viz.marker.x = (int16_t)(px - viz.pictures[large_map]->x);
    viz.marker.y = (int16_t)(py - viz.pictures[large_map]->y);
    viz.pictures[large_map]->marker_x = viz.marker.x;
    viz.pictures[large_map]->marker_y = viz.marker.y;
}

void place_marker(void)
{
    // The current point is used as it stands, without a snap, so it should already lie on the
    // frontier.
    values_to_marker(current_point()[viz.axis_order[0]], current_point()[viz.axis_order[1]]);
}

void show_sprite(void)
{
    // The sprite is placed by its top left corner, so the hot spot is subtracted to bring the
    // centre of the cross onto the marker.
    gr_cursor_move((int16_t)(marker_screen_x() - sprite_hot_x), (int16_t)(marker_screen_y() - sprite_hot_y));
    gr_cursor_show(1);
}

// The marker at screen pixel (sx, sy) moves onto the frontier; the point and panel follow.
void marker_to_pixel(int16_t sx, int16_t sy)
{
    float vx, vy;
    pixel_to_value(large_map, obj_index_slices, sx, sy, &vx, &vy);
    // The snap may shift both values, so the marker can end on another pixel than the one asked
    // for.
    snap_to_frontier(&vx, &vy);
    values_to_marker(vx, vy);
    // The snapped values are stored directly rather than read back from the marker's pixel, which
    // would round them to the pixel grid.
    current_point()[viz.axis_order[0]] = vx;
    current_point()[viz.axis_order[1]] = vy;
    // Only the two axis criteria have changed, so two lines of the panel are enough. The sprite is
    // not moved here; that takes a call of show_sprite.
    draw_point_panel(0, viz.axis_order[0]);
    draw_point_panel(0, viz.axis_order[1]);
}

void move_marker(int16_t key, int fast)
{
    int16_t step = marker_step;
    // The fast step needs room on all four sides, whatever the direction: close to any edge the
    // marker goes by the small step, even when moving away from it.
    if (fast && viz.marker.x - marker_fast_step > viz.marker.limit_left && viz.marker.x + marker_fast_step < viz.marker.limit_right &&
        viz.marker.y - marker_fast_step > viz.marker.limit_top && viz.marker.y + marker_fast_step < viz.marker.limit_bottom)
        step = marker_fast_step;
    int16_t x = viz.marker.x, y = viz.marker.y;
    switch (key) {
    case key_left:
        // At the limit the key only beeps, and neither the marker nor the current point changes.
        if (x <= viz.marker.limit_left) { beep(2000, 100); return; }
        x = (int16_t)(x - step);
        break;
    case key_right:
        if (x >= viz.marker.limit_right) { beep(2000, 100); return; }
        x = (int16_t)(x + step);
        break;
    case key_up:
        if (y <= viz.marker.limit_top) { beep(2000, 100); return; }
        y = (int16_t)(y - step);
        break;
    // Any key other than left, right and up moves the marker down, so callers should pass only
    // arrow keys.
    default:
        if (y >= viz.marker.limit_bottom) { beep(2000, 100); return; }
        y = (int16_t)(y + step);
        break;
    }
    // The new position is only a proposal in screen pixels; viz.marker changes once the frontier
    // has been found.
    marker_to_pixel((int16_t)(viz.pictures[large_map]->x + x), (int16_t)(viz.pictures[large_map]->y + y));
}

