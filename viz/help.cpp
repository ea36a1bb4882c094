// The help page. Rows stay inside the help window: a row that would reach below it or past its
// right edge (over the legend, or off the screen) is split or left out.
#include "viz/help.h"

#include <string.h>

#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "viz/map_draw.h"
#include "viz/map_status.h"
#include "viz/mouse.h"
#include "viz/picture.h"
#include "viz/fonts.h"

int16_t help_read(FILE* f, const help_window* w, int16_t font_h, int16_t spacing, help_page* page)
{
    int width = (w->x1 - (w->x0 + help_text_indent) + 1) / font_cell_width;
    if (width > help_cut) width = help_cut;
    if (width < 1) width = 1;
    page->count = 0;
    int16_t y = help_first_row;
    while (page->count < help_rows_max && w->y0 + y + font_h - 1 <= w->y1) {
        char* row = page->rows[page->count];
        int n = 0, c = 0;
        while (n < width && (c = getc(f)) != EOF && c != '\n') row[n++] = (char)c;
        if (n == 0 && c == EOF) break;
        if (n > 0 && row[n - 1] == '\r') n--;
        row[n] = 0;
        // A row that fills the width continues on the next row, unless its line ends there.
        if (n == width && c != '\n') {
            c = getc(f);
            if (c == '\r') {
                int d = getc(f);
                if (d != '\n' && d != EOF) ungetc(d, f);
            } else if (c != '\n' && c != EOF) {
                ungetc(c, f);
            }
        }
        page->count++;
        y = (int16_t)(y + spacing);
    }
    return page->count;
}

void show_help(void)
{
    status_line(3);
    const char* name = viz.ui_russian ? "gorix4mr.hlp" : "gorix4me.hlp";
    FILE* f = fopen(name, "rb");
    if (!f) return;
    const picture* p = viz.pictures[large_map];
    if (!p) {
        fclose(f);
        return;
    }
    help_window w = {(int16_t)(p->x + 2), (int16_t)(p->y + 2), (int16_t)(p->x + p->width - 2),
                     (int16_t)(p->y + p->height - 2)};
    int16_t font = viz.ui_russian ? viz_font_small : viz_font_main;
    select_viz_font(font);
    int16_t font_h = viz_font_height(font);
    int16_t spacing = viz.ui_russian ? help_row_ru : help_row_en;
    help_page page;
    help_read(f, &w, font_h, spacing, &page);
    fclose(f);
    fill_box(w.x0, w.y0, w.x1, w.y1, 7);
    gr_setcolor(1);
    gr_setbkcolor(7);
    for (int16_t i = 0; i < page.count; i++)
        text_at((int16_t)(w.x0 + help_text_indent), (int16_t)(w.y0 + help_first_row + spacing * i), page.rows[i]);
    mouse_show();
    int16_t b, x, y;
    if (wait_click_or_key(&b, &x, &y) == 0) wait_buttons_released();
    mouse_hide();
    status_line(1);
    draw_maps(draw_large);
}
