// The lab's title picture: snowy mountains, the river through the foothill fields of the upper
// zone into the reservoir, the dam, the patchwork of the lower zone's fields and the city.
// Called by the picture generator's main.
#include "tools/pictures/title_picture.h"

enum {
    black = 0, blue = 1, green = 2, cyan = 3, red = 4, brown = 6, grey = 7, dark_grey = 8,
    light_blue = 9, light_green = 10, light_cyan = 11, light_red = 12, yellow = 14, white = 15,
    hills_mark = 16,  // foothills while their fields are laid: fields paint only over it
};

enum { plain_top = 96, ground_bottom = 167 };

#define N(a) (int)(sizeof(a) / sizeof(a[0]))

static void mountains(canvas& c)
{
    // Ridge line of the far range, peak after valley.
    static const cv_point ridge[] = {
        {2, 40}, {22, 26}, {44, 12}, {64, 30}, {78, 24}, {100, 7}, {126, 28}, {140, 22},
        {158, 34}, {176, 20}, {208, 5}, {236, 27}, {252, 20}, {270, 13}, {290, 26}, {306, 16},
        {318, 24},
    };
    std::vector<cv_point> range(ridge, ridge + N(ridge));
    range.push_back({318, 60});
    range.push_back({2, 60});
    cv_polygon(c, range.data(), (int)range.size(), dark_grey);
    // Snow on the high peaks: down each flank to a ragged line.
    for (int i = 1; i + 1 < N(ridge); i++) {
        cv_point p = ridge[i], l = ridge[i - 1], r = ridge[i + 1];
        if (p.y > l.y || p.y > r.y || p.y > 16) continue;
        float depth = 9;
        float tl = depth / (l.y - p.y), tr = depth / (r.y - p.y);
        if (tl > 1) tl = 1;
        if (tr > 1) tr = 1;
        cv_point a = {p.x + tl * (l.x - p.x), p.y + tl * (l.y - p.y)};
        cv_point b = {p.x + tr * (r.x - p.x), p.y + tr * (r.y - p.y)};
        cv_point cap[] = {p, b, {p.x + (b.x - p.x) * 0.45f, p.y + depth * 0.6f},
                          {p.x, p.y + depth * 0.9f}, {p.x + (a.x - p.x) * 0.5f, p.y + depth * 0.55f}, a};
        cv_polygon(c, cap, N(cap), white);
    }
}

// Fields in perspective between the rows' y values: boundaries run towards a point far beyond
// the mountains, so fields grow towards the viewer; a gap of the ground's colour is left round
// each. Neighbouring fields differ in crop; a crop of -1 leaves the ground (pasture), which
// may join pasture next to it.
static void fields(canvas& c, const float* rows, int nrows, float width, const int* crops,
                   int ncrops, int seed, int only_on)
{
    const float vx = 160, vy = -110;
    auto at = [&](float xb, float y) { return vx + (xb - vx) * (y - vy) / (ground_bottom + 1 - vy); };
    int above[32], left = -2;
    for (int& a : above) a = -2;
    for (int r = 0; r + 1 < nrows; r++) {
        left = -2;
        for (int k = 0; k < 32; k++) {
            float xa = -2 * width + k * width + (r % 2) * width * 0.4f, xb = xa + width;
            float y0 = rows[r] + 1, y1 = rows[r + 1] - 0.2f;
            int pick = (int)((unsigned)(r * 7919 + k * 104729 + seed) * 2654435761u >> 24) % ncrops;
            while (crops[pick] >= 0 && (crops[pick] == left || crops[pick] == above[k]))
                pick = (pick + 1) % ncrops;
            left = above[k] = crops[pick];
            if (crops[pick] < 0) continue;
            cv_point cell[] = {{at(xa, y0) + 0.7f, y0}, {at(xb, y0) - 0.7f, y0},
                               {at(xb, y1) - 0.7f, y1}, {at(xa, y1) + 0.7f, y1}};
            cv_polygon(c, cell, N(cell), crops[pick], only_on);
        }
    }
}

static void foothills(canvas& c)
{
    static const cv_point hills[] = {
        {2, 46}, {30, 38}, {62, 44}, {96, 36}, {130, 42}, {160, 40}, {196, 44}, {232, 37},
        {270, 43}, {300, 38}, {318, 41}, {318, plain_top}, {2, plain_top},
    };
    cv_polygon(c, hills, N(hills), hills_mark);
    // The upper zone: small fields on the slopes, pasture between them.
    static const float rows[] = {48, 56, 66, 78, plain_top - 2};
    static const int crops[] = {light_green, -1, yellow, -1, -1, light_green, brown, -1};
    fields(c, rows, N(rows), 26, crops, N(crops), 3, hills_mark);
    cv_replace(c, hills_mark, green);
}

