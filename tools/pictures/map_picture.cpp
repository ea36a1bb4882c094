// The region's map seen from above: the range along the top with the upper zone's fields below
// it on the right, the river down to the reservoir, the dam, the river on through the lower
// zone's fields to the bottom left, the city on the right, forest and meadows in the north west.
// The screens drawn over the map (the data entry, the results) put their fields, pies, legends
// and bars on the plates, so that each stays readable. Called by the picture generator's main.
#include "tools/pictures/map_picture.h"

#include <math.h>

enum {
    black = 0, blue = 1, green = 2, cyan = 3, red = 4, brown = 6, grey = 7, dark_grey = 8,
    light_blue = 9, light_green = 10, light_cyan = 11, light_red = 12, yellow = 14, white = 15,
    zone_mark = 16,   // a zone's land while its fields are laid: fields paint only over it
};

// Room for each screen's drawings with a few pixels to spare: upper pie (455..505, 40..90),
// legend (510..620, 45..89), field (500..555, 70..83) and label (430..493); lower pie
// (155..205, 215..265), legend (40..145, 220..264), field (170..225, 240..253) and label
// (100..163); income bar (120..140, 40..80) and scale (142..174, 40..84); profit bar
// (245..265, 125..165) and scale (267..299, 125..169); morbidity bar (330..350, 200..240) and
// scale (352..367, 200..244).
const map_box map_plates[map_plate_count] = {
    {424, 35, 627, 95},
    {34, 210, 231, 270},
    {114, 34, 180, 90},
    {240, 119, 305, 173},
    {325, 194, 373, 246},
};

#define N(a) (int)(sizeof(a) / sizeof(a[0]))

// A small deterministic noise for scattering trees and stones.
static unsigned hash(int a, int b)
{
    return ((unsigned)a * 73856093u ^ (unsigned)b * 19349663u) * 2654435761u >> 8;
}

static void forest(canvas& c)
{
    // Meadow with woods in the north west, between the range and the lower zone: trees in
    // clumps round a few centres, each a crown with its shadow.
    static const cv_point woods[] = {{40, 40}, {90, 120}, {200, 60}, {250, 150}, {30, 140},
                                     {300, 90}, {170, 150}, {60, 90}};
    for (int y = 4; y < 186; y += 4)
        for (int x = 4; x < 336; x += 5) {
            unsigned h = hash(x, y);
            float px = x + (float)(h % 5) - 2, py = y + (float)(h / 7 % 3) - 1;
            float near = 1e9f;
            for (cv_point w : woods) near = fminf(near, hypotf(px - w.x, (py - w.y) * 1.4f));
            if (near > 34 + (float)(h % 13) || h % 5 == 0) continue;
            cv_disc(c, px + 1, py + 1, 2.2f, black, green);
            cv_disc(c, px, py, 2.0f, h % 3 ? light_green : green, cv_any);
        }
}

static void mountains(canvas& c)
{
    // The range: brown foothills under grey peaks with snow caps, along the top from the middle
    // to the right edge.
    static const cv_point foot[] = {{216, 0}, {639, 0}, {639, 44}, {600, 40}, {560, 46},
                                    {520, 39}, {470, 45}, {430, 40}, {390, 48}, {350, 40},
                                    {300, 32}, {260, 22}, {228, 10}};
    cv_polygon(c, foot, N(foot), brown);
    for (int row = 0; row < 2; row++)
        for (int i = 0; i < 24; i++) {
            float x = 236 + i * 17.0f + row * 8 + (float)(hash(i, 1 + row) % 9);
            float base = (row ? 36 : 26) + (float)(hash(i, 2 + row) % 6) - (x < 300 ? 12 : 0);
            float h = (row ? 18 : 24) + (float)(hash(i, 3 + row) % 10);
            float half = h * 0.6f;
            if (x > 632) continue;
            cv_point peak[] = {{x, base - h}, {x + half, base}, {x - half, base}};
            cv_polygon(c, peak, 3, dark_grey);
            cv_point shade[] = {{x, base - h}, {x + half, base}, {x + 2, base}};
            cv_polygon(c, shade, 3, black);
            float s = 0.35f;
            cv_point cap[] = {{x, base - h}, {x + half * s, base - h * (1 - s)},
                              {x + 3, base - h * 0.72f}, {x - 2, base - h * 0.7f},
                              {x - half * s, base - h * (1 - s)}};
            cv_polygon(c, cap, N(cap), white);
        }
}

