// Pictures, objects, slice lists, layouts, palettes and the value-pixel conversions; see
// picture.h.
#include "viz/picture.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "screen/video.h"
#include "viz/viz_set.h"

// A value range narrower than this maps to the middle of the pixel range.
static const float tiny_range = 1e-20f;

const int16_t* palette_colours(int16_t number)
{
    return viz.palettes[(number == 1 || number == 2) ? number : 0];
}

// The bottom and right margins count back from the far edges. A picture at 125, 35 of 465 by 300
// with margins 26 left, 3 right, 2 top and 14 bottom has the frame 151 .. 587 by 37 .. 321, and so
// the plot area 152 .. 586 by 38 .. 320.
void picture_geometry(const picture* p, picture_area* a)
{
    a->left = (int16_t)(p->x + p->margin_left);
    a->top = (int16_t)(p->y + p->margin_top);
    a->right = (int16_t)(p->x + p->width - p->margin_right);
    a->bottom = (int16_t)(p->y + p->height - p->margin_bottom);
    a->x1 = (int16_t)(a->left + 1);
    a->y1 = (int16_t)(a->top + 1);
    a->x2 = (int16_t)(a->right - 1);
    a->y2 = (int16_t)(a->bottom - 1);
}

void object_view(const picture* p, const picture_object* o, float* x_lo, float* x_hi,
                 float* y_lo, float* y_hi)
{
    // Both ends are narrowed from their own side, so fractions 0 and 1 return the full range
    // exactly. With x from 10 to 20 and a view of 0.25 .. 0.75 the result is 12.5 .. 17.5. yr is
    // negative when the high value is at the top, which makes the same formulas work downwards.
    const float xr = o->x_to - o->x_from, yr = o->y_bottom - o->y_top;
    *x_lo = o->x_from + xr * p->view_left;
    *x_hi = o->x_to - xr * (1.0f - p->view_right);
    *y_hi = o->y_top + yr * p->view_top;
    *y_lo = o->y_bottom - yr * (1.0f - p->view_bottom);
}

// The shared lookup of the conversions: it checks the picture before touching its object list, and
// sets *pic only when it also returns an object.
static picture_object* object_of(int16_t p, int16_t o, picture** pic)
{
    if (p < 0 || p >= picture_count || !viz.pictures[p]) return 0;
    picture* pp = viz.pictures[p];
    if (o < 0 || o >= pp->capacity || !pp->objects[o]) return 0;
    *pic = pp;
    return pp->objects[o];
}

// The integer part of v as a pixel coordinate; values beyond the 16-bit range (far outside the
// view) stop at its ends instead of overflowing the conversion.
static int16_t pixel_of(float v)
{
    // Written as a negated test so that a value that is not a number also stops here instead of
    // reaching the cast.
    if (!(v > -32768.0f)) return -32768;
    if (v > 32767.0f) return 32767;
    return (int16_t)v;
}

// The tests are strict, so a value on the edge of the view counts as inside. One horizontal and
// one vertical flag can combine: left and above give 1 | 4 = 5.
static int16_t out_flags(float vx, float vy, float x_lo, float x_hi, float y_lo, float y_hi)
{
    int16_t f = 0;
    if (vx < x_lo) f |= out_left;
    if (vx > x_hi) f |= out_right;
    if (vy > y_hi) f |= out_above;
    if (vy < y_lo) f |= out_below;
    return f;
}

// Maps the view of (p, o) onto the pixel rectangle left .. right, top .. bottom.
static int16_t map_to(const picture* p, const picture_object* o, float vx, float vy, float left,
                      float right, float top, float bottom, int16_t* px, int16_t* py)
{
    float x_lo, x_hi, y_lo, y_hi;
    object_view(p, o, &x_lo, &x_hi, &y_lo, &y_hi);
    const float rx = fabsf(x_hi - x_lo) < tiny_range ? 0.5f : (vx - x_lo) / (x_hi - x_lo);
    // Measured from the top: y_hi gives 0 and y_lo gives 1, since pixel rows grow downwards while
    // values grow upwards. The 0.5 added below makes the truncation in pixel_of round to the
    // nearest pixel.
    const float ry = fabsf(y_lo - y_hi) < tiny_range ? 0.5f : (vy - y_hi) / (y_lo - y_hi);
    *px = pixel_of(left + (right - left) * rx + 0.5f);
    *py = pixel_of(top + (bottom - top) * ry + 0.5f);
    return out_flags(vx, vy, x_lo, x_hi, y_lo, y_hi);
}

