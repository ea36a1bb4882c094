// The main loop of gorix4m. The marker lives in the plot area of the large map (picture 9) and
// always sits on the frontier of the current slice: every move goes through snap_to_frontier.
#include "viz/main_loop.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "base/cp866.h"
#include "platform/bios.h"
#include "platform/pcx.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "viz/goal_fix.h"
#include "viz/help.h"
#include "viz/map_draw.h"
#include "viz/map_setup.h"
#include "viz/map_status.h"
#include "viz/map_view.h"
#include "viz/mouse.h"
#include "viz/picture.h"
#include "viz/slice.h"
#include "viz/startup.h"
#include "viz/viz_set.h"

const screen_rect button_rects[buttons_count] = {
    {0, 0, 122, 34}, {0, 36, 122, 70}, {0, 72, 122, 107},
    {0, 109, 122, 142}, {0, 144, 122, 176}, {0, 178, 122, 214},
};
const screen_rect button_column = {5, 1, 122, 214};

int16_t current_slice = 0;
int16_t slice_total = 0;
int16_t slice_counts[11];

// Key codes of the commands that screen/keyboard.h does not name.
enum : int16_t {
    key_f2 = -60, key_f3 = -61, key_f4 = -62, key_f5 = -63, key_f6 = -64, key_f7 = -65,
    key_f8 = -66, key_grey_plus = -78, key_grey_minus = -74, key_ctrl_right = -116,
    key_ctrl_left = -115, key_pad_6 = -154, key_pad_4 = -152
};

enum { legend_top = 330, legend_bottom = 350, no_command = 0x7FFF };

