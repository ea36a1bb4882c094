// The screen library's state of one program, kept and put back around another program run in
// the same process. Used by the lab's launch of the visualizer.
#include "screen/screen_keep.h"

#include <string.h>

#include "screen/keyboard.h"

// The font images of the program run inside, as its last run left the slots (null: that
// slot had no font of its own).
static uint8_t* inside_fonts[font_slot_count];

void screen_keep(screen_kept* kept)
{
    kept->width = screen_width;
    kept->height = screen_height;
    kept->mode = screen_mode;
    for (int i = 0; i < font_slot_count; i++) {
        kept->fonts[i] = font_slots[i].image;
        if (inside_fonts[i]) font_slots[i].image = inside_fonts[i];
    }
    kept->insert = insert_mode;
    kept->layout = kbd_layout;
    gr_position(&kept->x, &kept->y);

    screen_width = default_screen_width;
    screen_height = default_screen_height;
    memset(&screen_mode, 0, sizeof screen_mode);
    kbd_set_modes(0, 0);
    gr_position_put_back(0, 0);
}

void screen_put_back(const screen_kept* kept)
{
    screen_width = kept->width;
    screen_height = kept->height;
    screen_mode = kept->mode;
    for (int i = 0; i < font_slot_count; i++) {
        inside_fonts[i] = font_slots[i].image;
        // The caller's own fonts are named by the addresses it kept.
        if (kept->fonts[i]) font_slots[i].image = kept->fonts[i];
    }
    kbd_set_modes(kept->insert, kept->layout);
    gr_position_put_back(kept->x, kept->y);
}