int16_t value_to_pixel(int16_t p, int16_t o, float vx, float vy, int16_t* px, int16_t* py)
{
    picture* pic;
    const picture_object* obj = object_of(p, o, &pic);
    // Both outputs are written even here, so a caller never reads unset pixels.
    if (!obj) {
        *px = *py = 0;
        return 0;
    }
    picture_area a;
    picture_geometry(pic, &a);
    return map_to(pic, obj, vx, vy, a.x1, a.x2, a.y1, a.y2, px, py);
}

// The object's pixel area inside the plot area (its sub-area fractions).
static void object_area(const picture* p, const picture_object* o, int16_t* l, int16_t* r,
                        int16_t* t, int16_t* b)
{
    picture_area a;
    picture_geometry(p, &a);
    // The right and bottom edges are taken back from the far side, so a fraction of 1 lands
    // exactly on the plot edge. The 0.1 keeps a product that falls just short of a whole number
    // from being cut to the pixel before: width 434 from 152 with fx1 = 0.5 gives 369.1, pixel
    // 369.
    const float w = (float)(a.x2 - a.x1), h = (float)(a.y2 - a.y1);
    *l = pixel_of(a.x1 + w * o->fx1 + 0.1f);
    *r = pixel_of(a.x2 - w * (1.0f - o->fx2) + 0.1f);
    *t = pixel_of(a.y1 + h * o->fy1 + 0.1f);
    *b = pixel_of(a.y2 - h * (1.0f - o->fy2) + 0.1f);
}

int16_t value_to_object_pixel(int16_t p, int16_t o, float vx, float vy, int16_t* px,
                              int16_t* py)
{
    picture* pic;
    const picture_object* obj = object_of(p, o, &pic);
    if (!obj) {
        *px = *py = 0;
        return 0;
    }
    int16_t l, r, t, b;
    object_area(pic, obj, &l, &r, &t, &b);
    return map_to(pic, obj, vx, vy, l, r, t, b, px, py);
}

int16_t object_pixel_area(int16_t p, int16_t o, int16_t* left, int16_t* right, int16_t* top,
                          int16_t* bottom)
{
    picture* pic;
    const picture_object* obj = object_of(p, o, &pic);
    if (!obj) return -1;
    object_area(pic, obj, left, right, top, bottom);
    return 0;
}

int16_t pixel_to_value(int16_t p, int16_t o, int16_t px, int16_t py, float* vx, float* vy)
{
    picture* pic;
    const picture_object* obj = object_of(p, o, &pic);
    if (!obj) return -1;
    picture_area a;
    picture_geometry(pic, &a);
    float x_lo, x_hi, y_lo, y_hi;
    object_view(pic, obj, &x_lo, &x_hi, &y_lo, &y_hi);
    // The fraction is not clamped, so pixels outside the plot area give values beyond the view.
    // Pixel 369 in 152 .. 586 gives 217 / 434 = 0.5. A plot area one pixel wide would divide by
    // zero and takes the middle instead.
    const float fx = a.x2 != a.x1 ? (float)(px - a.x1) / (float)(a.x2 - a.x1) : 0.5f;
    const float fy = a.y2 != a.y1 ? (float)(py - a.y1) / (float)(a.y2 - a.y1) : 0.5f;
    const float xr = x_hi - x_lo, yr = y_lo - y_hi;
    *vx = x_lo + (fabsf(xr) < tiny_range ? 0.5f * fx : xr * fx);
    *vy = y_hi + (fabsf(yr) < tiny_range ? 0.5f * fy : yr * fy);
    return 0;
}

// The free functions skip empty entries, so this may be called again on tables that are already
// empty.
void pictures_reset(void)
{
    for (int16_t n = 0; n < picture_count; n++) viz_picture_free(n);
    for (int16_t n = 0; n < slice_list_count; n++) viz_slice_list_free(n);
}

