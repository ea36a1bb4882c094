// The one-line editor and its blinking cursor. Called by the lab's data entry.
#include "screen/line_edit.h"

#include "platform/bios.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"

// Waits up to blink_ticks timer ticks for a keystroke. Result 1 when one is waiting. The tick
// count grows monotonically, also across midnight.
static int key_within_blink(void)
{
    uint32_t start = bios_ticks();
    for (;;) {
        if (!no_key_waiting()) return 1;
        if (bios_ticks() - start >= blink_ticks) return 0;
        pc_delay(10);
    }
}

int16_t blink_cursor(int16_t x, int16_t y_bottom, int16_t width, int16_t height, int16_t colour)
{
    int16_t x2 = (int16_t)(x + width - 1), y1 = (int16_t)(y_bottom - height + 1);
    gr_setrop(rop_xor);
    gr_setcolor(colour);
    for (;;) {
        gr_box(x, y1, x2, y_bottom, 1);   // on
        if (key_within_blink()) {
            gr_box(x, y1, x2, y_bottom, 1);
            gr_setrop(rop_replace);
            return key_read();
        }
        gr_box(x, y1, x2, y_bottom, 1);   // off
        if (key_within_blink()) {
            gr_setrop(rop_replace);
            return key_read();
        }
        gr_setrop(rop_xor);
        gr_setcolor(colour);
    }
}

// The state of one editing call.
struct edit_state {
    char* text;          // the caller's buffer
    int16_t size;        // its size in bytes
    int16_t n;           // text length, 0 .. size-1
    int16_t d;           // cursor index, 0 .. n
    int16_t s;           // first visible character
    int16_t vis;         // visible characters
    int16_t x_left, y_top, x_right, fh;
    const void* font;
    int16_t text_colour, background_colour;
};

static void redraw(const edit_state& e, int clear)
{
    if (clear)
        fill_box(e.x_left, e.y_top, e.x_right, (int16_t)(e.y_top + e.fh - 1), e.background_colour);
    select_font(e.font);
    gr_setcolor(e.text_colour);
    gr_setbkcolor(e.background_colour);
    if (e.n - e.s <= e.vis)
        text_at_nonempty(e.x_left, e.y_top, e.text + e.s);
    else
        text_part_at(e.x_left, e.y_top, e.text, e.s, e.vis);
}

static void refuse(void)
{
    beep(edit_refuse_frequency, edit_refuse_duration);
}

// Characters the editor takes: printable ASCII and the Cyrillic letters of code page 866; the
// pseudo-graphics 176 .. 223 and the codes from 240 on are left out.
static int editable(int16_t key)
{
    return (key >= 32 && key <= 175) || (key >= 224 && key <= 239);
}

// Removes the byte at index i: the bytes after it move one place left and the last byte of the
// buffer becomes a blank.
static void remove_at(edit_state& e, int16_t i)
{
    for (int16_t j = i; j + 1 < e.size; j++) e.text[j] = e.text[j + 1];
    e.text[e.size - 1] = ' ';
    e.n--;
}

static void put_char(edit_state& e, char ch)
{
    if (insert_mode) {
        if (e.n < e.size - 1) {
            for (int16_t j = e.n; j >= e.d; j--) e.text[j + 1] = e.text[j];
            e.n++;
        } else {
            // Full: the last character falls off, the terminator stays at size-1.
            for (int16_t j = (int16_t)(e.n - 2); j >= e.d; j--) e.text[j + 1] = e.text[j];
        }
    } else if (e.d == e.n) {
        e.n++;
        e.text[e.n] = 0;
    }
    e.text[e.d] = ch;
    e.d++;
}

int16_t line_edit(char* text, int16_t size, int16_t x_left, int16_t y_top, int16_t x_right,
                  int16_t cursor_index, const void* font, edit_cursor cursor,
                  int16_t text_colour, int16_t background_colour, int16_t cursor_colour,
                  int16_t end_mode)
{
    int16_t cw = font_width(font);
    if (!text || size < 2 || cw <= 0 || (x_right - x_left + 1) / cw < 1) return 0;
    edit_state e;
    e.text = text;
    e.size = size;
    e.vis = (int16_t)((x_right - x_left + 1) / cw);
    e.x_left = x_left;
    e.y_top = y_top;
    e.x_right = x_right;
    e.fh = font_height(font);
    e.font = font;
    e.text_colour = text_colour;
    e.background_colour = background_colour;
    int16_t end = (int16_t)(size - 1);
    for (int16_t i = 0; i < size - 1; i++)
        if (text[i] == 0) {
            end = i;
            break;
        }
    for (int16_t i = (int16_t)(end + 1); i < size; i++) text[i] = ' ';
    text[end] = 0;
    e.n = end;
    if (cursor_index <= 0) {
        e.d = 0;
        e.s = 0;
    } else {
        e.d = cursor_index < e.n ? cursor_index : e.n;
        e.s = (int16_t)(e.d - e.vis + 1 > 0 ? e.d - e.vis + 1 : 0);
    }
    int16_t cursor_h = cursor == blink_cursor ? (int16_t)blink_cursor_height : e.fh;
    redraw(e, 1);
    gr_setrop(rop_replace);
    for (;;) {
        int16_t cx = (int16_t)(x_left + (e.d - e.s) * cw);
        int16_t key = cursor(cx, (int16_t)(y_top + e.fh - 1), cw, cursor_h, cursor_colour);
        switch (key) {
        case key_enter:
            return key;
        case key_esc:
            if (end_mode == edit_end_esc || end_mode == edit_end_up_down) return key;
            break;
        case key_up:
        case key_down:
            if (end_mode == edit_end_up_down) return key;
            break;
        case key_ins:
            insert_mode = insert_mode ? 0 : 1;
            break;
        case key_f9:
            kbd_layout = kbd_layout == layout_latin ? layout_cyrillic : layout_latin;
            break;
        case key_left:
            if (e.d == 0) {
                refuse();
                break;
            }
            e.d--;
            if (e.d < e.s) {
                e.s--;
                redraw(e, 0);
            }
            break;
        case key_right:
            if (e.d >= e.n) {
                refuse();
                break;
            }
            e.d++;
            if (e.d == e.s + e.vis) {
                e.s++;
                redraw(e, 1);
            }
            break;
        case key_home:
            if (e.d == 0) {
                refuse();
                break;
            }
            e.d = 0;
            if (e.s > 0) {
                e.s = 0;
                redraw(e, 0);
            }
            break;
        case key_end: {
            if (e.d >= e.n) {
                refuse();
                break;
            }
            e.d = e.n;
            int16_t want = (int16_t)(e.n - e.vis + 1 > 0 ? e.n - e.vis + 1 : 0);
            if (want != e.s) {
                e.s = want;
                redraw(e, 1);
            }
            break;
        }
        case key_del:
            if (e.d >= e.n) {
                refuse();
                break;
            }
            remove_at(e, e.d);
            redraw(e, 1);
            break;
        case key_backspace:
            if (e.d == 0) {
                refuse();
                break;
            }
            remove_at(e, (int16_t)(e.d - 1));
            e.d--;
            if (e.d < e.s) e.s = (int16_t)(e.d - e.vis + 1 > 0 ? e.d - e.vis + 1 : 0);
            redraw(e, 1);
            break;
        default:
            if (!editable(key)) break;
            if (e.d >= size - 1) {
                refuse();
                break;
            }
            put_char(e, (char)key);
            {
                int clear = 0;
                if (e.d == e.s + e.vis) {
                    e.s++;
                    clear = 1;
                }
                redraw(e, clear);
            }
            break;
        }
    }
}
