// The choice menu: initialisation with its checks, enabling items, drawing, the moves over the
// enabled items and the run with its callback. Called by the lab program's main menu.
#include "menu/chmenu.h"

#include <stdlib.h>
#include <string.h>

#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "base/cp866.h"

// Builds, draws and runs a vertical menu in which some items can be switched off. chmenu_init
// checks its arguments, then allocates the row positions and enabled flags that the drawing and
// moving functions read, so it must succeed before they are called. chmenu_run repaints just the
// rows it leaves and enters, so the full list has to be drawn with chmenu_draw beforehand. For
// each key it asks chmenu_move for the next item, stores it in icur and passes it to the callback,
// whose answer decides whether the loop goes on.
int16_t chmenu_init(chmenu* menu, int16_t c0, int16_t l0, int16_t c1, int16_t size, int16_t icur,
                    const char* const* texts, const uint8_t* flags, const void* font,
                    menu_link chm_link)
{
    if (!chm_link) {
        menu_complain(cp866("chmenu_init() - нет chm_link()"));
        return 0;
    }
    if (c0 < 0 || c0 >= screen_width) {
        menu_complain(cp866("chmenu_init() - ошибка с c0"));
        return 0;
    }
    if (l0 < 0 || l0 >= screen_height) {
        menu_complain(cp866("chmenu_init() - ошибка с l0"));
        return 0;
    }
    // With c0 = 10 the sum is 17, so c1 = 17 is refused and 18 is the smallest value accepted.
    if (!(c0 + chmenu_min_width - 1 < c1 && c1 < screen_width)) {
        menu_complain(cp866("chmenu_init() - ошибка с c1"));
        return 0;
    }
    if (size <= 0) {
        menu_complain(cp866("chmenu_init() - ошибка с size"));
        return 0;
    }
    if (icur < 0 || icur >= size) {
        menu_complain(cp866("chmenu_init() - ошибка с icur"));
        return 0;
    }
    menu->c0 = c0;
    menu->l0 = l0;
    menu->c1 = c1;
    menu->size = size;
    menu->icur = icur;
    menu->texts = texts;
    menu->font = font;
    menu->callback = chm_link;
    menu->font_width = font_width(font);
    menu->row_height = font_height(font);
    menu_colors(menu, chmenu_background, chmenu_text, chmenu_hl_background, chmenu_hl_text);
    menu->return_keys = 0;
    int16_t* rows = (int16_t*)malloc(sizeof(int16_t) * size);
    uint8_t* enabled = (uint8_t*)malloc(size);
    if (!rows || !enabled) {
        free(rows);
        free(enabled);
        return 0;
    }
    // A menu initialised again gives up the arrays of its earlier initialisation.
    chmenu_release(menu);
    menu->rows = rows;
    menu->enabled = enabled;
    // Positions are computed wide so that a long list is caught by the l1 check, not wrapped.
    int32_t y = l0;
    // After the loop y is the top of the row that would follow the last one. With l0 = 10, a row
    // height of 16 and 3 items, the rows are 10, 26 and 42, y ends at 58 and l1 is 57.
    for (int16_t i = 0; i < size; i++, y += menu->row_height) rows[i] = (int16_t)(y > 0x7FFF ? 0x7FFF : y);
    int32_t l1 = y - 1;
    menu->l1 = (int16_t)(l1 > 0x7FFF ? 0x7FFF : l1);
    if (l1 >= screen_height) {
        chmenu_release(menu);
        menu_complain(cp866("chmenu_init() - ошибка с l1"));
        return 0;
    }
    for (int16_t i = 0; i < size; i++) enabled[i] = flags ? flags[i] : 1;
    menu->disabled_text = chmenu_disabled_text;
    return 1;
}

