// Drawing of the decision maps, their colour legend and the point panel, through the graphics
// kernel and the three fonts of the visualizer. Called by the main loop, the goal question,
// the help and chstool map.
#include "viz/map_draw.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/cp866.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "viz/map_setup.h"
#include "viz/mouse.h"
#include "viz/picture.h"
#include "viz/slice.h"
#include "viz/viz_set.h"

// Draws the decision maps from the shared session state `viz`. draw_maps picks the pictures and
// draw_picture walks each one's objects in slot order, handing them to the background, axes or
// slice drawer. The slice drawer turns each point of a slice list into a value polygon, then into
// a pixel polygon, then into a filled and outlined shape. The drawers also talk through shared
// state: slices_drawn tells draw_maps whether to write "No slices", and tick_px carries the x tick
// columns to the grid dots. Fonts, colours and write modes are kernel-wide settings, so each step
// sets those it needs before drawing.
enum {
    slot_small = 0,      // cga.fnt, 8 x 8
    slot_vertical = 1,   // cga_ver.fnt, 8 x 8 turned for upward text
    slot_main = 2,       // ega.fnt, 8 x 14
    key_alt_q = -16
};

static void small_font(void) { select_font(font_slots[slot_small].image); }
static void vertical_font(void) { select_font(font_slots[slot_vertical].image); }
static void main_font(void) { select_font(font_slots[slot_main].image); }

// Uses the character width the kernel holds at the moment of the call, so the font has to be
// selected before a text is measured.
static int16_t text_width(const char* s) { return (int16_t)(gr_char_width * (int)strlen(s)); }

// --- ticks -----------------------------------------------------------------------------------

// The ticks of the last nice_ticks_begin and how many of them nice_ticks_next delivered.
struct tick_run {
    float value[tick_max];
    int16_t kind[tick_max];
    int16_t count, next;
};
// There is one run for the whole program: a second nice_ticks_begin discards what is left of the
// first, so the x ticks are read to the end before the y ticks begin.
static tick_run ticks;

// Non-negative remainder of k by a period.
static long period_rest(long k, long period)
{
    // The C++ remainder takes the sign of k: -7 % 5 is -2, which becomes 3 here.
    long r = k % period;
    return r < 0 ? r + period : r;
}

void nice_ticks_begin(float a, float b)
{
    ticks.count = 0;
    ticks.next = 0;
    float d = (b - a) / 5.0f;
    // The negated comparison is also true for NaN, which then becomes the single tick; pixel_of
    // drops it later.
    if (!(fabsf(d) >= 1e-20f)) {
        // no range (or no number): one major tick at a
        ticks.value[0] = a;
        ticks.kind[0] = 3;
        ticks.count = 1;
        return;
    }
    // p is the power of ten that puts q = d / p between about 1 and 10. For 0 to 100, d is 20, p
    // is 10 and q is 2, so the step is 20 and the ticks are 0, 20, 40, 60, 80 and 100.
    float p = powf(10.0f, ceilf(log10f(fabsf(d)) - 0.999f));
    float q = d / p;
    float step;
    // Both count steps from zero, not from a. In all four cases medium * step is a round 5p or
    // 10p, and major * step is 100p.
    long medium, major;
    if (q < 2) {
        step = p, medium = 5, major = 100;
    } else if (q < 4) {
        step = 2 * p, medium = 5, major = 50;
    } else if (q < 5) {
        step = 2.5f * p, medium = 4, major = 40;
    } else {
        step = 5 * p, medium = 2, major = 20;
    }
    // The first and last whole multiples of the step inside the range. With a > b the first
    // exceeds the last and the run stays empty.
    double k_lo = ceil((double)(a / step)), k_hi = floor((double)(b / step));
    // The step exceeds a tenth of the range, so at most 10 ticks: anything else is a range
    // too wide for single precision, which gets no ticks.
    if (!(k_hi - k_lo < tick_max) || !(fabs(k_lo) < 1e15)) return;
    for (long k = (long)k_lo; k <= (long)k_hi && ticks.count < tick_max; k++) {
        // Each value is computed from k afresh instead of by adding the step, so rounding errors
        // do not pile up along the axis.
        ticks.value[ticks.count] = (float)k * step;
        ticks.kind[ticks.count] = period_rest(k, major) == 0 ? 3 : period_rest(k, medium) == 0 ? 2 : 1;
        ticks.count++;
    }
}

