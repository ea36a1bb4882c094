// The results screen: the decision on the region's map with its land pies, criterion bars and
// the political assessment, then the report on the screen. Run by main_dispatch for main menu
// items 1, 2 and 3.
#include "lab/results_screen.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/cp866.h"
#include "lab/assessment.h"
#include "lab/lab.h"
#include "lab/lang.h"
#include "lab/picture.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"

const int16_t tech_colour[9] = {1, 9, 3, 11, 2, 14, 10, 4, 12};

enum {
    message_y0 = 314,        // the first assessment message; later ones stack upwards
    message_step = 15,
    bar_full = 40,           // pixels of a full bar
    report_lines_shown = 23,
    report_line_max = 81     // characters of a report line read for the screen
};

#define land_min 0.00001f    // land below this gets no pie sector

int16_t pie_degrees(float v, float area)
{
    if (!(v >= land_min) || !(area > 0.0f)) return 0;
    float s = v / area * 360.0f;
    if (!(s < 360.0f)) return 360;
    return (int16_t)s;
}

int16_t bar_height(float v, float full, int16_t* over)
{
    *over = 0;
    if (!(full > 0.0f)) return 0;
    float h = (float)bar_full * v / full;
    if (!(h > 0.0f)) return 0;
    // Judged on whole pixels, so a value a rounding error above its scale's top is no overflow.
    if (h >= (float)(bar_full + 1)) {
        *over = 1;
        return bar_full;
    }
    return (int16_t)h;
}

// A value beyond its bar's scale: an upward arrow left of the top of the bar's box at x.
static void over_range_mark(int16_t x, int16_t top, int16_t colour)
{
    gr_setcolor(colour);
    gr_setbkcolor(1);
    char_at((int16_t)(x - 9), top, 0x18);
}

// One zone's land pie with its legend. land points at the nine technologies' land.
static void land_pie(int16_t cx, int16_t cy, const float* land, float area, int16_t lx1,
                     int16_t ly1, int16_t lx2, int16_t ly2, int16_t square_x, int16_t square_y)
{
    int16_t start = 0;
    for (int i = 0; i < 9; i++) {
        int16_t s = pie_degrees(land[i], area);
        if (s == 0) continue;
        // Sectors are truncated to whole degrees, so a full zone stays within the circle; a
        // decision that claims more land than the zone has is cut at 360 degrees.
        if (start + s > 360) s = (int16_t)(360 - start);
        if (s <= 0) break;
        gr_setcolor(tech_colour[i]);
        gr_pie(cx, cy, 25, 25, start, (int16_t)(start + s), 1);
        start = (int16_t)(start + s);
    }
    gr_setcolor(15);
    gr_pie(cx, cy, 25, 25, 0, 360, 0);
    gr_pixel(cx, cy);

    fill_box(lx1, ly1, lx2, ly2, 7);
    gr_setcolor(0);
    gr_setbkcolor(7);
    text_at(lx1, (int16_t)(ly1 + 2), cp866(lang_text("Технологии:")));
    for (int i = 0; i < 9; i++) {
        int16_t x = (int16_t)(square_x + 10 * i);
        fill_box(x, square_y, (int16_t)(x + 6), (int16_t)(square_y + 6), tech_colour[i]);
        gr_setcolor(0);
        gr_setbkcolor(7);
        char_at(x, (int16_t)(square_y + 8), (char)('1' + i));
    }
}

// The two scale labels of a bar, drawn with the AND rule.
static void scale_labels(int16_t x, int16_t top_y, const char* top, int16_t low_y, const char* low)
{
    gr_setrop(rop_and);
    gr_setcolor(0);
    gr_setbkcolor(15);
    text_at(x, top_y, top);
    text_at(x, low_y, low);
    gr_setrop(rop_replace);
}

static void outline(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    gr_box(x1, y1, x2, y2, 0);
}

// One assessment line at (x, *y); the next one goes 15 pixels higher.
static void message(int16_t x, int16_t* y, const char* text)
{
    text_at(x, *y, text);
    *y = (int16_t)(*y - message_step);
}

