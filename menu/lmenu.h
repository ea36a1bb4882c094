// The list menu: a vertical list of which vissize items are visible at a time, scrolled with
// Up, Down, PgUp, PgDn, Home and End, with the owner's callback after every key. The lab's
// information section is one. Called by the lab program.
#ifndef KELVO_MENU_LMENU_H
#define KELVO_MENU_LMENU_H

#include <stdint.h>

#include "menu/menu.h"

// Colours both lmenu_init and amenu_init set.
enum { lmenu_background = 1, lmenu_text = 3, lmenu_hl_background = 6, lmenu_hl_text = 0 };

// Orientation of a list menu; only the vertical form is built.
enum { lmenu_vertical = 1 };

// A list menu record: the head and item area (c1 = c0 + cell_width - 1, l1 = l0 + vissize *
// row_height - 1), then the window over the items. Created zero-filled by its owner.
// Invariants after every key: upper <= icur < upper + vissize, 0 <= upper <= size - vissize.
struct lmenu : menu_area {
    int16_t upper;        // index of the first visible item
    int16_t vissize;      // number of visible rows, 1 .. size
    int16_t cell_width;   // longest item text times the font width
    int16_t orientation;  // lmenu_vertical
};

// Checks and stores the menu. Result 1; 0 after an error message (programming error of the
// caller: no callback, c0 or l0 off the screen, size <= 0, vissize outside 1 .. size, no texts,
// upper outside 0 .. size-1, icur outside the visible window, c1 or l1 off the screen).
int16_t lmenu_init(int16_t orientation, lmenu* menu, int16_t c0, int16_t l0, int16_t size,
                   int16_t vissize, int16_t upper, int16_t icur, const char* const* texts,
                   const void* font, menu_link m_link);
// Fills the item area and draws the visible items.
void lmenu_draw(const lmenu* menu);
// Draws the row of item i (which must be visible), highlighted or not.
void lmenu_draw_item(const lmenu* menu, int16_t i, int16_t highlighted);
// Applies the movement of key to icur and upper. Result 1 when upper changed (the list must be
// redrawn), 0 when it did not, -1 when the key does nothing at all here (PgDn on the last
// item, PgUp on the first: the run then calls no callback).
int16_t lmenu_move(lmenu* menu, int16_t key);
// Runs the menu until the callback answers 125. Result: icur, or the last key when the
// key-return flag is set.
int16_t lmenu_run(lmenu* menu);

#endif