int16_t nice_ticks_next(float* value, int16_t* kind)
{
    if (ticks.next >= ticks.count) return 0;
    *value = ticks.value[ticks.next];
    *kind = ticks.kind[ticks.next];
    ticks.next++;
    return 1;
}

// --- texts -----------------------------------------------------------------------------------

void draw_vertical_text(int16_t x, int16_t y, const char* text)
{
    if (!text) return;
    // Upward text starts at its lowest character: character i stands i widths above y, so callers
    // pass the bottom end of the text.
    for (int i = 0; text[i]; i++) char_at(x, (int16_t)(y - gr_char_width * i), text[i]);
}



static float scale_of(int16_t s, int16_t c)
{
    const crit_entry* e = crit_entry_of(s, c);
    // The fallback of 1 lets draw_axes multiply and divide by the scale even when the criterion
    // has no entry.
    return e ? e->scale : 1.0f;
}

// "%g" of a shown value into out.
static void shown_text(char* out, size_t cap, float v) { snprintf(out, cap, "%g", (double)v); }

// --- pictures --------------------------------------------------------------------------------

static picture* picture_at(int16_t p)
{
    return (p >= 0 && p < picture_count) ? viz.pictures[p] : 0;
}

static picture_object* object_at(picture* pic, int16_t k)
{
    // Accepts a null picture, so the result of picture_at can be passed on unchecked; null covers
    // a bad picture, a bad index and an empty slot alike.
    return (pic && k >= 0 && k < pic->capacity && pic->objects) ? pic->objects[k] : 0;
}

// Fills the inside of the whole picture, not just the object's own part of it. A background of -1
// paints nothing and still counts as success.
int16_t draw_background(int16_t p, int16_t k)
{
    picture* pic = picture_at(p);
    picture_object* o = object_at(pic, k);
    if (!o) return -1;
    gr_setrop(o->write_mode);
    if (o->background != -1)
        fill_box((int16_t)(pic->x + 1), (int16_t)(pic->y + 1), (int16_t)(pic->x + pic->width - 1),
                 (int16_t)(pic->y + pic->height - 1), o->background);
    return 0;
}

static void line(int x1, int y1, int x2, int y2)
{
    gr_moveto((int16_t)x1, (int16_t)y1);
    gr_lineto((int16_t)x2, (int16_t)y2);
}

static int tick_length(int16_t kind) { return kind == 1 ? 2 : kind == 2 ? 4 : 5; }

// A pixel of the plot area for a value, when the value gives one (a range of no numbers
// gives none).
static int pixel_of(int16_t p, int16_t k, float vx, float vy, int16_t* px, int16_t* py)
{
    if (!isfinite(vx) || !isfinite(vy)) return 0;
    value_to_pixel(p, k, vx, vy, px, py);
    return 1;
}