int16_t new_picture_object(int16_t n, int16_t k, int16_t type, int16_t slice_list_index,
                           int16_t set)
{
    if (n < 0 || n >= picture_count) return picture_bad_index;
    picture* p = viz.pictures[n];
    if (!p) return picture_missing;
    if (k < 0 || k >= p->capacity) return picture_bad_object;
    // An existing object keeps its memory, so pointers to it stay valid, but all its former
    // settings are lost in the clearing below.
    if (!p->objects[k]) {
        p->objects[k] = (picture_object*)calloc(1, sizeof(picture_object));
        if (!p->objects[k]) return picture_no_memory;
    }
    picture_object* o = p->objects[k];
    memset(o, 0, sizeof *o);
    o->visible = 1;
    o->x_from = 0.0f;
    o->x_to = 1.0f;
    o->y_top = 0.0f;
    o->y_bottom = 1.0f;
    o->fx1 = 0.0f;
    o->fx2 = 1.0f;
    o->fy1 = 0.0f;
    o->fy2 = 1.0f;
    o->background = 1;
    o->write_mode = 0;
    // The size copied is that of the object's colours, so object_colours must not exceed
    // palette_size; both are 12.
    memcpy(o->colours, viz.palettes[0], sizeof o->colours);
    o->fill_family = 0;
    o->x_crit = 0;
    o->y_crit = 1;
    o->set = set;
    o->slice_list = slice_list_index;
    o->type = type;
    o->grid = 0;
    // The count only grows: object 2 in a picture that counts 1 raises it to 3, while setting
    // object 0 again leaves it at 3.
    if (p->object_count < k + 1) p->object_count = (int16_t)(k + 1);
    return picture_ok;
}

int16_t new_picture(int16_t n, int16_t x, int16_t y, int16_t width, int16_t height,
                    const char* title, int16_t capacity, int16_t style)
{
    if (n < 0 || n >= picture_count) return picture_bad_index;
    // The old picture goes first, so when memory runs out below the table entry is null. The
    // capacity is at least 1 because object 0 is created in every picture.
    viz_picture_free(n);
    if (capacity < 1) capacity = 1;
    picture* p = (picture*)calloc(1, sizeof(picture));
    if (!p) return picture_missing;
    p->objects = (picture_object**)calloc((size_t)capacity, sizeof(picture_object*));
    if (!p->objects) {
        free(p);
        return picture_missing;
    }
    // A longer title is cut to the 10 characters the field holds.
    if (title) snprintf(p->title, sizeof p->title, "%s", title);
    else snprintf(p->title, sizeof p->title, "Pict %d", n + 1);
    p->show_title = 1;
    p->x = x;
    p->y = y;
    p->width = width;
    p->height = height;
    p->title_height = 11;
    p->title_gap = 1;
    p->margin_left = 12;
    p->margin_right = 6;
    p->margin_top = 14;
    p->margin_bottom = 22;
    p->capacity = capacity;
    p->object_count = 1;
    p->view_left = 0.0f;
    p->view_right = 1.0f;
    p->view_top = 0.0f;
    p->view_bottom = 1.0f;
    // The marker starts on the first plot pixel under these default margins; changing the margins
    // afterwards does not move it.
    p->marker_x = (int16_t)(p->margin_left + 1);
    p->marker_y = (int16_t)(p->margin_top + 1);
    // The picture must be in the table before new_picture_object runs, because that looks it up by
    // number.
    viz.pictures[n] = p;
    int16_t r = new_picture_object(n, 0, obj_background, 0, 0);
    // The shift by 10 keeps object failures apart from the picture's own results: no memory, -4,
    // comes out as -14.
    if (r != picture_ok) return (int16_t)(r - 10);
    if (style == 1) return set_picture_objects(n, 1);
    return picture_ok;
}

