// The record head shared by the choice, list and entry menus, their shared settings (colours,
// key-return mode), the decorative frame and the callback protocol. Called by the menu kinds and
// by the lab's screens that own menus.
#ifndef KELVO_MENU_MENU_H
#define KELVO_MENU_MENU_H

#include <stdint.h>

// The answer of a callback that ends the menu run.
enum { menu_answer_end = 125, menu_answer_go_on = 1 };

// A menu callback (chm_link of a choice menu, m_link of a list or entry menu): called with the
// current item and the key after the menu has applied the key's movement (key 0 on the first
// call of a run). Answer menu_answer_end to end the run; anything else goes on.
typedef int16_t (*menu_link)(int16_t item, int16_t key);

// The head every menu record starts with.
struct menu_head {
    const void* font;        // loaded font image of the items (a font slot's image)
    int16_t font_width;      // character width in pixels (font_width)
    int16_t row_height;      // character height in pixels (font_height): one item row
    int16_t background;      // colour of the menu area and of normal items' cells
    int16_t text;            // colour of enabled item text; also the frame outline's colour
    int16_t hl_background;   // cell colour of the current item
    int16_t hl_text;         // text colour of the current item
    int16_t size;            // number of items, > 0
    const char* const* texts;  // texts[0 .. size-1]: the item strings (owner's)
    menu_link callback;      // chm_link / m_link
    int16_t return_keys;     // 0: a finished run returns icur; non-zero: the last key
    int16_t icur;            // current item, 0 .. size-1
};

// The head followed by the item area; the choice and the list menu both start so, and
// menu_frame decorates the area.
struct menu_area : menu_head {
    int16_t c0;   // left x of the item area
    int16_t l0;   // top y of the item area
    int16_t c1;   // right x of the item area
    int16_t l1;   // bottom y of the item area
};

// Stores the four colours of the menu.
void menu_colors(menu_head* menu, int16_t background, int16_t text, int16_t hl_background,
                 int16_t hl_text);
// Stores the key-return flag.
void menu_return_keys(menu_head* menu, int16_t flag);
// Paints bands of 4 (style's low byte 0) or 6 pixels around the area in the background colour
// and an outline 2 pixels out in the text colour; a second one 4 pixels out when the low byte
// is 1.
void menu_frame(const menu_area* menu, int16_t style);
// The key a menu run acts on next: the next key_read (queued demonstration keys first).
int16_t common_key(void);
// Shows an initialiser's programming-error message (code page 866) and waits for a key.
void menu_complain(const char* message);

#endif
