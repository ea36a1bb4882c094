// The shared parts of all menu kinds: colours, key-return flag, the decorative frame, the key
// step and the initialisers' error message. Called by chmenu (and the list and entry menus).
#include "menu/menu.h"

#include "screen/draw.h"
#include "screen/keyboard.h"

void menu_colors(menu_head* menu, int16_t background, int16_t text, int16_t hl_background,
                 int16_t hl_text)
{
    menu->background = background;
    menu->text = text;
    menu->hl_background = hl_background;
    menu->hl_text = hl_text;
}

void menu_return_keys(menu_head* menu, int16_t flag)
{
    menu->return_keys = flag;
}

void menu_frame(const menu_area* menu, int16_t style)
{
    int16_t m = (style & 0xFF) ? 6 : 4;
    int16_t c0 = menu->c0, l0 = menu->l0, c1 = menu->c1, l1 = menu->l1;
    fill_box((int16_t)(c0 - m), (int16_t)(l0 - m), (int16_t)(c0 - 1), (int16_t)(l1 + m), menu->background);
    fill_box((int16_t)(c1 + 1), (int16_t)(l0 - m), (int16_t)(c1 + m), (int16_t)(l1 + m), menu->background);
    fill_box(c0, (int16_t)(l0 - m), c1, (int16_t)(l0 - 1), menu->background);
    fill_box(c0, (int16_t)(l1 + 1), c1, (int16_t)(l1 + m), menu->background);
    frame_box(c0, l0, c1, l1, (style & 0xFF) == 1 ? 1 : 0, menu->text);
}

int16_t common_key(void)
{
    return key_read();
}

void menu_complain(const char* message)
{
    press_any_key(message);
}
