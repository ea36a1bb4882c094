// The list menu: initialisation with its checks, drawing, the scrolling moves and the run with
// its callback. Called by the lab's information section.
#include "menu/lmenu.h"

#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "base/cp866.h"

// Shows a window of vissize rows over a longer list and scrolls it as the current item moves.
// lmenu_init checks the arguments and derives the item area from the longest text and the font
// size. lmenu_move alone changes icur and upper and reports whether the window shifted; lmenu_run
// uses that result to choose between redrawing the whole list and repainting two rows. The run
// starts by painting just the current row, so lmenu_draw has to come first.
int16_t lmenu_init(int16_t orientation, lmenu* menu, int16_t c0, int16_t l0, int16_t size,
                   int16_t vissize, int16_t upper, int16_t icur, const char* const* texts,
                   const void* font, menu_link m_link)
{
    if (!m_link) {
        menu_complain(cp866("lmenu_init() - нет m_link()"));
        return 0;
    }
    if (c0 < 0 || c0 >= screen_width) {
        menu_complain(cp866("lmenu_init() - ошибка с c0"));
        return 0;
    }
    if (l0 < 0 || l0 >= screen_height) {
        menu_complain(cp866("lmenu_init() - ошибка с l0"));
        return 0;
    }
    if (size <= 0) {
        menu_complain(cp866("lmenu_init() - ошибка с size"));
        return 0;
    }
    if (vissize <= 0 || vissize > size) {
        menu_complain(cp866("lmenu_init() - ошибка с vissize"));
        return 0;
    }
    if (!texts) {
        menu_complain(cp866("lmenu_init() - нет текстов"));
        return 0;
    }
    menu->font = font;
    menu->font_width = font_width(font);
    menu->row_height = font_height(font);
    menu_colors(menu, lmenu_background, lmenu_text, lmenu_hl_background, lmenu_hl_text);
    if (upper < 0 || upper >= size) {
        menu_complain(cp866("lmenu_init() - ошибка с upper"));
        return 0;
    }
    // The current item must start inside the window: with upper = 3 and vissize = 4 only 3 to 6
    // are accepted, and less if the list ends sooner.
    if (icur < upper || icur >= size || icur >= upper + vissize) {
        menu_complain(cp866("lmenu_init() - ошибка с icur"));
        return 0;
    }
    menu->orientation = orientation;
    menu->c0 = c0;
    menu->l0 = l0;
    menu->size = size;
    menu->vissize = vissize;
    menu->upper = upper;
    menu->icur = icur;
    menu->texts = texts;
    // Computed wide so that a long text or list is caught by the checks, not wrapped.
    int32_t cell = (int32_t)longest_text(texts, size) * menu->font_width;
    // Both edges are inclusive, hence the - 1: l0 = 20 with 5 rows of 16 pixels gives l1 = 99.
    int32_t c1 = c0 + cell - 1, l1 = l0 + (int32_t)vissize * menu->row_height - 1;
    menu->cell_width = (int16_t)(cell > 0x7FFF ? 0x7FFF : cell);
    menu->c1 = (int16_t)(c1 > 0x7FFF ? 0x7FFF : c1);
    menu->l1 = (int16_t)(l1 > 0x7FFF ? 0x7FFF : l1);
    if (c1 >= screen_width) {
        menu_complain(cp866("lmenu_init() - ошибка с c1"));
        return 0;
    }
    if (l1 >= screen_height) {
        menu_complain(cp866("lmenu_init() - ошибка с l1"));
        return 0;
    }
    menu->callback = m_link;
    menu->return_keys = 0;
    return 1;
}

void lmenu_draw(const lmenu* menu)
{
    fill_box(menu->c0, menu->l0, menu->c1, menu->l1, menu->background);
    select_font(menu->font);
    gr_setbkcolor(menu->background);
    gr_setcolor(menu->text);
    // The second condition matters when upper starts beyond size - vissize, which lmenu_init
    // accepts: with 10 items, 4 rows and upper = 8, items 8 and 9 are drawn and two rows stay
    // blank.
    for (int16_t j = 0; j < menu->vissize && menu->upper + j < menu->size; j++)
        text_at(menu->c0, (int16_t)(menu->l0 + j * menu->row_height), menu->texts[menu->upper + j]);
}