void chmenu_enable(chmenu* menu, int16_t index, int16_t on)
{
    if (index < 0 || index >= menu->size || !menu->enabled) return;
    // Only the low byte counts and it must be exactly 1: 257 (0x101) enables the item, while 2 or
    // 256 disables it.
    menu->enabled[index] = (on & 0xFF) == 1 ? 1 : 0;
}

static int16_t item_colour(const chmenu* menu, int16_t i)
{
    return menu->enabled[i] ? menu->text : menu->disabled_text;
}

void chmenu_draw(const chmenu* menu)
{
    fill_box(menu->c0, menu->l0, menu->c1, menu->l1, menu->background);
    select_font(menu->font);
    gr_setbkcolor(menu->background);
    for (int16_t i = 0; i < menu->size; i++) {
        gr_setcolor(item_colour(menu, i));
        text_at(menu->c0, menu->rows[i], menu->texts[i]);
    }
}

void chmenu_draw_item(const chmenu* menu, int16_t index, int16_t highlighted)
{
    if (index < 0 || index >= menu->size) return;
    int16_t y = menu->rows[index];
    int16_t bottom = (int16_t)(y + menu->row_height - 1);
    select_font(menu->font);
    // The highlight takes hl_text without looking at the enabled flag, so a disabled item that is
    // current looks like an enabled one until the highlight goes.
    if (highlighted) {
        fill_box(menu->c0, y, menu->c1, bottom, menu->hl_background);
        gr_setbkcolor(menu->hl_background);
        gr_setcolor(menu->hl_text);
    } else {
        fill_box(menu->c0, y, menu->c1, bottom, menu->background);
        gr_setbkcolor(menu->background);
        gr_setcolor(item_colour(menu, index));
    }
    text_at(menu->c0, y, menu->texts[index]);
}

int16_t chmenu_move(const chmenu* menu, int16_t key)
{
    int16_t n = menu->size, cur = menu->icur;
    const uint8_t* on = menu->enabled;
    switch (key) {
    // Searches below cur first, then wraps to the top and goes on up to cur itself. With items 0
    // and 2 of four enabled, Down from 2 skips 3 and lands on 0. If nothing is enabled, cur stays.
    case key_down:
        for (int16_t i = cur + 1; i < n; i++)
            if (on[i]) return i;
        for (int16_t i = 0; i <= cur; i++)
            if (on[i]) return i;
        return cur;
    case key_up:
        for (int16_t i = cur - 1; i >= 0; i--)
            if (on[i]) return i;
        for (int16_t i = n - 1; i >= cur; i--)
            if (on[i]) return i;
        return cur;
    // End only looks below cur, so it never moves up: when the items after cur are all disabled
    // the current one stays. Home mirrors this above cur.
    case key_end:
        for (int16_t i = n - 1; i > cur; i--)
            if (on[i]) return i;
        return cur;
    case key_home:
        for (int16_t i = 0; i < cur; i++)
            if (on[i]) return i;
        return cur;
    default:
        return cur;
    }
}

int16_t chmenu_run(chmenu* menu)
{
    chmenu_draw_item(menu, menu->icur, 1);
    menu->callback(menu->icur, 0);
    for (;;) {
        int16_t key = common_key();
        // The highlight must go before icur changes, since the old index is lost afterwards. The
        // new item is highlighted only after the callback has answered, so a run that ends leaves
        // no row highlighted by the menu.
        chmenu_draw_item(menu, menu->icur, 0);
        menu->icur = chmenu_move(menu, key);
        int16_t answer = menu->callback(menu->icur, key);
        if (answer == menu_answer_end) return menu->return_keys ? key : menu->icur;
        chmenu_draw_item(menu, menu->icur, 1);
    }
}

void chmenu_release(chmenu* menu)
{
    // chmenu_init also calls this on the record it is given, which is why a new record must start
    // zero-filled: free ignores null but not a stray pointer. Clearing both fields allows a
    // repeated release.
    free(menu->rows);
    free(menu->enabled);
    menu->rows = 0;
    menu->enabled = 0;
}