// The parts the two kinds of axes share: ticks, grid dots and the value labels. large is 1 for
// the large map (y ticks in colour [1], no grid dots, no vertical name, names with units).
static int16_t draw_axes(int16_t p, int16_t k, int large)
{
    picture* pic = picture_at(p);
    picture_object* o = object_at(pic, k);
    if (!o) return -1;
    picture_area a;
    picture_geometry(pic, &a);
    int16_t x = pic->x, y = pic->y, w = pic->width, h = pic->height;
    int16_t L = a.left, T = a.top, R = a.right, B = a.bottom;
    int16_t ml = pic->margin_left, mt = pic->margin_top, mb = pic->margin_bottom;

    gr_setrop(o->write_mode);
    // Clears only the four margin strips and leaves the plot area alone, so slices drawn earlier
    // survive. The strips reach up to the frame, which is why the frame lines come after them.
    if (o->background != -1) {
        int in = large ? 2 : 1;
        int16_t bg = o->background;
        fill_box((int16_t)(x + in), (int16_t)(y + in), L, (int16_t)(y + h - in), bg);
        fill_box(R, (int16_t)(y + in), (int16_t)(x + w - in), (int16_t)(y + h - in), bg);
        fill_box((int16_t)(x + in), (int16_t)(y + in), (int16_t)(x + w - in), T, bg);
        fill_box((int16_t)(x + in), B, (int16_t)(x + w - in), (int16_t)(y + h - in), bg);
    }
    gr_setcolor(o->colours[0]);
    int e = large ? 0 : 2;
    line(L - e, T, R + e, T);
    line(R, T - e, R, B + e);
    line(R + e, B, L - e, B);
    line(L, B + e, L, T - e);

    int16_t s = o->set;
    // Without a loaded set there are no ranges to label: the bare frame stays and the result is
    // still 0.
    if (s < 0 || s >= viz_set_count || viz.set_records[s].state != set_loaded) return 0;
    const crit_entry* ex = crit_entry_of(s, o->x_crit);
    const crit_entry* ey = crit_entry_of(s, o->y_crit);
    float fx = scale_of(s, o->x_crit), fy = scale_of(s, o->y_crit);
    float x_lo, x_hi, y_lo, y_hi;
    object_view(pic, o, &x_lo, &x_hi, &y_lo, &y_hi);

    float v;
    int16_t kind, px, py;
    // The columns are collected anew by the x loop and read by the y loop for the grid dots, so
    // the x ticks must come first.
    viz.tick_px_count = 0;
    gr_setcolor(o->colours[1]);
    // Ticks are chosen in shown units, so that the scaled numbers are the round ones, and each is
    // divided by the scale again to find its pixel. With a scale of 1000 and a range of 0 to 0.1,
    // the ticks run 0, 20 .. 100 and the tick 20 is placed at value 0.02.
    nice_ticks_begin(x_lo * fx, x_hi * fx);
    while (nice_ticks_next(&v, &kind)) {
        if (!pixel_of(p, k, v / fx, y_lo, &px, &py)) continue;
        if (viz.tick_px_count < tick_max) viz.tick_px[viz.tick_px_count++] = px;
        line(px, B, px, B + tick_length(kind));
    }
    int16_t y_tick_colour = large ? o->colours[1] : 15;
    nice_ticks_begin(y_lo * fy, y_hi * fy);
    while (nice_ticks_next(&v, &kind)) {
        if (!pixel_of(p, k, x_lo, v / fy, &px, &py)) continue;
        // Set again for each tick because the grid dots below change the colour.
        gr_setcolor(y_tick_colour);
        line(L, py, L - tick_length(kind), py);
        if (!large && o->grid) {
            gr_setcolor(o->colours[5]);
            // One dot at each crossing of this y tick with the remembered x tick columns.
            for (int i = 0; i < viz.tick_px_count; i++) gr_pixel(viz.tick_px[i], py);
        }
    }

    char lo_text[32], hi_text[32];
    if (mb > 12) {
        small_font();
        gr_setbkcolor(o->background);
        gr_setcolor(o->colours[4]);
        int16_t yt = (int16_t)(B + (mb - 12) / 2 + 4);
        shown_text(lo_text, sizeof lo_text, x_lo * fx);
        shown_text(hi_text, sizeof hi_text, x_hi * fx);
        // E is where the low label ends and S where the high label starts; the criterion name has
        // to go between them.
        int E = L + text_width(lo_text), S = R - text_width(hi_text);
        text_at(L, yt, lo_text);
        text_at((int16_t)S, yt, hi_text);
        if (!large && ex && E < S) {
            gr_setcolor(o->colours[2]);
            text_at((int16_t)((E + S - text_width(ex->name)) / 2 + 1), yt, ex->name);
        } else if (large && ex) {
            // The 16 pixels added to the unit's width are for its two brackets.
            int wn = text_width(ex->text), wu = text_width(ex->unit) + 16;
            if (S - E - wn > 0) {
                // Name and unit are centred together if that leaves more than 10 pixels over,
                // otherwise the name alone, and the unit follows only if it fits before S. With E
                // = 140, S = 500, an 80 pixel name and a 16 pixel unit, wu is 32 and xn is 264;
                // the brackets stand at 354 and 378 with the unit at 362.
                int xn = (S - E - wn - wu > 10) ? (E + S - wn - wu) / 2 : (E + S - wn) / 2;
                gr_setcolor(o->colours[2]);
                text_at((int16_t)xn, yt, ex->text);
                if (S - xn - wn > wu) {
                    gr_setcolor(o->colours[3]);
                    char_at((int16_t)(xn + wn + 10), yt, '(');
                    text_at((int16_t)(xn + wn + 18), yt, ex->unit);
                    char_at((int16_t)(xn + wn + wu + 2), yt, ')');
                }
            }
        }
    }
    if (large && mt > 10 && ey) {
        small_font();
        gr_setbkcolor(o->background);
        int16_t yn = (int16_t)(T - 8 - (mt - 10) / 2);
        gr_setcolor(o->colours[2]);
        text_at((int16_t)(L + 5), yn, ey->text);
        char units[24];
        snprintf(units, sizeof units, "(%s)", ey->unit);
        gr_setcolor(o->colours[3]);
        text_at((int16_t)(L + 15 + text_width(ey->text)), yn, units);
    }
    if (ml > 12) {
        vertical_font();
        gr_setbkcolor(o->background);
        gr_setcolor(o->colours[4]);
        shown_text(lo_text, sizeof lo_text, y_lo * fy);
        shown_text(hi_text, sizeof hi_text, y_hi * fy);
        draw_vertical_text((int16_t)(L - 12), (int16_t)(B - 8), lo_text);
        // The start is lowered by the text's width so that the last character ends up at T: with 8
        // pixel characters "100" begins at T + 16 and goes on at T + 8 and T.
        draw_vertical_text((int16_t)(L - 12), (int16_t)(T + text_width(hi_text) - 8), hi_text);
        if (!large && ml > 21 && ey) {
            gr_setcolor(o->colours[2]);
            draw_vertical_text((int16_t)(x + (ml - 20) / 2 + 1),
                               (int16_t)((T + B + text_width(ey->name)) / 2 - 8), ey->name);
        }
    }
    return 0;
}

