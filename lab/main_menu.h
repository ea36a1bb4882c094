// The lab's main menu: its five items, the stage state carried by the enabled flags and the
// current item, and the dispatcher that runs the stages. Called by the lab's spine (lab_run).
#ifndef KELVO_LAB_MAIN_MENU_H
#define KELVO_LAB_MAIN_MENU_H

#include <stdint.h>

#include "lab/lab.h"
#include "menu/chmenu.h"

// The items of the main menu.
enum {
    item_info = 0,      // information section
    item_entry = 1,     // data entry, then the attainable-set run, goal run and results
    item_analysis = 2,  // goal run, then results
    item_results = 3,   // results
    item_exit = 4,      // leaves the menu
    main_items = lab_main_items
};

// Place of the main menu on the screen.
enum { main_c0 = 200, main_l0 = 120, main_c1 = 440 };

// Creates the main menu (lab.main_menu, which lives for the whole run and with it the stage
// state) with items 0, 1 and 4 enabled and item 0 current. Result 1, or 0 when
// the menu could not be made (an initialiser message was shown).
int16_t main_menu_create(const void* font);
// The main menu's chm_link: runs the stage of item on Enter (answer 125), answers 1 to every
// other key.
int16_t main_dispatch(int16_t item, int16_t key);

#endif
