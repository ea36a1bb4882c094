// The goal question and the goal file. The file is rewritten whole at every confirmation
// (through a temporary file), so that it is complete whenever the lab might read it and a
// failure is known while the student still looks at the screen.
#include "viz/goal_fix.h"

#include <stdio.h>
#include <string.h>

#include "base/cp866.h"
#include "base/out_file.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "viz/buttons.h"
#include "viz/map_status.h"
#include "viz/mouse.h"
#include "viz/fonts.h"
#include "viz/viz_set.h"

// Buttons of the question (corners inclusive).
static const screen_rect yes_button = {480, 3, 550, 16};
static const screen_rect no_button = {560, 3, 610, 16};

// Confirmation tones, in the order of the shrinking square's sizes 9 down to 1.
static const int16_t confirm_tones[9] = {50, 100, 200, 300, 400, 500, 400, 300, 200};
enum { confirm_ms = 30 };

// The goal lines of the current pass (viz.pass_lines): a few hundred confirmations are plenty
// for a lab; later ones replace the last line rather than grow the file without bound.

int goal_line(const float* v, int n, char* out)
{
    int len = 0;
    if (n > viz_max_criteria) n = viz_max_criteria;
    for (int i = 0; i < n; i++) {
        float shown = crit_round((int16_t)i, v[i], 2);
        len += snprintf(out + len, (size_t)(goal_line_max + 1 - len), "%e  ", shown);
    }
    len += snprintf(out + len, (size_t)(goal_line_max + 1 - len), "\r\n");
    return len;
}

void goal_pass_start(void)
{
    viz.pass_line_count = 0;
}

int16_t goal_file_add(const float* v, int n)
{
    int at = viz.pass_line_count < goal_lines_max ? viz.pass_line_count : goal_lines_max - 1;
    goal_line(v, n, viz.pass_lines[at]);
    out_file of;
    FILE* f = out_open(&of, viz.goal_file_name, "wb");
    int ok = f != 0;
    for (int i = 0; ok && i <= at; i++) ok = fputs(viz.pass_lines[i], f) >= 0;
    if (!f) return -1;
    if (!ok) {
        out_abort(&of);
        return -1;
    }
    if (out_commit(&of) != 0) return -1;
    viz.pass_line_count = at + 1;
    return 0;
}

static void ask(void)
{
    fill_box(127, 2, 637, 16, 7);
    select_viz_font(viz_font_main);
    if (viz.ui_russian) {
        gr_setcolor(4);
        gr_setbkcolor(7);
        text_at(130, 3, cp866("Вы хотите фиксировать эти значения ?"));
        gr_setcolor(0);
        gr_setbkcolor(15);
        text_at(480, 3, cp866(" Да(Y) "));
        text_at(560, 3, cp866(" Нет(N) "));
        gr_setcolor(4);
        text_at(512, 3, "Y");
        text_at(600, 3, "N");
    } else {
        gr_setcolor(4);
        gr_setbkcolor(7);
        text_at(130, 3, "Are you really want to fix this goal ?");
        gr_setcolor(0);
        gr_setbkcolor(15);
        text_at(480, 3, " Yes ");
        text_at(560, 3, " No  ");
        gr_setcolor(4);
        text_at(480, 3, " Y");
        text_at(560, 3, " N");
    }
}

// A press answers only where the pointer itself was: while the question is up the pointer is
// held in the strip of the two buttons, so a click on the map would otherwise land on "Yes"
// and fix a goal the student never chose.
static int16_t wait_answer(void)
{
    for (;;) {
        int16_t button = 0, x = 0, y = 0;
        if (mouse_presses(&button, &x, &y) > 0) {
            mouse_press_own(0, &x, &y);
            if (point_in_rect(x, y, &yes_button)) return 'y';
            if (point_in_rect(x, y, &no_button)) return 'n';
            continue;
        }
        if (!no_key_waiting()) return key_read();
    }
}

static int confirms(int16_t answer)
{
    return answer == 'Y' || answer == 'y' || answer == 132 || answer == 164 || answer == key_enter;
}

static void goal_failed_message(void)
{
    fill_box(127, 2, 637, 16, 7);
    frame_box(127, 2, 637, 16, 0, 7);
    select_viz_font(viz_font_main);
    gr_setcolor(4);
    gr_setbkcolor(7);
    char text[96];
    snprintf(text, sizeof text, viz.ui_russian ? cp866("Файл цели %s не записан!") : "Goal file %s not written!",
             viz.goal_file_name);
    text_at(146, 2, text);
    beep(200, 100);
}

// A white square shrinking onto the marker, with a rising and falling tone.
static void confirmation(int16_t mx, int16_t my)
{
    int16_t rop = gr_getrop();
    gr_setrop(rop_xor);
    for (int16_t k = 9; k >= 1; k--) {
        frame_box((int16_t)(mx - k), (int16_t)(my - k), (int16_t)(mx + k), (int16_t)(my + k), 0, 15);
        beep(confirm_tones[9 - k], confirm_ms);
        frame_box((int16_t)(mx - k), (int16_t)(my - k), (int16_t)(mx + k), (int16_t)(my + k), 0, 15);
    }
    gr_setrop(rop);
}

int16_t fix_goal(int16_t mx, int16_t my)
{
    ask();
    mouse_limits(yes_button.x0, yes_button.y0, no_button.x1, no_button.y1);
    mouse_show();
    int16_t answer = wait_answer();
    mouse_limits(0, 0, pointer_x_max, pointer_y_max);
    mouse_hide();
    if (!confirms(answer)) return goal_declined;
    const set_record* r = &viz.set_records[0];
    if (goal_file_add(r->current, r->n) != 0) {
        goal_failed_message();
        return goal_failed;
    }
    confirmation(mx, my);
    if (!viz.exit_after_goal) return goal_written;
    mouse_hide();
    gr_cursor_show(0);
    int16_t b = 0, x, y;
    mouse_presses(&b, &x, &y);
    b = 1;
    mouse_presses(&b, &x, &y);
    return goal_end_run;
}