int16_t draw_map_axes(int16_t p, int16_t k) { return draw_axes(p, k, 0); }

int16_t draw_large_map_axes(int16_t p, int16_t k) { return draw_axes(p, k, 1); }

void pixel_poly_free(pixel_poly* p)
{
    free(p->xy);
    p->xy = 0;
    p->count = 0;
}

// Both structures are freed before anything else, so they must be zeroed or hold an earlier result
// on entry. That lets draw_slices reuse one pair for all its slices.
int16_t slice_polygon(const float* z, int16_t p, int16_t k, slice_poly* poly, pixel_poly* pixels)
{
    slice_poly_free(poly);
    pixel_poly_free(pixels);
    picture* pic = picture_at(p);
    const picture_object* o = object_at(pic, k);
    if (!o) return -1;
    float x_lo, x_hi, y_lo, y_hi;
    object_view(pic, o, &x_lo, &x_hi, &y_lo, &y_hi);
    const int16_t count = slice_compute(o->set, o->x_crit, o->y_crit, z, x_lo, x_hi, y_lo, y_hi, poly);
    // An empty slice or an error code is passed on as it is, with the pixel polygon left empty.
    if (count <= 0) return count;

    int16_t left, right, top, bottom;
    object_pixel_area(p, k, &left, &right, &top, &bottom);
    int16_t* xy = (int16_t*)malloc(sizeof(int16_t) * 2 * ((size_t)count + 1));
    if (!xy) {
        slice_poly_free(poly);
        // Running out of memory looks like an empty slice to the caller, and the value polygon is
        // released too so that the two agree.
        return 0;
    }
    for (int i = 0; i < count; i++) {
        int16_t px, py;
        const int16_t f = value_to_object_pixel(p, k, poly->xy[2 * i], poly->xy[2 * i + 1], &px, &py);
        // A vertex beyond the area is moved onto the edge it crossed; one beyond two edges lands
        // in the corner.
        if (f & out_left) px = left;
        if (f & out_right) px = right;
        if (f & out_above) py = top;
        if (f & out_below) py = bottom;
        xy[2 * i] = px;
        xy[2 * i + 1] = py;
    }
    // The repeated first pair closes the ring. draw_polygon depends on it: its last outline
    // segment reads the pair at index count.
    xy[2 * count] = xy[0];
    xy[2 * count + 1] = xy[1];
    pixels->xy = xy;
    pixels->count = count;
    return count;
}

