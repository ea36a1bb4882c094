// The main loop of gorix4m: the screen of the large map with its buttons, point panel, status
// line and colour legend, and the command loop that reads keys and clicks and hands them to the
// commands.
#include "viz/main_loop.h"

#include <stdio.h>

#include "base/cp866.h"
#include "platform/bios.h"
#include "platform/pcx.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "viz/buttons.h"
#include "viz/fonts.h"
#include "viz/frontier.h"
#include "viz/goal_fix.h"
#include "viz/help.h"
#include "viz/map_commands.h"
#include "viz/map_draw.h"
#include "viz/map_legend.h"
#include "viz/map_setup.h"
#include "viz/map_status.h"
#include "viz/map_view.h"
#include "viz/marker.h"
#include "viz/mouse.h"
#include "viz/picture.h"
#include "viz/slice_step.h"
#include "viz/viz_set.h"

// Key codes of the commands that screen/keyboard.h does not name.
enum : int16_t {
    // Special keys have negative codes, so they share one switch with characters such as '+' and
    // '<' without clashing.
    key_f2 = -60, key_f3 = -61, key_f4 = -62, key_f5 = -63, key_f6 = -64, key_f7 = -65,
    key_f8 = -66, key_grey_plus = -78, key_grey_minus = -74, key_ctrl_right = -116,
    key_ctrl_left = -115, key_pad_6 = -154, key_pad_4 = -152
};

enum { legend_top = 330, legend_bottom = 350, no_command = 0x7FFF };

static int criteria(void)
{
    return viz.set_records[0].n;
}

// Points into set record 0 itself: a value written through it is what fix_goal later puts in the
// goal file.
static float* current_point(void)
{
    return viz.set_records[0].current;
}

// Loops until there is a command to return. Button clicks come back as the matching function key,
// so interact handles both in one case; drags of the marker are dealt with here and do not end the
// wait.
static int16_t poll_command(int* fast, int16_t* prev_key, uint32_t* prev_time)
{
    // Last pixel of the last cell: with 3 slices and cells of 45 pixels it is legend_x + 134.
    int16_t legend_right = (int16_t)(legend_x + legend_cell * viz.slice_total - 1);
    for (;;) {
        mouse_show();
        int16_t buttons = 0, x = 0, y = 0;
        mouse_position(&buttons, &x, &y);
        // While the left button alone is held in the plot, the marker follows the pointer, which
        // is confined to the plot area. The first turn without a drag restores the wide limits
        // below.
        if (buttons == 1 && point_in_rect(x, y, &viz.marker.plot_area)) {
            mouse_limits(viz.marker.plot_area.x0, viz.marker.plot_area.y0, viz.marker.plot_area.x1, viz.marker.plot_area.y1);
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
                // Keys still waiting would be read as the answer to the goal question, so they are
                // dropped first.
                case 4: key_flush(); return key_f5;
                // This button returns no command: it shows the instruction and keeps polling, and
                // the drag branch above does the moving.
                case 5:
                    beep(3000, 50);
                    mouse_hide();
                    fill_box(127, 2, 637, 16, 7);
                    select_viz_font(viz_font_main);
                    gr_setcolor(1);
                    gr_setbkcolor(7);
                    text_at(130, 2, viz.ui_russian ? cp866("Передвиньте мышь в нужную точку и нажмите левую кнопку ")
                                               : "Move the mouse to desirable position and press the left button");
                    mouse_limits(0, 0, pointer_x_max, pointer_y_max);
                    continue;
                // A press in the gap between two buttons leaves b at buttons_count and is ignored.
                default: continue;
                }
            }
            // The legend's cells are 45 pixels apart; a click right of the last one is no cell.
            if (x >= legend_x && x <= legend_right && y >= legend_top && y <= legend_bottom) {
                // With 45-pixel cells, x = legend_x + 100 gives c = 2, which is slice 3, as
                // current_slice counts from 1. A cell whose slice has no drawn vertices only
                // beeps.
                int16_t c = (int16_t)((x - legend_x) / legend_cell);
                if (c < viz.slice_total && viz.slice_counts[c] > 0) {
                    viz.current_slice = (int16_t)(c + 1);
                    return cmd_apply_slice;
                }
                beep(2000, 100);
            }
        }
        if (no_key_waiting()) continue;
        int16_t key = key_read();
        // A key is fast when it repeats the previous one within fast_repeat_ticks. Clicks leave
        // the remembered key and time alone.
        uint32_t now = bios_ticks();
        *fast = key == *prev_key && (int32_t)(now - *prev_time) < fast_repeat_ticks;
        *prev_key = key;
        *prev_time = now;
        // Repeats queued by a held key are dropped, so the command does not run on after the key
        // is let go.
        key_flush();
        return key;
    }
}

