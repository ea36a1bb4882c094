// A picture being drawn: a grid of EGA colour indexes and the few shapes the pictures are made
// of. Used by the picture drawings and the PCX writer of the picture generator.
#ifndef KELVO_TOOLS_PICTURES_CANVAS_H
#define KELVO_TOOLS_PICTURES_CANVAS_H

#include <stdint.h>

#include <vector>

enum {
    cv_any = -1,  // cv_polygon's only_on: paint over every colour
};

// One picture.
struct canvas {
    int width, height;          // size in pixels
    std::vector<uint8_t> px;    // width * height colour indexes, row by row from the top-left
};

// A point of a shape, in pixels (pixel (x, y) covers x .. x+1, y .. y+1).
struct cv_point {
    float x, y;
};

// Makes a width x height canvas filled with colour.
canvas cv_make(int width, int height, int colour);

// The colour at (x, y); -1 outside the canvas.
int cv_get(const canvas& c, int x, int y);

// Sets one pixel; outside the canvas nothing happens.
void cv_set(canvas& c, int x, int y, int colour);

// Fills the box x0..x1, y0..y1 (inclusive, any order), clipped to the canvas.
void cv_box(canvas& c, int x0, int y0, int x1, int y1, int colour);

// Draws the 1-pixel outline of the box x0..x1, y0..y1 (inclusive).
void cv_frame(canvas& c, int x0, int y0, int x1, int y1, int colour);

// Fills the polygon of n points (even-odd rule, pixels whose centres lie inside); with only_on
// a colour index, only pixels of that colour change.
void cv_polygon(canvas& c, const cv_point* pts, int n, int colour, int only_on = cv_any);

// Fills the disc of radius r around (x, y); with only_on as cv_polygon.
void cv_disc(canvas& c, float x, float y, float r, int colour, int only_on = cv_any);

// Draws a round-ended stroke along the polyline of n points whose half-width goes from r0 at the
// first point to r1 at the last.
void cv_stroke(canvas& c, const cv_point* pts, int n, float r0, float r1, int colour);

// Replaces every pixel of colour from by colour to.
void cv_replace(canvas& c, int from, int to);

#endif