void draw_polygon(const pixel_poly* q, int16_t pattern, int16_t colour, int16_t background,
                  int16_t write_mode)
{
    if (q->count <= 0 || !q->xy) return;
    gr_setcolor(colour);
    gr_setbkcolor(background);
    gr_setrop(write_mode);
    // A negative pattern leaves the inside untouched, which is how the intermediate slices are
    // drawn as bare outlines.
    if (pattern >= 0) {
        set_fill_pattern(pattern);
        gr_moveto(q->xy[0], q->xy[1]);
        // Polygons are never cut short: the kernel sends long ones in pieces.
        gr_poly(q->xy, (int16_t)(q->count + 1), 1);
    }
    // The outline is drawn in mode 0 whatever mode filled the inside, and that mode stays set on
    // return.
    gr_setrop(0);
    for (int i = 0; i < q->count; i++) line(q->xy[2 * i], q->xy[2 * i + 1], q->xy[2 * i + 2], q->xy[2 * i + 3]);
}

// Between two slices: a waiting key is taken; Alt+Q cancels the drawing.
static int cancelled_by_key(void)
{
    // Asking first means key_read is called only with a key waiting. Keys other than Alt+Q are
    // used up here without effect.
    if (no_key_waiting()) return 0;
    return key_read() == key_alt_q;
}