// Runs commands on the screen map_loop has prepared. Commands that change the whole picture return
// loop_redraw and leave the drawing to map_loop; the others fall out of the switch, where the
// sprite and the status line are renewed.
int16_t interact(void)
{
    if (!viz.pictures[large_map]) return loop_no_picture;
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
            viz.trade_off.shown = 0;   // the map was drawn anew over the help
            break;
        case key_f2: {
            rotate_axes();
            gr_cursor_show(0);
            int16_t b = 1, x, y;
            mouse_presses(&b, &x, &y);
            return loop_redraw;
        }
        case key_f3: case '+': case key_grey_plus: case key_ctrl_right: case key_pad_6:
            // Slices run along a third criterion, so with two criteria the slice commands do
            // nothing.
            if (criteria() >= 3) step_slice(1);
            break;
        case key_f4: case '-': case key_grey_minus: case key_ctrl_left: case key_pad_4:
            if (criteria() >= 3) step_slice(-1);
            break;
        // Comes from a legend click, which has already set current_slice; the step commands leave
        // that to step_slice.
        case cmd_apply_slice:
            if (criteria() >= 3) apply_slice();
            break;
        case key_f5: {
            gr_cursor_show(0);
            int16_t r = fix_goal(marker_screen_x(), marker_screen_y());
            if (r == goal_end_run) return loop_end;
            // The failure message stands in the status line, so the frontier message must not
            // overwrite it after this command.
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
            // Without another layout to show, the present screen stays and no new pass begins.
            if (next_layout()) return loop_redraw;
            break;
        case key_f9:
            // Only the buttons and the point panel are redrawn here; the status line follows after
            // the switch.
            viz.ui_russian = (int16_t)!viz.ui_russian;
            draw_button_bar();
            draw_point_panel(0, -1);
            break;
        case key_left: case key_right: case key_up: case key_down:
            gr_cursor_show(0);
            move_marker(cmd, fast);
            break;
        case '<':
            // The ratio doubles here and halves under '>', down to 1; the second argument stays
            // twice the first, so ratio 4 is set as 4 and 8.
            if (viz.mouse_ratio < mouse_ratio_max) {
                viz.mouse_ratio = (int16_t)(viz.mouse_ratio * 2);
                mouse_set_ratio(viz.mouse_ratio, (int16_t)(2 * viz.mouse_ratio));
            } else {
                beep(100, 100);
            }
            break;
        case '>':
            if (viz.mouse_ratio > 1) {
                viz.mouse_ratio = (int16_t)(viz.mouse_ratio * 0.5);
                mouse_set_ratio(viz.mouse_ratio, (int16_t)(2 * viz.mouse_ratio));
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

// Waits for a key or click, after which map_loop ends the run as a normal exit.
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


// Each turn of the loop is one full pass: draw the maps, choose a slice, compute its frontier, put
// the marker on it, then hand over to interact. The order matters, because the marker needs the
// frontier and the frontier needs the chosen slice.
int16_t map_loop(void)
{
    pcx_display(5);
    pcx_graphics();
    for (;;) {
        // Every redraw begins a new pass, so the first goal confirmed after F2, F7 or a layout
        // change replaces the goals written before it.
        goal_pass_start();
        marker_sprite_select();
        gr_clear();
        if (!viz.pictures[large_map]) return loop_no_picture;
        place_marker();
        viz.trade_off.shown = 0;
        status_line(status_wait);
        draw_button_bar();
        draw_maps(draw_large);
        const slice_list* l = viz.slice_lists[viz.main_map];
        viz.slice_total = l ? l->count : 0;
        if (viz.slice_total > viz_max_slices) viz.slice_total = viz_max_slices;
        // With reversed slices the counts are mirrored: of 5 slices, cell 0 takes the count of
        // drawn slice 4. Clicks on the legend rely on this order.
        for (int16_t i = 0; i < viz.slice_total; i++)
            viz.slice_counts[i] = viz.drawn_vertices[viz.reverse_slices ? viz.slice_total - 1 - i : i];
        // Counts from 1; 0 means there is no slice to show.
        viz.current_slice = choose_current_slice();
        if (viz.current_slice == 0) {
            no_slices_box();
            return loop_end;
        }
        if (criteria() > 2) {
            current_point()[viz.axis_order[2]] = slice_value(viz.current_slice);
            draw_colour_legend(large_map, viz.main_map);
            draw_slice_mark(viz.current_slice);
        }
        // slice_frontier counts from 0, hence the minus one. Its result is not tested: after a
        // failure the frontier is empty and the snap below leaves the point where it was.
        slice_frontier((int16_t)(viz.current_slice - 1));
        float vx = current_point()[viz.axis_order[0]], vy = current_point()[viz.axis_order[1]];
        snap_to_frontier(&vx, &vy);
        values_to_marker(vx, vy);
        // The snapped values go back into the current point, so the panel and a confirmed goal
        // agree with the marker.
        current_point()[viz.axis_order[0]] = vx;
        current_point()[viz.axis_order[1]] = vy;
        draw_point_panel(0, -1);
        mouse_move_to(350, 150);
        status_line(status_clear);
        frontier_message(slice_colour());
        int16_t r = interact();
        frontier_release();
        if (r != loop_redraw) return r == loop_no_picture ? loop_no_picture : loop_end;
    }
}

// Sets up the pictures, criteria ranges and maps, then runs map_loop. Only a failure of
// create_pictures gives a nonzero result, which gorix_main turns into gorix_exit_no_set; what
// map_loop returns is not passed on.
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
    // The run goes on when mouse_init gives 0, since the commands also have keys.
    if (mouse_init()) {
        mouse_limits(0, 0, pointer_x_max, pointer_y_max);
        mouse_move_to(380, 150);
    }
    large_map_follow();
    map_loop();
    mouse_off();
    return 0;
}

