// The entry menu: initialisation with its checks and the drawing of its freely placed items.
// Called by the lab's data entry.
#include "menu/amenu.h"

#include "menu/lmenu.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "base/cp866.h"

// Checks and stores a menu whose items each have their own screen position, and draws them as bare
// text. The checks in amenu_init come before the first store, so a refused call leaves the record
// as it was. The drawing functions only read the record, so changing icur and redrawing the old
// and new item is up to the caller.
int16_t amenu_init(amenu* menu, const int16_t* xs, const int16_t* ys, int16_t size, int16_t icur,
                   const char* const* texts, const void* font, menu_link m_link)
{
    if (!m_link) {
        menu_complain(cp866("amenu_init() - нет m_link()"));
        return 0;
    }
    if (size <= 0) {
        menu_complain(cp866("amenu_init() - ошибка с size"));
        return 0;
    }
    if (icur < 0 || icur >= size) {
        menu_complain(cp866("amenu_init() - ошибка с icur"));
        return 0;
    }
    menu->xs = xs;
    menu->ys = ys;
    menu->size = size;
    menu->icur = icur;
    menu->texts = texts;
    menu->font = font;
    menu->callback = m_link;
    menu->font_width = font_width(font);
    menu->row_height = font_height(font);
    menu_colors(menu, lmenu_background, lmenu_text, lmenu_hl_background, lmenu_hl_text);
    menu->return_keys = 0;
    return 1;
}

void amenu_draw(const amenu* menu)
{
    select_font(menu->font);
    gr_setbkcolor(menu->background);
    gr_setcolor(menu->text);
    // Item icur is drawn like the others; a later amenu_draw_item call with highlighted set makes
    // it stand out.
    for (int16_t i = 0; i < menu->size; i++) text_at(menu->xs[i], menu->ys[i], menu->texts[i]);
}

void amenu_draw_item(const amenu* menu, int16_t i, int16_t highlighted)
{
    if (i < 0 || i >= menu->size) return;
    select_font(menu->font);
    gr_setbkcolor(highlighted ? menu->hl_background : menu->background);
    gr_setcolor(highlighted ? menu->hl_text : menu->text);
    text_at(menu->xs[i], menu->ys[i], menu->texts[i]);
}