int16_t draw_slices(int16_t p, int16_t k)
{
    picture* pic = picture_at(p);
    picture_object* o = object_at(pic, k);
    if (!o) return -1;
    memset(viz.drawn_vertices, 0, sizeof viz.drawn_vertices);
    slice_list* list = (o->slice_list >= 0 && o->slice_list < slice_list_count) ? viz.slice_lists[o->slice_list] : 0;
    // Failures store their negative code in slices_drawn as well, so draw_maps, which tests for
    // exactly 0, does not write "No slices" over them.
    if (!list) return viz.slices_drawn = draw_no_list;
    int16_t s = o->set;
    if (s < 0 || s >= viz_set_count || viz.set_records[s].state != set_loaded) return viz.slices_drawn = draw_not_loaded;
    const set_record* set = &viz.set_records[s];

    // The object's pixel area, truncated.
    picture_area a;
    picture_geometry(pic, &a);
    // fx1 .. fy2 are fractions of the plot area. From 100 to 300, fx1 = 0.25 gives 150 and fx2 =
    // 0.75 gives 250.
    int16_t ax1 = (int16_t)(a.x1 + (a.x2 - a.x1) * o->fx1);
    int16_t ax2 = (int16_t)(a.x2 - (a.x2 - a.x1) * (1 - o->fx2));
    int16_t ay1 = (int16_t)(a.y1 + (a.y2 - a.y1) * o->fy1);
    int16_t ay2 = (int16_t)(a.y2 - (a.y2 - a.y1) * (1 - o->fy2));

    gr_setrop(o->write_mode);
    if (o->background != -1) fill_box(ax1, ay1, ax2, ay2, o->background);
    int16_t m = o->fill_family;
    // Family 2 becomes 201, and slice u then takes pattern 201 + u. Family 0 gives every slice
    // pattern 0, and a negative family gives outlines only.
    if (m > 0) m = (int16_t)(m * 100 + 1);
    set_fill_pattern(0);
    gr_setbkcolor(o->background);

    // Comes before the allocation, so a failure here has nothing to free.
    if (use_projection(s, o->x_crit, o->y_crit) != 0) {
        printf("Bad * order\n");
        return viz.slices_drawn = draw_no_system;
    }
    int n = set->n;
    // At least one float is requested, because malloc(0) may return null and would pass for a lack
    // of memory.
    float* z = (float*)malloc(sizeof(float) * (size_t)(n > 0 ? n : 1));
    if (!z) return viz.slices_drawn = draw_no_memory;

    int16_t count = list->count;
    // The cap is applied before the order is reversed: a longer list still shows its first
    // drawn_max slices, only starting from the last of those.
    if (count > drawn_max) count = drawn_max;
    slice_poly poly = {0, 0};
    pixel_poly pixels = {0, 0};
    int16_t result = 0;
    viz.slices_drawn = 0;
    for (int i = 0; i < count; i++) {
        // i is the drawing position and u the place in the list: with 4 slices in reverse, u runs
        // 3, 2, 1, 0. Later slices paint over earlier ones.
        int u = viz.reverse_slices ? count - 1 - i : i;
        const float* point = list->points[u];
        if (!point) continue;
        // A list with fewer criteria than the set is filled up with zeros, so z never holds unset
        // values.
        for (int c = 0; c < n; c++) z[c] = c < list->n ? point[c] : 0.0f;
        // slice_polygon expects zeros at the two plotted criteria, whatever the list holds there.
        if (o->x_crit >= 0 && o->x_crit < n) z[o->x_crit] = 0;
        if (o->y_crit >= 0 && o->y_crit < n) z[o->y_crit] = 0;
        int16_t vertices = slice_polygon(z, p, k, &poly, &pixels);
        // Indexed by drawing position, while colours and patterns go by list position u. A null
        // point leaves its entry at the 0 set above.
        viz.drawn_vertices[i] = vertices;
        if (vertices > 0) {
            viz.slices_drawn++;
            // One number holds both colours: 30 is 14 + 16 * 1, so colour 14 on background 1.
            int16_t c = o->colours[u];
            draw_polygon(&pixels, m > 0 ? (int16_t)(m + u) : m, (int16_t)(c & 15), (int16_t)(c / 16),
                         o->write_mode);
            int w = viz.reverse_slices ? u - 1 : u + 1;
            int g = viz.intermediate_slices;
            // w is the slice drawn next. Testing i first keeps w inside the list, since the last
            // slice drawn has no successor.
            if (i < count - 1 && g > 0 && list->points[w]) {
                const float* next = list->points[w];
                // Splits the way to the next slice into g + 1 equal parts: with g = 3, going from
                // 10 to 50 gives 20, 30 and 40.
                for (int j = 1; j <= g; j++) {
                    for (int c2 = 0; c2 < n && c2 < list->n; c2++)
                        z[c2] = point[c2] + (float)j * (next[c2] - point[c2]) / (float)(g + 1);
                    // The interpolation has just written these two entries again, so they are
                    // cleared once more.
                    if (o->x_crit >= 0 && o->x_crit < n) z[o->x_crit] = 0;
                    if (o->y_crit >= 0 && o->y_crit < n) z[o->y_crit] = 0;
                    // Overwrites the polygons of the current slice, which is already on the screen
                    // and has its vertex count stored.
                    if (slice_polygon(z, p, k, &poly, &pixels) > 0) draw_polygon(&pixels, -1, 7, 0, 0);
                }
            }
        }
        if (cancelled_by_key()) {
            // Leaves by break rather than return so that the buffers are freed and the pattern and
            // mode reset; slices_drawn keeps the number finished.
            result = draw_cancelled;
            break;
        }
    }
    free(z);
    slice_poly_free(&poly);
    pixel_poly_free(&pixels);
    set_fill_pattern(0);
    gr_setrop(0);
    return result;
}