int16_t set_picture_objects(int16_t n, int16_t style)
{
    if (n < 0 || n >= picture_count || style != 1) return picture_bad_index;
    picture* p = viz.pictures[n];
    if (!p) return picture_missing;
    if (p->capacity < 4) return picture_bad_index;
    // The order matches obj_index_background to obj_index_hidden, by which create_pictures and
    // set_up_map_picture address the objects.
    static const int16_t types[4] = {obj_background, obj_large_axes, obj_slices, obj_hidden};
    for (int16_t k = 0; k < 4; k++) {
        int16_t r = new_picture_object(n, k, types[k], 0, 0);
        // Lack of memory is reported as picture_missing, the value new_picture also uses for it.
        if (r != picture_ok) return r == picture_no_memory ? (int16_t)picture_missing : r;
    }
    p->objects[0]->background = 0;
    picture_object* axes = p->objects[1];
    axes->background = 8;
    static const int16_t roles[6] = {7, 15, 15, 15, 15, 7};
    // Only the six axes roles are replaced; the remaining entries keep the colours of palette 0.
    memcpy(axes->colours, roles, sizeof roles);
    p->objects[2]->background = -1;
    p->objects[3]->background = -1;
    p->objects[3]->visible = 0;
    p->object_count = 4;
    return picture_ok;
}

int16_t new_slice_list(int16_t n, int16_t set, int16_t requested_n, int16_t count, int16_t)
{
    if (n < 0 || n >= slice_list_count) return picture_bad_index;
    viz_slice_list_free(n);
    slice_list* s = (slice_list*)calloc(1, sizeof(slice_list));
    if (!s) return picture_missing;
    // The range test comes first so that a bad set number never indexes the records. A set that is
    // not loaded gives a list with set -1 and one float per point, whatever requested_n says.
    const bool loaded = set >= 0 && set < viz_set_count && viz.set_records[set].state == set_loaded;
    s->set = loaded ? set : -1;
    int16_t cn = loaded ? viz.set_records[set].n : 1;
    // The request can only enlarge the points: a set of 3 criteria with 5 requested gets 5 floats,
    // with 2 requested it keeps 3.
    if (loaded && requested_n > cn) cn = requested_n;
    s->n = cn;
    if (count < 1) count = 1;
    if (count > slice_points_max) count = slice_points_max;
    s->count = count;
    // The list is stored before its points are allocated so that viz_slice_list_free can release a
    // half-filled one; the slots not reached are null from calloc.
    viz.slice_lists[n] = s;
    for (int k = 0; k < count; k++) {
        s->points[k] = (float*)calloc((size_t)cn, sizeof(float));
        if (!s->points[k]) {
            viz_slice_list_free(n);
            return picture_missing;
        }
    }
    return picture_ok;
}

// Map picture i of the matrix: no title, map axes with grid dots, the objects on slice list i.
static void set_up_map_picture(int16_t i, int16_t s)
{
    // Relies on picture i having been created with style 1 just before, so that all four objects
    // exist.
    picture* p = viz.pictures[i];
    p->show_title = 0;
    picture_object* axes = p->objects[obj_index_axes];
    axes->type = obj_map_axes;
    axes->slice_list = i;
    axes->grid = 1;
    axes->colours[2] = 7;
    p->objects[obj_index_slices]->slice_list = i;
    p->objects[obj_index_hidden]->slice_list = i;
    for (int k = 0; k < 4; k++) p->objects[k]->set = s;
    p->margin_left = 26;
    p->margin_right = 3;
    p->margin_top = 2;
    p->margin_bottom = 14;
}

int16_t create_pictures(int16_t s)
{
    if (s < 0 || s >= viz_set_count || viz.set_records[s].state != set_loaded) return -1;
    const int16_t n = viz.set_records[s].n;
    viz.viz_crit_count = n;
    // Five or more criteria prepare 9 maps of 11 slices, four prepare 3, and three a single map.
    // With two criteria there is no slice criterion, so one slice is enough.
    const int16_t largest = n <= 3 ? 1 : n == 4 ? 3 : 9;
    const int16_t slices = n == 2 ? 1 : viz_max_slices;
    for (int16_t i = 0; i < largest; i++) {
        // Each map gets the rectangle of the single-map layout here; set_map_layout moves them
        // when 3 or 9 are shown.
        if (new_picture(i, 125, 35, 465, 300, 0, 4, 1) != picture_ok) return -3;
        set_up_map_picture(i, s);
        if (new_slice_list(i, s, n, slices, 0) != picture_ok) return -3;
    }
    // Entry 9 follows the matrix entries 0 .. 8. With the margins below and the default right
    // margin of 6 its plot area is 142 .. 630 by 31 .. 311.
    if (new_picture(large_map, 125, 18, 512, 310, 0, 4, 1) != picture_ok) return -3;
    picture* p = viz.pictures[large_map];
    p->show_title = 0;
    p->margin_left = 16;
    p->margin_top = 12;
    p->margin_bottom = 16;
    picture_object* axes = p->objects[obj_index_axes];
    axes->colours[0] = 7;
    for (int k = 1; k <= 4; k++) axes->colours[k] = 0;
    axes->background = 7;
    for (int k = 0; k < 4; k++) p->objects[k]->set = s;
    viz.max_layout = largest;
    return 0;
}