// The marker sprite: a cross centred on column 9, row 5 (mask 2) in a band (mask 1).
static const uint8_t marker_sprite[64] = {
    0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0x00, 0xE0,
    0x00, 0xE0, 0x00, 0xE0, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x0F, 0xBE, 0x00, 0x40, 0x00, 0x40,
    0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
enum { sprite_hot_x = 9, sprite_hot_y = 5 };

// The marker: offset from picture 9's corner, its limits, the plot area on the screen.
static int16_t marker_x, marker_y;
static int16_t limit_left, limit_right, limit_top, limit_bottom;
static screen_rect plot_area;
static int16_t trade_off_shown;

int16_t point_in_rect(int16_t x, int16_t y, const screen_rect* r)
{
    return x >= r->x0 && x <= r->x1 && y >= r->y0 && y <= r->y1;
}

static int criteria(void)
{
    return set_records[0].n;
}

static float* current_point(void)
{
    return set_records[0].current;
}

void wait_buttons_released(void)
{
    int16_t buttons = 0, x, y;
    do {
        mouse_position(&buttons, &x, &y);
    } while (buttons != 0);
}

// ----- buttons -----

struct button_text {
    int16_t x1, y1, x2, y2;            // positions of the two lines (y2 < 0: no second line)
    const char* ru1; const char* ru2;  // Russian lines
    const char* en1; const char* en2;  // English lines
    int16_t label_x;                   // the key label's x
    const char* ru_label; const char* en_label;
};

static const button_text button_texts[buttons_count] = {
    {50, 13, 0, -1, "Помощь", 0, "Help", 0, 104, "F1", "F1"},
    {48, 7, 50, 18, "Смена", "осей", "Axes", "change", 104, "F2", "F2"},
    {48, 7, 50, 18, "Смена", "множества", "Frontier", "change", 104, "F3", "F3"},
    {48, 7, 50, 18, "Смена", "множества", "Frontier", "change", 104, "F4", "F4"},
    {48, 7, 50, 18, "Фиксация", "значений", "Goal", "fixation", 104, "F5", "F5"},
    {48, 10, 50, 21, "Движение", "маркера", "Marker", "moving", 41, "   Стрелки", "Arrow keys"},
};

static const char* const button_pictures[buttons_count] = {
    "zq0001", "zq0002", "zq0003", "zq0004", "zq0005", "zq0006",
};

static const char* text_of(const char* ru, const char* en)
{
    if (ui_russian) return ru ? cp866(ru) : 0;
    return en;
}

static void draw_button(int b)
{
    const screen_rect* r = &button_rects[b];
    const button_text* t = &button_texts[b];
    fill_box((int16_t)(r->x0 + 1), (int16_t)(r->y0 + 1), (int16_t)(r->x1 - 1), (int16_t)(r->y1 - 1), 7);
    // The icons are drawn with the adapter's palette as it stands.
    pcx_draw(button_pictures[b], r->x0 + 8, r->y0 + 3, 0);
    select_viz_font(viz_font_main);
    gr_setcolor(0);
    gr_setbkcolor(7);
    text_at((int16_t)(r->x0 + t->x1), (int16_t)(r->y0 + t->y1), text_of(t->ru1, t->en1));
    const char* second = text_of(t->ru2, t->en2);
    if (t->y2 >= 0 && second) text_at((int16_t)(r->x0 + t->x2), (int16_t)(r->y0 + t->y2), second);
    select_viz_font(viz_font_small);
    gr_setcolor(1);
    text_at((int16_t)(r->x0 + t->label_x), (int16_t)(r->y0 + 3), text_of(t->ru_label, t->en_label));
    frame_box((int16_t)(r->x0 + 2), (int16_t)(r->y0 + 2), (int16_t)(r->x1 - 2), (int16_t)(r->y1 - 2), 0, 15);
}

void draw_button_bar(void)
{
    for (int b = 0; b < buttons_count; b++) draw_button(b);
}

// ----- the marker -----

static void marker_limits(void)
{
    const picture* p = pictures[large_map];
    limit_left = (int16_t)(p->margin_left + 1);
    limit_right = (int16_t)(p->width - p->margin_right - 1);
    limit_top = (int16_t)(p->margin_top + 1);
    limit_bottom = (int16_t)(p->height - p->margin_bottom - 1);
    plot_area = {(int16_t)(p->x + limit_left), (int16_t)(p->y + limit_top), (int16_t)(p->x + limit_right),
                 (int16_t)(p->y + limit_bottom)};
}

static int16_t marker_screen_x(void) { return (int16_t)(pictures[large_map]->x + marker_x); }
static int16_t marker_screen_y(void) { return (int16_t)(pictures[large_map]->y + marker_y); }

static void values_to_marker(float vx, float vy)
{
    int16_t px, py;
    value_to_pixel(large_map, obj_index_slices, vx, vy, &px, &py);
    marker_x = (int16_t)(px - pictures[large_map]->x);
    marker_y = (int16_t)(py - pictures[large_map]->y);
    pictures[large_map]->marker_x = marker_x;
    pictures[large_map]->marker_y = marker_y;
}

static void place_marker(void)
{
    values_to_marker(current_point()[axis_order[0]], current_point()[axis_order[1]]);
}

static void show_sprite(void)
{
    gr_cursor_move((int16_t)(marker_screen_x() - sprite_hot_x), (int16_t)(marker_screen_y() - sprite_hot_y));
    gr_cursor_show(1);
}

int16_t snap_to_frontier(float* x, float* y)
{
    const slice_poly* p = &frontier.poly;
    int16_t k = frontier.count, v = p->count, f = frontier.first;
    if (k <= 0 || v <= 0 || f < 0 || f >= v) return 0;
    const float* xy = p->xy;
    if (k == 1) {
        *x = xy[2 * f];
        *y = xy[2 * f + 1];
        return 0;
    }
    int16_t cx = axis_order[0], cy = axis_order[1];
    float rx = fabsf(crit_table[cx].levels[4] - crit_table[cx].levels[0]);
    float ry = fabsf(crit_table[cy].levels[4] - crit_table[cy].levels[0]);
    float sx = rx > 1e-16f ? 1.0f / rx : -1.0f, sy = ry > 1e-16f ? 1.0f / ry : -1.0f;
    if (sx < 0 && sy > 0) sx = sy;
    if (sy < 0 && sx > 0) sy = sx;
    if (sx < 0 && sy < 0) sx = sy = 1.0f;
    float best = -1e20f, best_u = 0;
    int16_t best_i = f;
    for (int16_t e = 0; e < k - 1; e++) {
        int16_t i = (int16_t)((f + e) % v), j = (int16_t)((i + 1) % v);
        float px = xy[2 * i], py = xy[2 * i + 1], qx = xy[2 * j], qy = xy[2 * j + 1];
        float dx = (qx - px) * sx, dy = (qy - py) * sy, hx = (*x - px) * sx, hy = (*y - py) * sy;
        float len2 = dx * dx + dy * dy;
        float u = len2 > 0 ? (hx * dx + hy * dy) / len2 : 0.0f;
        float ex = hx - u * dx, ey = hy - u * dy;
        float d = sqrtf(ex * ex + ey * ey);
        if ((qy - py) * *x - (qx - px) * *y + qx * py - px * qy < 0) d = -d;
        if (d > best) {
            best = d;
            best_u = u;
            best_i = i;
        }
    }
    int16_t j = (int16_t)((best_i + 1) % v);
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

// The marker at screen pixel (sx, sy) moves onto the frontier; the point and panel follow.
static void marker_to_pixel(int16_t sx, int16_t sy)
{
    float vx, vy;
    pixel_to_value(large_map, obj_index_slices, sx, sy, &vx, &vy);
    snap_to_frontier(&vx, &vy);
    values_to_marker(vx, vy);
    current_point()[axis_order[0]] = vx;
    current_point()[axis_order[1]] = vy;
    draw_point_panel(0, axis_order[0]);
    draw_point_panel(0, axis_order[1]);
}

static void move_marker(int16_t key, int fast)
{
    int16_t step = marker_step;
    if (fast && marker_x - marker_fast_step > limit_left && marker_x + marker_fast_step < limit_right &&
        marker_y - marker_fast_step > limit_top && marker_y + marker_fast_step < limit_bottom)
        step = marker_fast_step;
    int16_t x = marker_x, y = marker_y;
    switch (key) {
    case key_left:
        if (x <= limit_left) { beep(2000, 100); return; }
        x = (int16_t)(x - step);
        break;
    case key_right:
        if (x >= limit_right) { beep(2000, 100); return; }
        x = (int16_t)(x + step);
        break;
    case key_up:
        if (y <= limit_top) { beep(2000, 100); return; }
        y = (int16_t)(y - step);
        break;
    default:
        if (y >= limit_bottom) { beep(2000, 100); return; }
        y = (int16_t)(y + step);
        break;
    }
    marker_to_pixel((int16_t)(pictures[large_map]->x + x), (int16_t)(pictures[large_map]->y + y));
}

// ----- slices -----

static float slice_value(int16_t slice)
{
    const slice_list* l = slice_lists[main_map];
    if (!l || slice < 1 || slice > l->count || !l->points[slice - 1]) return 0;
    return l->points[slice - 1][axis_order[2]];
}

static int16_t slice_colour(void)
{
    const picture* p = pictures[large_map];
    int16_t s = current_slice > 0 ? current_slice : 1;
    if (!p || !p->objects[obj_index_slices] || s > object_colours) return 0;
    return (int16_t)(p->objects[obj_index_slices]->colours[s - 1] & 15);
}

static void release_frontier(void)
{
    slice_poly_free(&frontier.poly);
    pixel_poly_free(&frontier.pixels);
    frontier.count = 0;
}

static void apply_slice(void)
{
    gr_cursor_show(0);
    current_point()[axis_order[2]] = slice_value(current_slice);
    draw_point_panel(0, axis_order[2]);
    draw_slice_mark(current_slice);
    release_frontier();
    slice_frontier((int16_t)(current_slice - 1));
    status_line(status_clear);
    marker_to_pixel(marker_screen_x(), marker_screen_y());
}

static void step_slice(int dir)
{
    if (slice_total <= 0) return;
    int16_t s = current_slice;
    for (int i = 0; i < slice_total; i++) {
        s = (int16_t)(s + dir);
        if (s > slice_total) s = 1;
        if (s < 1) s = slice_total;
        if (slice_counts[s - 1] > 0) break;
    }
    current_slice = s;
    apply_slice();
}

// ----- the trade-off line -----

static int16_t trade_off_px[4];   // the ends of the line on the screen while it is shown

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
static void trade_off_line(void)
{
    gr_cursor_show(0);
    if (trade_off_shown) {
        xor_line(trade_off_px);
        trade_off_shown = 0;
        return;
    }
    const picture_object* o = pictures[large_map]->objects[obj_index_slices];
    int16_t cx = axis_order[0], cy = axis_order[1];
    float x = current_point()[cx], y = current_point()[cy];
    float x1, y1, x2, y2;
    if (crit_table[cx].better == crit_table[cy].better) {
        float d1 = fminf(o->x_to - x, y - o->y_bottom), d2 = fminf(x - o->x_from, o->y_top - y);
        x1 = x + d1; y1 = y - d1; x2 = x - d2; y2 = y + d2;
    } else {
        float d1 = fminf(o->x_to - x, o->y_top - y), d2 = fminf(x - o->x_from, y - o->y_bottom);
        x1 = x + d1; y1 = y + d1; x2 = x - d2; y2 = y - d2;
    }
    value_to_pixel(large_map, obj_index_slices, x1, y1, &trade_off_px[0], &trade_off_px[1]);
    value_to_pixel(large_map, obj_index_slices, x2, y2, &trade_off_px[2], &trade_off_px[3]);
    xor_line(trade_off_px);
    trade_off_shown = 1;
}

// ----- the large map and the matrix -----

static void rotate_axes(void)
{
    if (criteria() >= 3) {
        int16_t x = axis_order[0];
        axis_order[0] = axis_order[1];
        axis_order[1] = axis_order[2];
        axis_order[2] = x;
    } else {
        // With two criteria there is no slice criterion to bring in: x and y change places.
        int16_t x = axis_order[0];
        axis_order[0] = axis_order[1];
        axis_order[1] = x;
    }
    prepare_maps();
    large_map_follow();
}

// The maps of the current layout over the large map's place, until a key or a click.
static void show_matrix(void)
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
static int next_layout(void)
{
    int16_t next = map_count == 1 ? 3 : map_count == 3 ? 9 : 1;
    if (next > max_layout) next = 1;
    if (next == map_count) {
        beep(200, 100);
        return 0;
    }
    if (criteria() > 3) crit_table[axis_order[3]].kind = next >= 3 ? kind_three : kind_one;
    if (criteria() > 4) crit_table[axis_order[4]].kind = next == 9 ? kind_three : kind_one;
    if (set_map_layout(next) != 0) return 0;
    prepare_maps();
    show_matrix();
    large_map_follow();
    return 1;
}

// ----- the command loop -----

static int16_t poll_command(int* fast, int16_t* prev_key, uint32_t* prev_time)
{
    int16_t legend_right = (int16_t)(legend_x + legend_cell * slice_total - 1);
    for (;;) {
        mouse_show();
        int16_t buttons = 0, x = 0, y = 0;
        mouse_position(&buttons, &x, &y);
        if (buttons == 1 && point_in_rect(x, y, &plot_area)) {
            mouse_limits(plot_area.x0, plot_area.y0, plot_area.x1, plot_area.y1);
            mouse_hide();
            gr_cursor_show(0);
            marker_to_pixel(x, y);
            show_sprite();
            continue;
        }
        mouse_limits(0, 0, pointer_x_max, pointer_y_max);
        int16_t button = 0;
        if (mouse_presses(&button, &x, &y) > 0) {
            if (point_in_rect(x, y, &button_column)) {
                int b = 0;
                while (b < buttons_count && !point_in_rect(x, y, &button_rects[b])) b++;
                switch (b) {
                case 0: beep(3000, 50); return key_f1;
                case 1: return key_f2;
                case 2: return key_f3;
                case 3: return key_f4;
                case 4: key_flush(); return key_f5;
                case 5:
                    beep(3000, 50);
                    mouse_hide();
                    fill_box(127, 2, 637, 16, 7);
                    select_viz_font(viz_font_main);
                    gr_setcolor(1);
                    gr_setbkcolor(7);
                    text_at(130, 2, ui_russian ? cp866("Передвиньте мышь в нужную точку и нажмите левую кнопку ")
                                               : "Move the mouse to desirable position and press the left button");
                    mouse_limits(0, 0, pointer_x_max, pointer_y_max);
                    continue;
                default: continue;
                }
            }
            // The legend's cells are 45 pixels apart; a click right of the last one is no cell.
            if (x >= legend_x && x <= legend_right && y >= legend_top && y <= legend_bottom) {
                int16_t c = (int16_t)((x - legend_x) / legend_cell);
                if (c < slice_total && slice_counts[c] > 0) {
                    current_slice = (int16_t)(c + 1);
                    return cmd_apply_slice;
                }
                beep(2000, 100);
            }
        }
        if (no_key_waiting()) continue;
        int16_t key = key_read();
        uint32_t now = bios_ticks();
        *fast = key == *prev_key && (int32_t)(now - *prev_time) < fast_repeat_ticks;
        *prev_key = key;
        *prev_time = now;
        key_flush();
        return key;
    }
}

int16_t interact(void)
{
    if (!pictures[large_map]) return loop_no_picture;
    marker_limits();
    show_sprite();
    int fast = 0;
    int16_t prev_key = 0;
    uint32_t prev_time = bios_ticks();
    mouse_limits(0, 0, pointer_x_max, pointer_y_max);
    for (;;) {
        int16_t cmd = poll_command(&fast, &prev_key, &prev_time);
        mouse_hide();
        int keep_status = 0;
        switch (cmd) {
        case key_f1:
            gr_cursor_show(0);
            show_help();
            trade_off_shown = 0;   // the map was drawn anew over the help
            break;
        case key_f2: {
            rotate_axes();
            gr_cursor_show(0);
            int16_t b = 1, x, y;
            mouse_presses(&b, &x, &y);
            return loop_redraw;
        }
        case key_f3: case '+': case key_grey_plus: case key_ctrl_right: case key_pad_6:
            if (criteria() >= 3) step_slice(1);
            break;
        case key_f4: case '-': case key_grey_minus: case key_ctrl_left: case key_pad_4:
            if (criteria() >= 3) step_slice(-1);
            break;
        case cmd_apply_slice:
            if (criteria() >= 3) apply_slice();
            break;
        case key_f5: {
            gr_cursor_show(0);
            int16_t r = fix_goal(marker_screen_x(), marker_screen_y());
            if (r == goal_end_run) return loop_end;
            keep_status = r == goal_failed;
            break;
        }
        case key_f6:
            trade_off_line();
            break;
        case key_f7:
            show_matrix();
            return loop_redraw;
        case key_f8:
            if (next_layout()) return loop_redraw;
            break;
        case key_f9:
            ui_russian = (int16_t)!ui_russian;
            draw_button_bar();
            draw_point_panel(0, -1);
            break;
        case key_left: case key_right: case key_up: case key_down:
            gr_cursor_show(0);
            move_marker(cmd, fast);
            break;
        case '<':
            if (mouse_ratio < mouse_ratio_max) {
                mouse_ratio = (int16_t)(mouse_ratio * 2);
                mouse_set_ratio(mouse_ratio, (int16_t)(2 * mouse_ratio));
            } else {
                beep(100, 100);
            }
            break;
        case '>':
            if (mouse_ratio > 1) {
                mouse_ratio = (int16_t)(mouse_ratio * 0.5);
                mouse_set_ratio(mouse_ratio, (int16_t)(2 * mouse_ratio));
            } else {
                beep(100, 100);
            }
            break;
        case key_esc:
            // Leaving without a goal: the view settings are still written.
            gr_cursor_show(0);
            return loop_end;
        default:
            break;
        }
        show_sprite();
        if (!keep_status) frontier_message(slice_colour());
    }
}

static void no_slices_box(void)
{
    status_line(status_clear);
    fill_box(250, 100, 500, 200, 12);
    frame_box(250, 100, 500, 200, 1, 15);
    select_viz_font(viz_font_main);
    gr_setcolor(15);
    gr_setbkcolor(12);
    text_at(280, 130, "   There are no slices   ");
    text_at(280, 160, "     on this picture     ");
    int16_t b, x, y;
    wait_click_or_key(&b, &x, &y);
}

// The slice of the current point's slice value among the slices that were drawn.
static int16_t choose_current_slice(void)
{
    if (criteria() <= 2) return slice_counts[0] > 0 ? 1 : 0;
    float v = current_point()[axis_order[2]], best = 1e15f;
    int16_t chosen = 0;
    for (int16_t i = 0; i < slice_total; i++) {
        if (slice_counts[i] <= 0) continue;
        float d = fabsf(slice_value((int16_t)(i + 1)) - v);
        if (d < best) {
            best = d;
            chosen = (int16_t)(i + 1);
        }
    }
    return chosen;
}

int16_t map_loop(void)
{
    pcx_display(5);
    pcx_graphics();
    for (;;) {
        goal_pass_start();
        gr_cursor_shape(marker_sprite);
        gr_clear();
        if (!pictures[large_map]) return loop_no_picture;
        place_marker();
        trade_off_shown = 0;
        status_line(status_wait);
        draw_button_bar();
        draw_maps(draw_large);
        const slice_list* l = slice_lists[main_map];
        slice_total = l ? l->count : 0;
        if (slice_total > viz_max_slices) slice_total = viz_max_slices;
        for (int16_t i = 0; i < slice_total; i++)
            slice_counts[i] = drawn_vertices[reverse_slices ? slice_total - 1 - i : i];
        current_slice = choose_current_slice();
        if (current_slice == 0) {
            no_slices_box();
            return loop_end;
        }
        if (criteria() > 2) {
            current_point()[axis_order[2]] = slice_value(current_slice);
            draw_colour_legend(large_map, main_map);
            draw_slice_mark(current_slice);
        }
        slice_frontier((int16_t)(current_slice - 1));
        float vx = current_point()[axis_order[0]], vy = current_point()[axis_order[1]];
        snap_to_frontier(&vx, &vy);
        values_to_marker(vx, vy);
        current_point()[axis_order[0]] = vx;
        current_point()[axis_order[1]] = vy;
        draw_point_panel(0, -1);
        mouse_move_to(350, 150);
        status_line(status_clear);
        frontier_message(slice_colour());
        int16_t r = interact();
        release_frontier();
        if (r != loop_redraw) return r == loop_no_picture ? loop_no_picture : loop_end;
    }
}

int16_t run_viewer(void)
{
    goal_pass_start();
    if (create_pictures(0) != 0) {
        printf("MEM-34!!!\n");
        fflush(stdout);
        return viewer_no_pictures;
    }
    mark_flat_criteria();
    choose_map_layout();
    init_criteria_ranges();
    prepare_maps();
    if (mouse_init()) {
        mouse_limits(0, 0, pointer_x_max, pointer_y_max);
        mouse_move_to(380, 150);
    }
    large_map_follow();
    map_loop();
    mouse_off();
    return 0;
}
