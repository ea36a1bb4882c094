// The help bar and the picture kit's two uses in the lab program. Called by the lab's screens.
#include "lab/picture.h"

#include "platform/pcx.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"

void hint_bar(const char* text)
{
    fill_box(3, 330, 636, 347, 1);
    frame_box(3, 330, 636, 347, 0, 9);
    gr_setcolor(14);
    gr_setbkcolor(1);
    text_at(8, 332, text);
}

void picture_mode(void)
{
    pcx_display(picture_display_ega);
    pcx_graphics();
}

int16_t show_picture(const char* name, int16_t x, int16_t y)
{
    uint8_t palette[48];
    if (pcx_read_palette(name, palette) == 0) pcx_load_palette(palette);
    return (int16_t)pcx_draw(name, x, y, 0);
}