int16_t choose_map_layout(void)
{
    const int n = viz.viz_crit_count;
    if (n < 4) return 0;
    // Adjacent swaps move three-level criteria towards position 3 and keep the order within each
    // kind. One, three, three from position 3 on becomes three, one, three and then three, three,
    // one. Positions 0 .. 2, the axes and the slice criterion, stay put.
    for (int swapped = 1; swapped;) {
        swapped = 0;
        for (int d = 4; d < n; d++) {
            if (viz.crit_table[viz.axis_order[d - 1]].kind == kind_one &&
                viz.crit_table[viz.axis_order[d]].kind == kind_three) {
                int16_t t = viz.axis_order[d - 1];
                viz.axis_order[d - 1] = viz.axis_order[d];
                viz.axis_order[d] = t;
                swapped = 1;
            }
        }
    }
    // The matrix has only columns and rows, positions 3 and 4, so further three-level criteria are
    // set back to one value in the display table itself.
    for (int d = 5; d < n; d++) viz.crit_table[viz.axis_order[d]].kind = kind_one;
    int16_t layout = 1;
    // After the sorting, position 4 can hold a three-level criterion only if position 3 does, so
    // the tests are nested.
    if (viz.crit_table[viz.axis_order[3]].kind == kind_three) {
        layout = 3;
        if (n >= 5 && viz.crit_table[viz.axis_order[4]].kind == kind_three) layout = 9;
    }
    if (layout != viz.map_count) set_map_layout(layout);
    return 0;
}

// Places picture i at the rectangle with the two margins the layouts change.
static void place(int16_t i, int16_t x, int16_t y, int16_t w, int16_t h, int16_t ml, int16_t mb)
{
    picture* p = viz.pictures[i];
    if (!p) return;
    p->x = x;
    p->y = y;
    p->width = w;
    p->height = h;
    p->margin_left = ml;
    p->margin_bottom = mb;
}

int16_t set_map_layout(int16_t k)
{
    // Checked before anything is placed, so a refused layout leaves the current one as it was.
    if (k > viz.max_layout || (k != 1 && k != 3 && k != 9)) {
        beep(200, 100);
        return -1;
    }
    if (k == 1) {
        place(0, 125, 35, 465, 300, 26, 14);
        viz.main_map = 0;
    } else {
        const int rows = k == 3 ? 1 : 3;
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < 3; c++) {
                // The columns start at 125, 300 and 454, 4 pixels apart. The first is 21 pixels
                // wider, exactly its extra left margin (26 against 5), so with the right margin of
                // 3 all frames are 142 wide.
                const int16_t x = (int16_t)(c == 0 ? 125 : 146 + 154 * c);
                const int16_t w = (int16_t)(c == 0 ? 171 : 150);
                const int16_t ml = (int16_t)(c == 0 ? 26 : 5);
                const int16_t y = (int16_t)(k == 3 ? 70 : 35 + 98 * r);
                // The last row is 10 pixels higher to hold its larger bottom margin, 14 against 4,
                // so every frame is 88 high with the top margin of 2.
                const int16_t h = (int16_t)(k == 3 || r == 2 ? 104 : 94);
                const int16_t mb = (int16_t)(k == 3 || r == 2 ? 14 : 4);
                // Pictures are numbered row by row: row 1, column 1 is picture 4.
                place((int16_t)(3 * r + c), x, y, w, h, ml, mb);
            }
        }
        // The main map is the middle one of the row or of the matrix.
        viz.main_map = k == 3 ? 1 : 4;
    }
    viz.map_count = k;
    return 0;
}
