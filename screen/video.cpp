// Video start-up and end, screen limits, whole-file loading, font slots and metrics, the time of
// day and the speaker tone. Called by both programs' start-up, the menus and the screens.
#include "screen/video.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/bios.h"
#include "platform/speaker.h"
#include "screen/keyboard.h"

font_slot font_slots[font_slot_count] = {
    {"cga.fnt", 8, 0},
    {"cga_ver.fnt", 8, 0},
    {"ega.fnt", 14, 0},
    {"vga.fnt", 16, 0},
};

int16_t screen_width = default_screen_width;
int16_t screen_height = default_screen_height;
mode_info screen_mode;

void screen_take_limits(void)
{
    gr_modeinfo(&screen_mode);
    // Nothing answers without a driver: the screens keep their 640 x 350 layout and run on
    // without drawing, instead of failing their rectangle checks against a 0 x 0 screen.
    if (screen_mode.width > 0 && screen_mode.height > 0) {
        screen_width = screen_mode.width;
        screen_height = screen_mode.height;
    }
}

int16_t gr_start(void)
{
    int16_t mode = gr_detect();
    // No graphics adapter found: try the EGA mode the screens are laid out for.
    if (mode == gr_text_mode) mode = gr_mode_ega;
    int16_t r = gr_setmode(mode);
    screen_take_limits();
    gr_set16(0);
    kbd_set_modes(0, 0);
    return r;
}

void gr_end(void)
{
    gr_setmode(gr_text_mode);
}

// The slot of a font file name (its last path component, compared as DOS does, without case).
static font_slot* slot_of_name(const char* name)
{
    const char* base = strrchr(name, '/');
    base = base ? base + 1 : name;
    for (int i = 0; i < font_slot_count; i++)
        if (strcasecmp(base, font_slots[i].file) == 0) return &font_slots[i];
    return 0;
}

static const font_slot* slot_of_image(const void* font)
{
    if (!font) return 0;
    for (int i = 0; i < font_slot_count; i++)
        if (font_slots[i].image == font) return &font_slots[i];
    return 0;
}

uint8_t* load_file(const char* name)
{
    if (!name) return 0;
    FILE* f = fopen(name, "rb");
    if (!f) return 0;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    if (size < 0 || size > load_file_max || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return 0;
    }
    // A driver reads a font image by its own layout, without being told its length: a short or
    // damaged file must not let it read past the block, so every block has the size of the
    // largest file, zero beyond what was read.
    uint8_t* block = (uint8_t*)calloc((size_t)load_file_max + 1, 1);
    if (!block) {
        fclose(f);
        return 0;
    }
    size_t got = fread(block, 1, (size_t)size, f);
    fclose(f);
    if (got != (size_t)size) {
        free(block);
        return 0;
    }
    font_slot* slot = slot_of_name(name);
    if (slot) slot->image = block;
    return block;
}

void select_font(const void* font)
{
    const font_slot* slot = slot_of_image(font);
    if (slot) gr_setfont(font, slot->height, 0);
}

int16_t font_width(const void* font)
{
    (void)font;
    return font_cell_width;
}

int16_t font_height(const void* font)
{
    const font_slot* slot = slot_of_image(font);
    return slot ? slot->height : (int16_t)font_default_height;
}

void clock_read(clock_time* t)
{
    int h = 0, m = 0, s = 0, hs = 0;
    dos_time(&h, &m, &s, &hs);
    t->hours = (int16_t)h;
    t->minutes = (int16_t)m;
    t->seconds = (int16_t)s;
    t->hundredths = (int16_t)hs;
}

void clock_diff(const clock_time* start, const clock_time* now, clock_time* out)
{
    int hs = now->hundredths - start->hundredths, borrow = 0;
    if (hs < 0) {
        hs += 100;
        borrow = 1;
    }
    int s = now->seconds - start->seconds - borrow;
    borrow = 0;
    if (s < 0) {
        s += 60;
        borrow = 1;
    }
    int m = now->minutes - start->minutes - borrow;
    borrow = 0;
    if (m < 0) {
        m += 60;
        borrow = 1;
    }
    int h = now->hours - start->hours - borrow;
    if (h < 0) h += 24;
    out->hours = (int16_t)h;
    out->minutes = (int16_t)m;
    out->seconds = (int16_t)s;
    out->hundredths = (int16_t)hs;
}

void beep(int16_t frequency, int16_t duration)
{
    speaker_tone(frequency, duration);
}

void pause_ms(int16_t ms)
{
    if (ms > 0) pc_delay(ms);
}
