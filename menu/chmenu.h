// The choice menu: a vertical list of items that can be enabled and disabled one by one, moved
// over with Up, Down, Home and End, with the owner's callback after every key. The lab's main
// menu is one. Called by the lab program.
#ifndef KELVO_MENU_CHMENU_H
#define KELVO_MENU_CHMENU_H

#include <stdint.h>

#include "menu/menu.h"

// Colours chmenu_init sets.
enum {
    chmenu_background = 7, chmenu_text = 0, chmenu_hl_background = 0, chmenu_hl_text = 15,
    chmenu_disabled_text = 8,
    chmenu_min_width = 8     // c1 must lie more than 7 pixels right of c0
};

// A choice menu record: the head and item area, then the choice menu's own fields. Created
// zero-filled by its owner; the arrays are allocated by chmenu_init and belong to the owner.
struct chmenu : menu_area {
    int16_t* rows;            // rows[0 .. size-1]: y of item i, l0 + i * row_height
    int16_t disabled_text;    // colour of a disabled item's text
    uint8_t* enabled;         // enabled[0 .. size-1]: 1 enabled, 0 disabled
};

// Checks and stores the menu (c1 > c0 + 7, all inside the screen limits, 0 <= icur < size),
// allocates its row and flag arrays (releasing those of an earlier initialisation), copies flags
// (null: all enabled). Result 1; 0 after an error message (programming error of the caller) or,
// without a message, when memory runs out; a menu that fails after allocating holds no arrays.
int16_t chmenu_init(chmenu* menu, int16_t c0, int16_t l0, int16_t c1, int16_t size, int16_t icur,
                    const char* const* texts, const uint8_t* flags, const void* font,
                    menu_link chm_link);
// Enables (low byte of on is 1) or disables item index; indexes outside 0 .. size-1 are ignored.
void chmenu_enable(chmenu* menu, int16_t index, int16_t on);
// Draws the whole item area with every item, enabled ones in the text colour.
void chmenu_draw(const chmenu* menu);
// Draws one item's row, highlighted or not.
void chmenu_draw_item(const chmenu* menu, int16_t index, int16_t highlighted);
// Runs the menu until the callback answers 125. Result: icur, or the last key when the
// key-return flag is set.
int16_t chmenu_run(chmenu* menu);
// The item Down, Up, End or Home (or any other key: none) moves to from icur over the enabled
// items. Result: the new current index.
int16_t chmenu_move(const chmenu* menu, int16_t key);
// Releases the two arrays chmenu_init allocated (the record itself is the owner's).
void chmenu_release(chmenu* menu);

#endif
