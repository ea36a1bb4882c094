// The entry menu: items placed anywhere on the screen, each at its own position. The lab's data
// entry draws its two fields with one and drives it with its own key loop. Called by the lab.
#ifndef KELVO_MENU_AMENU_H
#define KELVO_MENU_AMENU_H

#include <stdint.h>

#include "menu/menu.h"

// An entry menu record: the head, then where each item's text goes (top-left corner).
struct amenu : menu_head {
    const int16_t* xs;   // xs[0 .. size-1]: x of item i (owner's)
    const int16_t* ys;   // ys[0 .. size-1]: y of item i (owner's)
};

// Checks and stores the menu with the list menu's default colours and key-return flag 0.
// Result 1; 0 after an error message (no callback, size <= 0, icur outside 0 .. size-1).
int16_t amenu_init(amenu* menu, const int16_t* xs, const int16_t* ys, int16_t size, int16_t icur,
                   const char* const* texts, const void* font, menu_link m_link);
// Draws every item's text at its position on the background colour; nothing is filled.
void amenu_draw(const amenu* menu);
// Draws item i's text, with the highlight colours when highlighted.
void amenu_draw_item(const amenu* menu, int16_t i, int16_t highlighted);

#endif
