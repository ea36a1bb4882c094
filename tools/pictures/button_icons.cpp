// The visualizer's button icons, small drawings on the buttons' grey: a question mark, two axes
// with a turning arrow, the nested slices of a decision map with an arrow outwards or inwards,
// a target with a pin, and the marker's cross between four arrows. Called by the picture
// generator's main.
#include "tools/pictures/button_icons.h"

#include <math.h>

enum {
    black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, grey = 7,
    dark_grey = 8, light_blue = 9, light_green = 10, light_cyan = 11, light_red = 12,
    yellow = 14, white = 15,
};

#define N(a) (int)(sizeof(a) / sizeof(a[0]))

static canvas blank(void)
{
    return cv_make(icon_width, icon_height, icon_background);
}

// A filled arrowhead with its tip at (x, y), pointing along the angle a (radians, y downwards).
static void arrowhead(canvas& c, float x, float y, float a, float length, float half, int colour)
{
    float dx = cosf(a), dy = sinf(a);
    cv_point tri[] = {{x + dx, y + dy},
                      {x - dx * length - dy * half, y - dy * length + dx * half},
                      {x - dx * length + dy * half, y - dy * length - dx * half}};
    cv_polygon(c, tri, N(tri), colour);
}

canvas icon_help(void)
{
    canvas c = blank();
    cv_disc(c, 15, 13, 12.5f, dark_grey);
    cv_disc(c, 15, 13, 11.5f, blue);
    static const cv_point hook[] = {{10.5f, 9.5f}, {11.5f, 6.5f}, {14.5f, 5}, {17.5f, 5.5f},
                                    {19.5f, 7.5f}, {19.3f, 10.5f}, {17, 12.5f}, {15.5f, 14},
                                    {15.5f, 16.5f}};
    cv_stroke(c, hook, N(hook), 1.6f, 1.6f, white);
    cv_disc(c, 15.5f, 20.5f, 1.9f, white);
    return c;
}

canvas icon_axes(void)
{
    canvas c = blank();
    // The axes, y up and x to the right, meeting at the lower left.
    cv_box(c, 4, 3, 5, 23, black);
    cv_box(c, 4, 22, 27, 23, black);
    arrowhead(c, 4.5f, 0.5f, -1.5708f, 4, 3, black);
    arrowhead(c, 28.5f, 22.5f, 0, 4, 3, black);
    // The turn that brings the x axis up onto the y axis, anticlockwise round the origin.
    const float ox = 4.5f, oy = 22.5f, r = 15;
    std::vector<cv_point> arc;
    for (int i = 0; i <= 12; i++) {
        float a = 0.2f + i * (1.0f / 12);
        arc.push_back({ox + r * cosf(a), oy - r * sinf(a)});
    }
    cv_stroke(c, arc.data(), (int)arc.size(), 1.1f, 1.1f, red);
    float a = 1.2f + 0.35f, tx = ox + r * cosf(a), ty = oy - r * sinf(a);
    arrowhead(c, tx, ty, atan2f(-cosf(a), -sinf(a)), 6, 4, red);
    return c;
}

// The slices of a decision map: three nested frontiers round the lower left corner, the outer
// one (larger criterion values) behind. Used by the two slice icons.
static void nested_slices(canvas& c)
{
    static const int colours[] = {blue, light_blue, light_cyan};
    for (int k = 0; k < 3; k++) {
        float r = 22 - 6.5f * k;
        std::vector<cv_point> s = {{2, 25}};
        for (int i = 0; i <= 4; i++) {
            float a = i * (1.5708f / 4);
            s.push_back({2 + r * cosf(a), 25 - r * 0.95f * sinf(a)});
        }
        cv_polygon(c, s.data(), (int)s.size(), colours[k]);
    }
    cv_box(c, 1, 1, 1, 25, black);
    cv_box(c, 1, 25, 28, 25, black);
}

// A thick arrow from (x0, y0) to (x1, y1) with its head at the second point.
static void arrow(canvas& c, float x0, float y0, float x1, float y1, int colour)
{
    float a = atan2f(y1 - y0, x1 - x0);
    float bx = x1 - cosf(a) * 5, by = y1 - sinf(a) * 5;
    cv_point shaft[] = {{x0, y0}, {bx, by}};
    cv_stroke(c, shaft, N(shaft), 1.3f, 1.3f, colour);
    arrowhead(c, x1, y1, a, 6, 4, colour);
}

canvas icon_next_slice(void)
{
    canvas c = blank();
    nested_slices(c);
    arrow(c, 9, 18, 25, 3, red);
    return c;
}

canvas icon_previous_slice(void)
{
    canvas c = blank();
    nested_slices(c);
    arrow(c, 26, 3, 10, 18, red);
    return c;
}

canvas icon_goal(void)
{
    canvas c = blank();
    static const int rings[] = {red, white, red, white, red};
    for (int k = 0; k < N(rings); k++) cv_disc(c, 13, 14, 11.5f - 2.3f * k, rings[k]);
    // The pin stuck into the centre, its head up to the right.
    static const cv_point pin[] = {{13.5f, 14.5f}, {25, 3}};
    cv_stroke(c, pin, N(pin), 0.7f, 0.9f, black);
    cv_disc(c, 25.5f, 3, 2.5f, yellow);
    cv_disc(c, 25, 2.5f, 0.9f, white);
    return c;
}

canvas icon_marker(void)
{
    canvas c = blank();
    const float cx = 15, cy = 13;
    // The marker as it stands on the map: a white cross in a black band, its centre open.
    cv_box(c, 14, 5, 16, 21, black);
    cv_box(c, 7, 12, 23, 14, black);
    cv_box(c, 15, 6, 15, 11, white);
    cv_box(c, 15, 15, 15, 20, white);
    cv_box(c, 8, 13, 13, 13, white);
    cv_box(c, 17, 13, 22, 13, white);
    arrowhead(c, cx, 0.2f, -1.5708f, 4, 3, blue);
    arrowhead(c, cx, 25.8f, 1.5708f, 4, 3, blue);
    arrowhead(c, 1.2f, cy, 3.1416f, 4, 3, blue);
    arrowhead(c, 28.8f, cy, 0, 4, 3, blue);
    return c;
}