// Fields in rows of rectangles laid over the zone mark; neighbouring fields differ in crop,
// a gap of the mark's final colour is left round each.
static void fields(canvas& c, int x0, int y0, int x1, int y1, int cell_w, int cell_h,
                   const int* crops, int ncrops, int seed)
{
    int above[64], left;
    for (int& a : above) a = -1;
    for (int r = 0, y = y0; y < y1; r++, y += cell_h) {
        left = -1;
        int shift = (r % 2) * cell_w / 3;
        for (int k = 0, x = x0 - shift; x < x1 && k < 64; k++, x += cell_w) {
            int pick = (int)(hash(r * 31 + seed, k) % (unsigned)ncrops);
            while (crops[pick] == left || crops[pick] == above[k]) pick = (pick + 1) % ncrops;
            left = above[k] = crops[pick];
            cv_point cell[] = {{(float)x + 1, (float)y + 1}, {(float)(x + cell_w - 1), (float)y + 1},
                               {(float)(x + cell_w - 1), (float)(y + cell_h - 1)},
                               {(float)x + 1, (float)(y + cell_h - 1)}};
            cv_polygon(c, cell, N(cell), crops[pick], zone_mark);
        }
    }
}

static void upper_zone(canvas& c)
{
    static const cv_point zone[] = {{352, 50}, {420, 46}, {639, 50}, {639, 186}, {478, 186},
                                    {462, 150}, {446, 108}, {404, 98}, {360, 92}};
    cv_polygon(c, zone, N(zone), zone_mark);
    static const int crops[] = {yellow, light_green, brown, light_green, yellow, cyan};
    fields(c, 340, 45, 640, 187, 26, 15, crops, N(crops), 5);
    cv_replace(c, zone_mark, green);
}

static void lower_zone(canvas& c)
{
    static const cv_point zone[] = {{0, 182}, {120, 176}, {250, 184}, {316, 196}, {320, 250},
                                    {372, 262}, {380, 349}, {0, 349}};
    cv_polygon(c, zone, N(zone), zone_mark);
    static const int crops[] = {light_green, yellow, brown, light_green, yellow, cyan, brown};
    fields(c, 0, 178, 400, 350, 34, 19, crops, N(crops), 11);
    cv_replace(c, zone_mark, green);
}

static void water(canvas& c)
{
    // The river from a gorge in the range down through the upper zone into the reservoir.
    static const cv_point upper[] = {{410, 4}, {404, 24}, {412, 44}, {398, 66}, {404, 86}, {398, 104}};
    cv_stroke(c, upper, N(upper), 1.2f, 3.0f, blue);
    cv_stroke(c, upper, N(upper), 0.5f, 1.8f, light_blue);
    // The reservoir.
    static const cv_point lake[] = {{330, 112}, {352, 102}, {384, 100}, {410, 104}, {436, 112},
                                    {452, 126}, {448, 146}, {428, 158}, {398, 164}, {366, 166},
                                    {340, 170}, {322, 160}, {316, 140}, {320, 124}};
    cv_polygon(c, lake, N(lake), blue);
    cv_point inner[N(lake)];
    for (int i = 0; i < N(lake); i++)
        inner[i] = {384 + (lake[i].x - 384) * 0.9f, 134 + (lake[i].y - 134) * 0.86f};
    cv_polygon(c, inner, N(inner), light_blue);
    cv_box(c, 350, 122, 364, 122, light_cyan);  // glints
    cv_box(c, 392, 116, 404, 116, light_cyan);
    cv_box(c, 404, 144, 420, 144, light_cyan);
    cv_box(c, 346, 150, 356, 150, light_cyan);
    // Below the dam the river runs down through the lower zone and out at the bottom left.
    static const cv_point lower[] = {{334, 178}, {318, 196}, {306, 222}, {298, 250},
                                     {278, 280}, {246, 306}, {214, 330}, {196, 352}};
    cv_stroke(c, lower, N(lower), 2.6f, 4.6f, blue);
    cv_stroke(c, lower, N(lower), 1.4f, 3.2f, light_blue);
    // Irrigation canals from the dam: along the lower zone's top and up into the upper zone.
    static const cv_point canal_low[] = {{326, 184}, {250, 194}, {140, 190}, {20, 196}};
    cv_stroke(c, canal_low, N(canal_low), 1.0f, 0.8f, light_cyan);
    static const cv_point canal_up[] = {{450, 140}, {490, 120}, {560, 112}, {636, 110}};
    cv_stroke(c, canal_up, N(canal_up), 1.0f, 0.8f, light_cyan);
}

