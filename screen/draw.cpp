// Drawing helpers: boxes, frames, texts and the press-any-key message, each a few kernel requests.
// Called by the menus, the lab's screens, the line editor and the visualizer.
#include "screen/draw.h"

#include <stdio.h>
#include <string.h>

#include "screen/gr_kernel.h"
#include "screen/keyboard.h"

void fill_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    gr_setcolor(colour);
    gr_box(x1, y1, x2, y2, 1);
}

void frame_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t twice, int16_t colour)
{
    gr_setcolor(colour);
    gr_box((int16_t)(x1 - 2), (int16_t)(y1 - 2), (int16_t)(x2 + 2), (int16_t)(y2 + 2), 0);
    if (twice == 1)
        gr_box((int16_t)(x1 - 4), (int16_t)(y1 - 4), (int16_t)(x2 + 4), (int16_t)(y2 + 4), 0);
}

void text_at(int16_t x, int16_t y, const char* text)
{
    gr_moveto(x, y);
    gr_outtext(text);
}

void char_at(int16_t x, int16_t y, char ch)
{
    gr_moveto(x, y);
    gr_outchar(ch);
}

void text_at_nonempty(int16_t x, int16_t y, const char* text)
{
    if (!text || !text[0]) return;
    text_at(x, y, text);
}

void text_part_at(int16_t x, int16_t y, const char* text, int16_t start, int16_t len)
{
    static char part[text_part_max + 1];
    if (!text || start < 0 || len < 1 || !text[0]) return;
    size_t n = strlen(text);
    if ((size_t)start >= n) return;
    size_t count = n - (size_t)start;
    if (count > (size_t)len) count = (size_t)len;
    // A longer request would overrun the buffer: the part is cut at its capacity.
    if (count > text_part_max) count = text_part_max;
    memcpy(part, text + start, count);
    part[count] = 0;
    text_at(x, y, part);
}

int16_t longest_text(const char* const* strings, int16_t n)
{
    size_t best = 0;
    if (!strings) return 0;
    for (int16_t i = 0; i < n; i++) {
        size_t k = strings[i] ? strlen(strings[i]) : 0;
        if (k > best) best = k;
    }
    return (int16_t)(best > 0x7FFF ? 0x7FFF : best);
}

int16_t press_any_key(const char* message)
{
    gr_setcolor(0);
    gr_setbkcolor(12);
    printf("\n%s  Press any key ...", message ? message : "");
    fflush(stdout);
    return key_read();
}
