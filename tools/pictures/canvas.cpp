// The canvas of the picture generator and its shapes. Called by the picture drawings.
#include "tools/pictures/canvas.h"

#include <math.h>

#include <algorithm>

// Rasterises shapes onto a grid of colour indexes held row by row. Each shape ends in cv_set,
// which drops pixels outside the grid, so shapes may run over the edges. Polygons and discs get
// there through paint, which adds the only_on filter, while a stroke is a chain of overlapping
// discs. Nothing is blended: a later shape overwrites an earlier one.
canvas cv_make(int width, int height, int colour)
{
    canvas c;
    c.width = width;
    c.height = height;
    c.px.assign((size_t)width * height, (uint8_t)colour);
    return c;
}

int cv_get(const canvas& c, int x, int y)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return -1;
    return c.px[(size_t)y * c.width + x];
}

void cv_set(canvas& c, int x, int y, int colour)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    c.px[(size_t)y * c.width + x] = (uint8_t)colour;
}

static void paint(canvas& c, int x, int y, int colour, int only_on)
{
    // Off the canvas cv_get gives -1, which equals no stored index, so a filtered paint stops
    // here.
    if (only_on != cv_any && cv_get(c, x, y) != only_on) return;
    cv_set(c, x, y, colour);
}

void cv_box(canvas& c, int x0, int y0, int x1, int y1, int colour)
{
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) cv_set(c, x, y, colour);
}

void cv_frame(canvas& c, int x0, int y0, int x1, int y1, int colour)
{
    cv_box(c, x0, y0, x1, y0, colour);
    cv_box(c, x0, y1, x1, y1, colour);
    cv_box(c, x0, y0, x0, y1, colour);
    cv_box(c, x1, y0, x1, y1, colour);
}

void cv_polygon(canvas& c, const cv_point* pts, int n, int colour, int only_on)
{
    std::vector<float> xs;
    for (int y = 0; y < c.height; y++) {
        float yc = y + 0.5f;
        xs.clear();
        for (int i = 0; i < n; i++) {
            // The modulo closes the outline from the last point to the first. Horizontal edges
            // fail the test below, so its division never meets a zero height.
            cv_point a = pts[i], b = pts[(i + 1) % n];
            // Half-open in y so that a vertex shared by two edges counts once.
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
                xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Keeps pixels whose centres lie between the crossings: 2.0 and 5.0 give from 2 and to
            // 4.
            int from = (int)ceilf(xs[i] - 0.5f), to = (int)floorf(xs[i + 1] - 0.5f);
            for (int x = from; x <= to; x++) paint(c, x, y, colour, only_on);
        }
    }
}

void cv_disc(canvas& c, float x, float y, float r, int colour, int only_on)
{
    for (int py = (int)floorf(y - r); py <= (int)ceilf(y + r); py++)
        for (int px = (int)floorf(x - r); px <= (int)ceilf(x + r); px++) {
            float dx = px + 0.5f - x, dy = py + 0.5f - y;
            if (dx * dx + dy * dy <= r * r) paint(c, px, py, colour, only_on);
        }
}

void cv_stroke(canvas& c, const cv_point* pts, int n, float r0, float r1, int colour)
{
    float total = 0;
    for (int i = 0; i + 1 < n; i++) total += hypotf(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    float done = 0;
    for (int i = 0; i + 1 < n; i++) {
        cv_point a = pts[i], b = pts[i + 1];
        float len = hypotf(b.x - a.x, b.y - a.y);
        // Four steps per pixel of length, and at least one, so that t never divides by zero.
        int steps = std::max(1, (int)(len * 4));
        for (int s = 0; s <= steps; s++) {
            // The taper follows the whole polyline's length: halfway along the second of segments
            // 3 and 1 long, along is 3.5 / 4 = 0.875.
            float t = (float)s / steps, along = total > 0 ? (done + t * len) / total : 0;
            cv_disc(c, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), r0 + along * (r1 - r0), colour);
        }
        done += len;
    }
}

void cv_replace(canvas& c, int from, int to)
{
    for (uint8_t& p : c.px)
        if (p == from) p = (uint8_t)to;
}