static void dam(canvas& c)
{
    static const cv_point wall[] = {{318, 166}, {346, 178}, {342, 186}, {312, 174}};
    cv_polygon(c, wall, N(wall), dark_grey);
    static const cv_point crest[] = {{318, 166}, {346, 178}};
    cv_stroke(c, crest, 2, 1.0f, 1.0f, white);
    cv_box(c, 329, 175, 333, 180, light_cyan);   // the sluice
}

static void block(canvas& c, int x0, int y0, int x1, int y1, int roof)
{
    cv_box(c, x0, y0, x1, y1, roof);
    cv_frame(c, x0, y0, x1, y1, black);
    cv_box(c, x0 + 1, y1 - 1, x1 - 1, y1 - 1, dark_grey);  // its shadow side
}

static void city(canvas& c)
{
    // Streets first, then the blocks between them.
    static const cv_point area[] = {{384, 196}, {470, 188}, {610, 194}, {632, 232}, {620, 300},
                                    {520, 312}, {420, 304}, {388, 270}, {378, 230}};
    cv_polygon(c, area, N(area), grey);
    for (int y = 200; y < 312; y += 22) cv_box(c, 376, y, 632, y + 2, dark_grey);
    for (int x = 392; x < 632; x += 30) cv_box(c, x, 188, x + 2, 312, dark_grey);
    static const int roofs[] = {red, light_red, brown, white, red, cyan, light_red, white};
    for (int y = 203, r = 0; y < 306; y += 22, r++)
        for (int x = 395, k = 0; x < 628; x += 30, k++) {
            int cx = x + 13, cy = y + 9;
            bool inside = true;
            for (int px : {x, x + 26})
                for (int py : {y, y + 18}) inside = inside && cv_get(c, px, py) == grey;
            if (!inside || cv_get(c, cx, cy) != grey) continue;
            int roof = roofs[hash(r, k) % N(roofs)];
            if (hash(k, r) % 3 == 0) {
                block(c, x + 2, y + 2, x + 12, y + 16, roof);
                block(c, x + 15, y + 2, x + 25, y + 16, roofs[(hash(r, k) + 3) % N(roofs)]);
            } else {
                block(c, x + 2, y + 2, x + 25, y + 16, roof);
            }
        }
    // A park, and the factory by the river with its smoke.
    cv_disc(c, 516, 253, 9, green);
    cv_disc(c, 512, 250, 3, light_green);
    cv_disc(c, 521, 256, 3, light_green);
    block(c, 384, 208, 410, 230, dark_grey);
    cv_disc(c, 402, 214, 3, black);
    cv_disc(c, 407, 209, 3.5f, grey);
    cv_disc(c, 413, 205, 3, grey);
    // The road from the city over the dam.
    static const cv_point road[] = {{384, 218}, {360, 200}, {346, 184}};
    cv_stroke(c, road, N(road), 1.0f, 1.0f, dark_grey);
}

static void plates(canvas& c)
{
    for (const map_box& b : map_plates) {
        cv_box(c, b.x0 - 3, b.y0 - 3, b.x1 + 3, b.y1 + 3, black);
        cv_frame(c, b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2, white);
        cv_box(c, b.x0, b.y0, b.x1, b.y1, map_plate);
    }
}

canvas map_draw(void)
{
    canvas c = cv_make(map_width, map_height, green);
    forest(c);
    mountains(c);
    upper_zone(c);
    lower_zone(c);
    water(c);
    dam(c);
    city(c);
    plates(c);
    cv_frame(c, 0, 0, map_width - 1, map_height - 1, black);
    cv_frame(c, 1, 1, map_width - 2, map_height - 2, dark_grey);
    return c;
}