int16_t draw_picture(int16_t p, int16_t flags)
{
    picture* pic = picture_at(p);
    if (!pic) return draw_no_picture;
    // The object drawers change the write mode, so the caller's mode is saved here and put back at
    // the end.
    int16_t rop = gr_getrop();
    gr_setrop(0);
    int16_t result = 0;
    if (flags & picture_frame)
        frame_box((int16_t)(pic->x + 2), (int16_t)(pic->y + 2), (int16_t)(pic->x + pic->width - 2),
                  (int16_t)(pic->y + pic->height - 2), 0, 7);
    if (flags & picture_objects) {
        // Slot order is painting order: an object in a later slot covers those before it.
        for (int16_t k = 0; k < pic->capacity; k++) {
            picture_object* o = object_at(pic, k);
            if (!o || !o->visible) continue;
            switch (o->type) {
            case obj_background: result = draw_background(p, k); break;
            case obj_slices: result = draw_slices(p, k); break;
            case obj_large_axes: result = draw_large_map_axes(p, k); break;
            case obj_map_axes: result = draw_map_axes(p, k); break;
            default: break;   // hidden objects are never drawn
            }
        }
    }
    gr_setrop(rop);
    return result;
}

// Matrix pictures whose level coincides with their neighbour's show nothing new.
static int skipped(int16_t p)
{
    if (p == large_map) return 0;
    int n = viz.viz_crit_count;
    if (n > 3) {
        int16_t c4 = viz.axis_order[3];
        // With levels[1] equal to levels[2], pictures 0, 3 and 6 are left out; with levels[2]
        // equal to levels[3], pictures 2, 5 and 8. Pictures 1, 4 and 7 pass this test either way.
        if (c4 >= 0 && c4 < viz_max_criteria && viz.crit_table[c4].kind == kind_three) {
            const float* l = viz.crit_table[c4].levels;
            if ((p == 0 || p == 3 || p == 6) && fabsf(l[2] - l[1]) < 1e-8f) return 1;
            if ((p == 2 || p == 5 || p == 8) && fabsf(l[3] - l[2]) < 1e-8f) return 1;
        }
    }
    if (n > 4) {
        int16_t c5 = viz.axis_order[4];
        // The same for the fifth criterion, across the other direction: 6 to 8 or 0 to 2 are left
        // out and 3 to 5 stay. If all levels of both criteria coincide, only picture 4 of nine is
        // drawn.
        if (c5 >= 0 && c5 < viz_max_criteria && viz.crit_table[c5].kind == kind_three) {
            const float* l = viz.crit_table[c5].levels;
            if ((p == 6 || p == 7 || p == 8) && fabsf(l[2] - l[1]) < 1e-8f) return 1;
            if ((p == 0 || p == 1 || p == 2) && fabsf(l[3] - l[2]) < 1e-8f) return 1;
        }
    }
    return 0;
}

// Esc waiting, or a right-button press since the last query, stops the drawing of the maps.
static int drawing_stopped(void)
{
    // A waiting key that is not Esc is used up here and the drawing goes on.
    if (!no_key_waiting() && key_read() == key_esc) return 1;
    int16_t button = 1, x = 0, y = 0;
    return mouse_presses(&button, &x, &y) > 0;
}

int16_t draw_maps(int16_t mode)
{
    main_font();
    // For the large map, first and last are the same, so the loop runs once; with 3 maps it covers
    // pictures 0 to 2.
    int16_t first = mode == draw_large ? (int16_t)large_map : (int16_t)0;
    int16_t last = mode == draw_large ? (int16_t)large_map : (int16_t)(viz.map_count - 1);
    for (int16_t p = first; p <= last; p++) {
        // Tested before the first picture too, so an Esc already waiting means that nothing is
        // drawn.
        if (drawing_stopped()) break;
        if (skipped(p)) continue;
        picture* pic = picture_at(p);
        if (!pic) continue;
        if (draw_picture(p, picture_frame | picture_objects) == draw_cancelled) break;
        // Reads what draw_slices left for this picture: 0 means that its list was gone through
        // without one visible polygon.
        if (viz.slices_drawn == 0) {
            gr_setcolor(15);
            gr_setbkcolor(0);
            small_font();
            text_at((int16_t)(pic->x + pic->width / 2 - 30), (int16_t)(pic->y + pic->height / 2), "No slices");
        }
    }
    // The result is 0 after a stop or a cancel as well, so callers cannot tell these from a
    // complete drawing.
    return 0;
}