static void plain(canvas& c)
{
    cv_box(c, 2, plain_top, 317, ground_bottom, green);
    // The lower zone: a patchwork of the technologies' crops.
    static const float rows[] = {plain_top, 104, 114, 126, 140, 156, ground_bottom + 1};
    static const int crops[] = {light_green, yellow, brown, light_green, yellow, light_cyan,
                                light_red, light_green, yellow};
    fields(c, rows, N(rows), 54, crops, N(crops), 11, cv_any);
}

static void water(canvas& c)
{
    // The river from a gorge in the range down to the reservoir.
    static const cv_point upper[] = {{180, 22}, {176, 32}, {182, 42}, {174, 50}, {176, 58}};
    cv_stroke(c, upper, N(upper), 1.0f, 2.4f, blue);
    cv_stroke(c, upper, N(upper), 0.4f, 1.4f, light_blue);
    // The reservoir filling the valley above the dam.
    static const cv_point lake[] = {{128, 72}, {138, 66}, {152, 64}, {164, 58}, {174, 55},
                                    {182, 57}, {188, 63}, {204, 65}, {214, 71}, {206, 77},
                                    {198, 83}, {140, 83}, {132, 78}};
    cv_polygon(c, lake, N(lake), blue);
    std::vector<cv_point> inner;
    for (cv_point p : lake) inner.push_back({170 + (p.x - 170) * 0.94f, 74 + (p.y - 74) * 0.85f});
    cv_polygon(c, inner.data(), (int)inner.size(), light_blue);
    cv_box(c, 150, 70, 162, 70, light_cyan);  // glints
    cv_box(c, 176, 66, 184, 66, light_cyan);
    cv_box(c, 184, 75, 198, 75, light_cyan);
    cv_box(c, 158, 78, 168, 78, light_cyan);
    // The river through the plain to the city and on out of the picture.
    static const cv_point lower[] = {{168, 92}, {162, 102}, {172, 114}, {162, 127}, {150, 143},
                                     {148, 156}, {152, ground_bottom + 4}};
    cv_stroke(c, lower, N(lower), 2.4f, 5.0f, blue);
    cv_stroke(c, lower, N(lower), 1.4f, 3.6f, light_blue);
}

static void dam(canvas& c)
{
    static const cv_point wall[] = {{134, 82}, {204, 82}, {198, 92}, {140, 92}};
    cv_polygon(c, wall, N(wall), dark_grey);
    cv_box(c, 134, 82, 204, 83, white);        // the crest
    cv_box(c, 140, 92, 198, 92, black);        // the foot
    cv_box(c, 164, 85, 173, 92, light_cyan);   // the water released through the sluice
    cv_box(c, 166, 86, 171, 92, white);
    cv_frame(c, 163, 84, 174, 92, black);
}

static void building(canvas& c, int x0, int x1, int top, int colour, int window)
{
    cv_box(c, x0, top, x1, ground_bottom, colour);
    cv_frame(c, x0, top, x1, ground_bottom, black);
    for (int y = top + 3; y + 2 < ground_bottom - 2; y += 4)
        for (int x = x0 + 2; x + 1 < x1; x += 4) cv_box(c, x, y, x + 1, y + 1, window);
}

static void city(canvas& c)
{
    cv_box(c, 170, ground_bottom - 1, 317, ground_bottom, dark_grey);  // embankment street
    building(c, 176, 190, 146, grey, dark_grey);
    building(c, 192, 206, 130, light_cyan, blue);
    building(c, 208, 216, 140, brown, yellow);
    building(c, 218, 236, 120, white, blue);
    building(c, 238, 250, 136, red, yellow);
    building(c, 252, 266, 126, grey, dark_grey);
    building(c, 268, 284, 142, light_cyan, blue);
    building(c, 286, 296, 132, white, dark_grey);
    building(c, 298, 314, 148, brown, yellow);
    // A factory chimney with its smoke.
    cv_box(c, 226, 108, 228, 119, red);
    cv_frame(c, 225, 108, 229, 119, black);
    cv_disc(c, 230, 104, 2.5f, grey);
    cv_disc(c, 235, 101, 3, grey);
    cv_disc(c, 241, 99, 2.5f, grey);
}

static void sun(canvas& c)
{
    cv_disc(c, 34, 24, 9, yellow);
}

canvas title_draw(void)
{
    canvas c = cv_make(title_width, title_height, title_background);
    sun(c);
    mountains(c);
    foothills(c);
    plain(c);
    water(c);
    dam(c);
    city(c);
    cv_frame(c, 0, 0, title_width - 1, title_height - 1, black);
    cv_frame(c, 1, 1, title_width - 2, title_height - 2, dark_grey);
    return c;
}
