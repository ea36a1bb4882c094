// The visualizer's fonts; see fonts.h. The images belong to the screen library's font slots,
// which outlive a run of the visualizer: a later run (or the lab around it) finds them there.
#include "viz/fonts.h"

#include <string.h>

#include "screen/video.h"

static const char* const font_files[3] = {"ega.fnt", "cga.fnt", "cga_ver.fnt"};

// The slot of one of the three fonts, or null.
static font_slot* slot_of(int16_t which)
{
    if (which < 0 || which >= 3) return 0;
    for (int i = 0; i < font_slot_count; i++)
        if (strcmp(font_slots[i].file, font_files[which]) == 0) return &font_slots[i];
    return 0;
}

int16_t load_viz_fonts(void)
{
    for (int16_t i = 0; i < 3; i++) {
        font_slot* s = slot_of(i);
        if (!s || !s->image) load_file(font_files[i]);
    }
    const font_slot* main = slot_of(viz_font_main);
    return main && main->image ? 0 : -1;
}

void select_viz_font(int16_t which)
{
    const font_slot* s = slot_of(which);
    if (s && s->image) select_font(s->image);
}

int16_t viz_font_height(int16_t which)
{
    const font_slot* s = slot_of(which);
    return s && s->image ? font_height(s->image) : 8;
}