void results_draw(void)
{
    picture_mode();
    // The map covers the screen; without it the results stand on an empty background.
    gr_clear();
    show_picture("zq1011", 0, 0);
    int16_t y = message_y0;
    gr_set39(14, 10);

    land_pie(480, 65, &lab.decision[15], lab.set_area_upper, 510, 45, 620, 89, 520, 63);
    land_pie(180, 240, &lab.decision[24], lab.set_area_lower, 40, 220, 145, 264, 50, 238);

    char line[96];
    int16_t over;
    // Income.
    float income = lab.decision[0] * lab.income_scale;
    gr_setcolor(14);
    gr_setbkcolor(1);
    snprintf(line, sizeof line, cp866(lang_text(" Доход фермеров = %.1f (%%) ")), (double)income);
    text_at(120, 25, line);
    fill_box(120, 40, 140, 80, 7);
    int16_t h = bar_height(lab.decision[0], lab.criterion_max[0], &over);
    if (h > 0) fill_box(120, (int16_t)(80 - h), 140, 80, 14);
    gr_setcolor(15);
    gr_setbkcolor(1);
    outline(120, 40, 140, 80);
    if (over) over_range_mark(120, 40, 14);
    scale_labels(142, 40, "100%", 70, "0%");

    gr_setcolor(15);
    gr_setbkcolor(4);
    if (lab.farmer_unrest == 1)
        message(174, &y, cp866(lang_text(" Возникновение социальной напряженности среди фермеров   ")));
    if (lab.farmer_unrest == 2) {
        message(262, &y, cp866(lang_text(" призывы фермеров переизбрать Думу. ")));
        message(262, &y, cp866(lang_text(" Возникновение конфликта фермеров с властями, ")));
    }

    // Profit.
    fill_box(245, 125, 265, 165, 1);
    gr_setcolor(15);
    gr_setbkcolor(1);
    outline(245, 125, 265, 165);
    gr_setcolor(12);
    gr_setbkcolor(1);
    snprintf(line, sizeof line, cp866(lang_text(" Прибыль бизнесменов = %.1f (%%) ")),
             (double)(lab.decision[1] * profit_percent));
    text_at(185, 110, line);
    scale_labels(267, 125, "100%", 155, "0%");
    h = bar_height(lab.decision[1], profit_percent, &over);
    gr_setcolor(12);
    for (int16_t r = 0; r < h; r++) {
        gr_moveto(246, (int16_t)(165 - r));
        gr_lineto(264, (int16_t)(165 - r));
    }
    if (over) over_range_mark(245, 125, 12);

    gr_setcolor(15);
    gr_setbkcolor(4);
    if (lab.business_unrest == 1)
        message(150, &y, cp866(lang_text(" Возникновение социальной напряженности среди бизнесменов   ")));
    if (lab.business_unrest == 2) {
        message(230, &y, cp866(lang_text(" требования бизнесменов переизбрать Думу. ")));
        message(230, &y, cp866(lang_text(" Возникновение конфликта бизнесменов с властями,  ")));
    }

    // Morbidity.
    fill_box(330, 200, 350, 240, 7);
    h = bar_height(lab.decision[2], morbidity_scale, &over);
    gr_setcolor(15);
    outline(330, 200, 350, 240);
    gr_setcolor(13);
    gr_setbkcolor(1);
    snprintf(line, sizeof line, cp866(lang_text("Заболеваемость = %.1f")), (double)lab.decision[2]);
    text_at(330, 240, line);
    scale_labels(352, 200, "15", 230, "0");
    gr_setcolor(13);
    for (int16_t r = 0; r < h; r++) {
        gr_moveto(331, (int16_t)(239 - r));
        gr_lineto(349, (int16_t)(239 - r));
    }
    if (over) over_range_mark(330, 200, 13);

    gr_setcolor(15);
    gr_setbkcolor(4);
    if (lab.city_unrest == 1) message(230, &y, cp866(lang_text(" Возникновение социальной напряженности в городе  ")));
    if (lab.city_unrest == 2) {
        message(230, &y, cp866(lang_text(" Сильное недовольство горожан условиями жизни.    ")));
        beep(1000, 100);
    }
    if (lab.city_unrest == 3) {
        message(230, &y, cp866(lang_text(" призывы горожан переизбрать Думу. ")));
        message(230, &y, cp866(lang_text(" Социальные волнения в городе из-за условий жизни,")));
        beep(1000, 100);
    }

    if (lab.unrest_total == 0) {
        gr_setcolor(0);
        gr_setbkcolor(2);
        message(310, &y, cp866(lang_text(" Вы - хороший политик.                  ")));
        message(310, &y, cp866(lang_text(" Найдено хорошее компромиссное решение. ")));
    }
}

// The report page's paper.
static void report_page(void)
{
    gr_clear();
    fill_box(20, 5, 600, 320, 7);
}

// The report page when lab.prn could not be written for this decision: the report from memory
// (an older lab.prn would belong to another decision) and, below it, that it was not written.
static void unwritten_report(void)
{
    report_page();
    gr_setcolor(1);
    gr_setbkcolor(7);
    std::string text = report_text();
    size_t start = 0;
    for (int k = 0; k < report_line_count && start < text.size(); k++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        std::vector<char> shown(row.size() + 1);
        cp866_from_utf8(row.c_str(), shown.data(), shown.size());
        // As many characters as a line read from lab.prn would show.
        if (strlen(shown.data()) > (size_t)report_line_max) shown[report_line_max] = 0;
        text_at(25, (int16_t)(8 + 14 * k), shown.data());
        start = end + 1;
    }
    gr_setcolor(15);
    gr_setbkcolor(4);
    text_at(25, (int16_t)(8 + 14 * report_line_count),
            cp866(" Отчет не удалось записать в файл lab.prn "));
}

static void wait_key(void)
{
    hint_bar(cp866(lang_text("Нажмите любую клавишу")));
    key_read();
    key_flush();
}

void results_screen(void)
{
    if (!lab_decision_current(lab_set_file)) return;
    results_draw();
    hint_bar(cp866(lang_text("Нажмите любую клавишу")));
    key_flush();
    key_read();
    key_flush();

    if (!lab.report_written) {
        unwritten_report();
        wait_key();
        return;
    }
    FILE* f = fopen("lab.prn", "rb");
    if (!f) return;
    report_page();
    gr_setcolor(1);
    gr_setbkcolor(7);
    char line[report_line_max + 1];   // fgets keeps at most report_line_max characters
    for (int k = 0; k < report_lines_shown; k++) {
        if (!fgets(line, sizeof line, f)) break;
        // The report's lines end with CR LF.
        line[strcspn(line, "\r\n")] = 0;
        text_at(25, (int16_t)(8 + 14 * k), line);
    }
    fclose(f);
    wait_key();
}
