// The status line and the slice mark of the visualizer's screen.
#include "viz/map_status.h"

#include <stdio.h>

#include "base/cp866.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "viz/map_legend.h"
#include "viz/viz_set.h"

enum { slot_small = 0, slot_main = 2 };

// Leaves the main font and black on grey selected, so the callers can write their text straight
// away.
static void grey_line(void)
{
    fill_box(status_x0, status_y0, status_x1, status_y1, 7);
    frame_box(status_x0, status_y0, status_x1, status_y1, 0, 7);
    select_font(font_slots[slot_main].image);
    gr_setcolor(0);
    gr_setbkcolor(7);
}

void status_line(int16_t mode)
{
    if (mode == status_wait) {
        grey_line();
        text_at(300, 2, viz.ui_russian ? cp866("Пожалуйста ждите") : "Please, wait");
    } else if (mode == status_press_key) {
        grey_line();
        text_at(150, 2, viz.ui_russian ? cp866("Нажмите любую клавишу") : "To continue press any key");
    } else {
        // The strip is a little larger than the grey line on every side, so its frame goes too.
        fill_box(125, 0, 639, 18, 0);
    }
}

void frontier_message(int16_t colour)
{
    grey_line();
    // The three blanks before "set" leave room for the colour square.
    if (!viz.ui_russian) {
        text_at(146, 2, "Now you operate on frontier of   set");
        fill_box(390, 4, 405, 14, (int16_t)(colour & 15));
        return;
    }
    text_at(146, 2, cp866("Вы работаете на границе множества"));
    fill_box(420, 4, 434, 14, (int16_t)(colour & 15));
    const set_record* s = &viz.set_records[0];
    // The sentence and its square are already drawn at this point; a return below only leaves out
    // the criterion and its value.
    int16_t t = viz.axis_order[2];
    // With two criteria there is no slice criterion to name.
    if (viz.viz_crit_count < 3 || s->state != set_loaded || t < 0 || t >= s->n) return;
    const crit_display* c = &viz.crit_table[t];
    char text[64];
    // The value is scaled and rounded to the criterion's decimals, as in the legend's units; a
    // long name is cut by the buffer.
    snprintf(text, sizeof text, cp866("для %s = %5g  "), c->name ? c->name : "",
             (double)round_value(s->current[t] * c->scale, c->decimals, 2));
    gr_setcolor(0);
    gr_setbkcolor(7);
    text_at(440, 2, text);
}

// The cleared strip is rows 331 to 338, ending just above the legend. Slice 3 puts the mark at x =
// 140 + 135 - 26 = 249, inside the cell that starts at 230.
void draw_slice_mark(int16_t slice)
{
    fill_box(legend_x, mark_row, 635, mark_row + 7, 0);
    if (slice <= 0) return;
    select_font(font_slots[slot_small].image);
    gr_setcolor(15);
    gr_setbkcolor(0);
    char_at((int16_t)(legend_x + legend_cell * slice - 26), mark_row, (char)mark_char);
}
