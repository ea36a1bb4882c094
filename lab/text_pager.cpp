// The text pager: the header line gives the window, its colours and the paging mode; body
// lines are text rows, "#" page breaks and "@" pictures. Called by the start-up and closing of
// the lab, the information section and the data entry's help.
#include "lab/text_pager.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "lab/lang.h"
#include "lab/picture.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "base/cp866.h"

// The window and paging a text file's header describes.
struct pager_header {
    int x1, y1, x2, y2;   // the window box
    int text, background, frame;   // colours
    int paged;            // 0 single page, 1 paged
};

int16_t pager_picture_line(const char* line, char* name, int16_t* x, int16_t* y)
{
    // One byte more than a name may have, so that a longer one is seen and refused.
    char got[pager_picture_name_max + 2];
    int px, py;
    if (sscanf(line, "%13s%d%d", got, &px, &py) != 3) return 0;
    if (strlen(got) > pager_picture_name_max) return 0;
    if (strchr(got, '/') || strchr(got, '\\') || strchr(got, ':')) return 0;
    if (!strcmp(got, ".") || !strcmp(got, "..")) return 0;
    strcpy(name, got);
    *x = (int16_t)px;
    *y = (int16_t)py;
    return 1;
}

// Whether a header describes a window on the screen in its colours: anything else is a damaged
// text (and its numbers could not even be computed with safely).
static int header_sound(const pager_header& h)
{
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    return within(h.x1, 0, pager_screen_right) && within(h.x2, h.x1 + 1, pager_screen_right) &&
           within(h.y1, 0, pager_screen_bottom) && within(h.y2, h.y1 + 1, pager_screen_bottom) &&
           within(h.text, 0, 15) && within(h.background, 0, 15) && within(h.frame, 0, 15) &&
           within(h.paged, 0, 1);
}

// Reads the header line whole, however long it is. Result 1 when it gives eight numbers that
// describe a window on the screen.
static int read_header(FILE* f, pager_header* h)
{
    char line[256];
    if (!fgets(line, sizeof line, f)) return 0;
    if (!strchr(line, '\n')) {
        int ch;
        while ((ch = fgetc(f)) != EOF && ch != '\n') {
        }
    }
    return sscanf(line, "%d%d%d%d%d%d%d%d", &h->x1, &h->y1, &h->x2, &h->y2, &h->text,
                  &h->background, &h->frame, &h->paged) == 8 &&
           header_sound(*h);
}

// Draws the page that starts at the file's current position. Result 1 when the reading reached
// the end of the file.
static int draw_page(FILE* f, const pager_header& h, int page)
{
    fill_box((int16_t)h.x1, (int16_t)h.y1, (int16_t)h.x2, (int16_t)h.y2, (int16_t)h.background);
    frame_box((int16_t)h.x1, (int16_t)h.y1, (int16_t)h.x2, (int16_t)h.y2, 0, (int16_t)h.frame);
    if (h.paged) {
        char number[16];
        snprintf(number, sizeof number, " %d ", page);
        gr_setcolor((int16_t)h.frame);
        gr_setbkcolor((int16_t)h.background);
        text_at((int16_t)(h.x2 - 15), (int16_t)(h.y1 - 10), number);
    }
    int y = h.y1 + 5, at_end = 0;
    char line[pager_line_size + 10];
    for (;;) {
        if (!fgets(line, pager_line_size, f)) {
            at_end = 1;
            break;
        }
        if (line[0] == '#') break;
        size_t len = strcspn(line, "\r\n");
        line[len] = 0;
        if (line[0] == '@') {
            char name[pager_picture_name_max + 1];
            int16_t px, py;
            if (pager_picture_line(line + 1, name, &px, &py)) show_picture(name, px, py);
            continue;
        }
        if (len >= 2) {
            gr_setcolor((int16_t)h.text);
            gr_setbkcolor((int16_t)h.background);
            text_at((int16_t)(h.x1 + 5), (int16_t)y, line);
        }
        y += pager_row_step;
        if (y > h.y2 - 15) break;
    }
    // The last page offers no paging forward (PgDn there only beeps).
    if (!h.paged)
        hint_bar(cp866(lang_text("Нажмите любую клавишу")));
    else if (at_end && page == 1)
        hint_bar(cp866("Esc = Выход"));
    else if (at_end)
        hint_bar(cp866(lang_text("PgUp = Листание назад; Esc = Выход")));
    else if (page == 1)
        hint_bar(cp866(lang_text("PgDn,Enter = Листание вперед; Esc = Выход")));
    else
        hint_bar(cp866(lang_text("PgDn,Enter = Листание вперед; PgUp = Листание назад; Esc = Выход")));
    return at_end;
}

int16_t text_pager(const char* name)
{
    FILE* f = fopen(name, "rb");
    if (!f) return pager_missing;
    pager_header h;
    if (!read_header(f, &h)) {
        // Every text file has a full header; one without it, or with a window off the screen or
        // colours that are none, is a damaged text: shown as nothing, like a missing file,
        // rather than in a window of undefined place and colours.
        fclose(f);
        return pager_missing;
    }
    std::vector<long> pages;   // pages[p-1]: file position of page p's first body line
    pages.push_back(ftell(f));
    int page = 1;
    int at_end = draw_page(f, h, page);
    for (;;) {
        int16_t key = key_read();
        if (!h.paged) key = key_esc;
        if (key == key_pgdn || key == key_enter) {
            if (at_end) {
                beep(1000, 50);
                if (page > 1) hint_bar(cp866(lang_text("PgUp = Листание назад; Esc = Выход")));
                continue;
            }
            page++;
            pages.push_back(ftell(f));
            at_end = draw_page(f, h, page);
        } else if (key == key_pgup) {
            if (page == 1) {
                beep(1000, 50);
                hint_bar(cp866(lang_text("PgDn,Enter = Листание вперед; Esc = Выход")));
                continue;
            }
            page--;
            pages.pop_back();
            fseek(f, pages.back(), SEEK_SET);
            at_end = draw_page(f, h, page);
        } else if (key == key_esc) {
            fclose(f);
            return pager_left;
        }
    }
}
