// The button strip; see buttons.h.
#include "viz/buttons.h"

#include "base/cp866.h"
#include "platform/pcx.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "viz/fonts.h"

// Draws the strip of six command buttons and supplies the rectangles that clicks are tested
// against. One index from 0 to 5 ties a button's rectangle, texts and picture together, so the
// three tables must keep the same order. draw_button_bar paints the buttons in turn and picks
// Russian or English at each call, so a change of language needs only another call.
const screen_rect button_rects[buttons_count] = {
    {0, 0, 122, 34}, {0, 36, 122, 70}, {0, 72, 122, 107},
    {0, 109, 122, 142}, {0, 144, 122, 176}, {0, 178, 122, 214},
};
// A coarse first test for clicks: one-pixel gaps such as y = 35 lie in the column but in no
// button, and x below 5 lies outside it.
const screen_rect button_column = {5, 1, 122, 214};

int16_t point_in_rect(int16_t x, int16_t y, const screen_rect* r)
{
    return x >= r->x0 && x <= r->x1 && y >= r->y0 && y <= r->y1;
}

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

// A null text means there is no such line; it passes through in either language, and cp866 is not
// called for it.
static const char* text_of(const char* ru, const char* en)
{
    if (viz.ui_russian) return ru ? cp866(ru) : 0;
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
    // F1 to F5 start at offset 104; the ten-character arrow label starts at 41, so in the 8-pixel
    // font it ends at 120, inside the right edge.
    text_at((int16_t)(r->x0 + t->label_x), (int16_t)(r->y0 + 3), text_of(t->ru_label, t->en_label));
    frame_box((int16_t)(r->x0 + 2), (int16_t)(r->y0 + 2), (int16_t)(r->x1 - 2), (int16_t)(r->y1 - 2), 0, 15);
}

void draw_button_bar(void)
{
    for (int b = 0; b < buttons_count; b++) draw_button(b);
}