void lmenu_draw_item(const lmenu* menu, int16_t i, int16_t highlighted)
{
    // The row depends on upper as well as i: with l0 = 20, upper = 3 and 16-pixel rows, item 5 is
    // drawn at y = 52.
    int16_t y = (int16_t)(menu->l0 + (i - menu->upper) * menu->row_height);
    int16_t bg = highlighted ? menu->hl_background : menu->background;
    fill_box(menu->c0, y, menu->c1, (int16_t)(y + menu->row_height - 1), bg);
    select_font(menu->font);
    gr_setbkcolor(bg);
    gr_setcolor(highlighted ? menu->hl_text : menu->text);
    text_at(menu->c0, y, menu->texts[i]);
}

static int16_t max16(int16_t a, int16_t b) { return a > b ? a : b; }
static int16_t min16(int16_t a, int16_t b) { return a < b ? a : b; }

int16_t lmenu_move(lmenu* menu, int16_t key)
{
    int16_t size = menu->size, vis = menu->vissize, old = menu->upper;
    // cur and up refer to the record's own fields, so each assignment below takes effect there at
    // once; old keeps the earlier upper for the result.
    int16_t& cur = menu->icur;
    int16_t& up = menu->upper;
    switch (key) {
    case key_up:
        if (cur > 0) {
            cur--;
            if (cur < up) up--;
        } else {
            // Up on the first item wraps to the last and shows the final full window: 10 items
            // with 4 rows give cur = 9 and up = 6.
            cur = (int16_t)(size - 1);
            up = max16(0, (int16_t)(size - vis));
        }
        break;
    case key_down:
        if (cur < size - 1) {
            cur++;
            if (cur >= up + vis) up++;
        } else {
            cur = 0;
            up = 0;
        }
        break;
    case key_pgdn:
        if (cur == size - 1) return -1;
        // With 10 items, 4 rows, up = 0 and cur = 2, the first PgDn gives cur = 6 and up = 4. The
        // next is cut off at the end of the list, giving cur = 9 and up = 6.
        cur = min16((int16_t)(cur + vis), (int16_t)(size - 1));
        if (cur >= up + vis) up = min16((int16_t)(up + vis), (int16_t)(size - vis));
        break;
    case key_pgup:
        if (cur == 0) return -1;
        cur = max16(0, (int16_t)(cur - vis));
        // The window moves only if cur has left it, and stops at the top: from cur = 7, up = 6
        // with 4 rows, PgUp gives 3 and 2, then 0 and 0.
        if (cur < up) up = max16(0, (int16_t)(up - vis));
        break;
    case key_home:
        cur = 0;
        up = 0;
        break;
    case key_end:
        cur = (int16_t)(size - 1);
        // If the last item is already visible, upper stays and the list needs no full redraw.
        if (cur >= up + vis) up = (int16_t)(size - vis);
        break;
    default:   // Left and Right do not move a vertical list; other keys are the callback's
        break;
    }
    return up != old ? 1 : 0;
}

int16_t lmenu_run(lmenu* menu)
{
    lmenu_draw_item(menu, menu->icur, 1);
    menu->callback(menu->icur, 0);
    for (;;) {
        int16_t key = common_key();
        int16_t cur = menu->icur;
        // PgDn on the last item and PgUp on the first do nothing at all, not even the callback.
        if ((key == key_pgdn && cur == menu->size - 1) || (key == key_pgup && cur == 0)) continue;
        // This must come before lmenu_move, because the row's y is worked out from upper, and
        // after a scroll the old item would be painted in the wrong place. The test above has
        // already caught the two cases where lmenu_move returns -1, so the highlight is not
        // removed for them.
        lmenu_draw_item(menu, cur, 0);
        if (lmenu_move(menu, key) == 1) lmenu_draw(menu);
        // The callback sees the moved icur while its row is still plain; the highlight follows
        // only if the run goes on.
        int16_t answer = menu->callback(menu->icur, key);
        if (answer == menu_answer_end) return menu->return_keys ? key : menu->icur;
        lmenu_draw_item(menu, menu->icur, 1);
    }
}
