// The EGA driver built into the platform: serves every request code of the graphics kernel on
// the 640 x 350 framebuffer of ega_screen. Bound through device_bind when ega.drv names it.
// Drawing is clipped to the screen and deterministic; every request draws each pixel at most
// once, so the XOR rule undoes itself when a request is repeated.
#include "platform/ega_device.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/farptr.h"
#include "platform/fnt_format.h"
#include "platform/pc_core.h"

ega_state ega_screen;

const uint8_t ega_default_palette[ega_colors][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The driver's drawing state (what the kernel's requests set).
struct ega_pen {
    int color;                         // colour of lines, fills, pixels and characters
    int bkcolor;                       // colour of character cells and of a pattern's 0 bits
    int rop;                           // combining rule, ega_rop_*
    int x, y;                          // current position
    uint16_t pattern[16];              // fill pattern rows, bit 15 leftmost
    int font_loaded;                   // a font has been selected
    int font_height;                   // character cell height in pixels (1-32)
    uint8_t font[fnt_glyphs][fnt_max_height];  // glyph rows, bit 7 leftmost
};

static ega_pen pen;

// Pixels already drawn by the request in progress: stamp[y][x] == request_stamp.
static uint16_t stamp[ega_height][ega_width];
static uint16_t request_stamp;

// Request codes the kernel sends.
enum {
    req_mode = 0, req_clear = 1, req_rop = 4, req_color = 5, req_moveto = 6, req_lineto = 7,
    req_polyline = 8, req_polygon = 9, req_box = 10, req_fillbox = 11, req_bkcolor = 13,
    req_pattern = 15, req_set16 = 16, req_text = 17, req_font = 18, req_pie = 19,
    req_getimage = 21, req_putimage = 22, req_pixel = 35, req_sprite = 36, req_set39 = 39,
};

enum {
    block_size = 200,
    block_max_points = 49,
    block_max_text = 196,
    mode_info_request = 255,
};

static int word_at(const uint8_t* b, int off) {
    return (int16_t)(uint16_t)(b[off] | (b[off + 1] << 8));
}

static void put_word(uint8_t* b, int off, int v) {
    b[off] = (uint8_t)(v & 0xFF);
    b[off + 1] = (uint8_t)((v >> 8) & 0xFF);
}

static void new_request(void) {
    if (++request_stamp == 0) {
        memset(stamp, 0, sizeof stamp);
        request_stamp = 1;
    }
}

static void plot_color(int x, int y, int c) {
    if (x < 0 || y < 0 || x >= ega_width || y >= ega_height) return;
    if (stamp[y][x] == request_stamp) return;
    stamp[y][x] = request_stamp;
    uint8_t* p = &ega_screen.pixels[y][x];
    c &= 15;
    switch (pen.rop) {
    case ega_rop_and: *p = (uint8_t)(*p & c); break;
    case ega_rop_or: *p = (uint8_t)(*p | c); break;
    case ega_rop_xor: *p = (uint8_t)(*p ^ c); break;
    default: *p = (uint8_t)c; break;
    }
}

static void plot(int x, int y) { plot_color(x, y, pen.color); }

// A fill pixel: the pattern's 1 bits take the colour, its 0 bits the background colour.
static void plot_fill(int x, int y) {
    if (pen.pattern[y & 15] & (0x8000u >> (x & 15)))
        plot_color(x, y, pen.color);
    else
        plot_color(x, y, pen.bkcolor);
}

static void fill_span(int y, int x1, int x2) {
    if (y < 0 || y >= ega_height) return;
    if (x1 < 0) x1 = 0;
    if (x2 >= ega_width) x2 = ega_width - 1;
    for (int x = x1; x <= x2; x++) plot_fill(x, y);
}

// Bresenham line; drawn from the endpoint with the smaller (x, y) so that a line and its
// reverse cover the same pixels.
static void draw_line(int x1, int y1, int x2, int y2) {
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        int t = x1; x1 = x2; x2 = t;
        t = y1; y1 = y2; y2 = t;
    }
    long dx = (long)x2 - x1, dy = labs((long)y2 - y1);
    int sy = y2 >= y1 ? 1 : -1;
    long err = dx - dy;
    long x = x1, y = y1;
    for (;;) {
        plot((int)x, (int)y);
        if (x == x2 && y == y2) break;
        long e2 = 2 * err;
        if (e2 > -dy) { err -= dy; x++; }
        if (e2 < dx) { err += dx; y += sy; }
    }
}

static void order(int* a, int* b) {
    if (*a > *b) { int t = *a; *a = *b; *b = t; }
}

static void draw_box(int x1, int y1, int x2, int y2, int filled) {
    order(&x1, &x2);
    order(&y1, &y2);
    if (filled) {
        for (int y = y1 < 0 ? 0 : y1; y <= y2 && y < ega_height; y++) fill_span(y, x1, x2);
        return;
    }
    draw_line(x1, y1, x2, y1);
    draw_line(x1, y2, x2, y2);
    draw_line(x1, y1, x1, y2);
    draw_line(x2, y1, x2, y2);
}

// floor and ceiling of n / d for d > 0.
static long long div_floor(long long n, long long d) {
    long long q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
static long long div_ceil(long long n, long long d) { return -div_floor(-n, d); }

// Filled polygon: every pixel whose centre lies inside the polygon (non-zero winding) or on
// its boundary. Vertices are pixel centres, so the test is exact in integers: a convex
// polygon cut into a fan of pieces fills exactly the pixels of the whole.
static void fill_polygon(const int* px, const int* py, int n) {
    if (n < 1) return;
    int ymin = py[0], ymax = py[0];
    for (int i = 1; i < n; i++) {
        if (py[i] < ymin) ymin = py[i];
        if (py[i] > ymax) ymax = py[i];
    }
    if (ymin < 0) ymin = 0;
    if (ymax >= ega_height) ymax = ega_height - 1;
    struct crossing { long long num, den; int dir; };  // x = num / den (den > 0)
    static crossing cross[block_max_points + 1];
    for (int y = ymin; y <= ymax; y++) {
        int nc = 0;
        for (int i = 0; i < n; i++) {
            int j = (i + 1) % n;
            long long x1 = px[i], y1 = py[i], x2 = px[j], y2 = py[j];
            if (y1 == y2) {
                if (y == y1) {  // a horizontal edge lies on the boundary
                    int a = (int)x1, b = (int)x2;
                    order(&a, &b);
                    fill_span(y, a, b);
                }
                continue;
            }
            long long lo = y1 < y2 ? y1 : y2, hi = y1 < y2 ? y2 : y1;
            if (y < lo || y > hi) continue;
            long long num = x1 * (y2 - y1) + (y - y1) * (x2 - x1), den = y2 - y1;
            if (den < 0) { num = -num; den = -den; }
            if (num % den == 0) {  // the edge passes through a pixel centre of this row
                int xb = (int)(num / den);
                fill_span(y, xb, xb);
            }
            if (y < hi) {  // half-open rule: each vertex counted once
                cross[nc].num = num;
                cross[nc].den = den;
                cross[nc].dir = y2 > y1 ? 1 : -1;
                nc++;
            }
        }
        // Sort the crossings by x (few of them: insertion sort).
        for (int a = 1; a < nc; a++) {
            crossing c = cross[a];
            int b = a - 1;
            while (b >= 0 && cross[b].num * c.den > c.num * cross[b].den) {
                cross[b + 1] = cross[b];
                b--;
            }
            cross[b + 1] = c;
        }
        int wind = 0;
        for (int a = 0; a + 1 < nc; a++) {
            wind += cross[a].dir;
            if (wind == 0) continue;
            long long xa = div_ceil(cross[a].num, cross[a].den);
            long long xb = div_floor(cross[a + 1].num, cross[a + 1].den);
            if (xa <= xb) {
                if (xa < 0) xa = 0;
                if (xb >= ega_width) xb = ega_width - 1;
                fill_span(y, (int)xa, (int)xb);
            }
        }
    }
}

// Points of the ellipse outline around (0, 0) in the first quadrant (midpoint algorithm),
// reported through a callback; the caller mirrors them.
typedef void (*quad_point)(int dx, int dy, void* ctx);

static void ellipse_quadrant(int rx, int ry, quad_point f, void* ctx) {
    if (rx <= 0 || ry <= 0) {
        // A flat ellipse is a line segment.
        if (rx <= 0 && ry <= 0) { f(0, 0, ctx); return; }
        if (rx <= 0) for (int y = 0; y <= ry; y++) f(0, y, ctx);
        else for (int x = 0; x <= rx; x++) f(x, 0, ctx);
        return;
    }
    long long a2 = (long long)rx * rx, b2 = (long long)ry * ry;
    long long x = 0, y = ry;
    long long d = 4 * b2 - 4 * a2 * ry + a2;  // region 1 decision times 4
    while (b2 * x < a2 * y) {
        f((int)x, (int)y, ctx);
        if (d < 0) {
            d += 4 * b2 * (2 * x + 3);
        } else {
            d += 4 * b2 * (2 * x + 3) + 4 * a2 * (-2 * y + 2);
            y--;
        }
        x++;
    }
    // region 2 decision times 4: b2 (2x+1)^2 + 4 a2 (y-1)^2 - 4 a2 b2
    d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y >= 0) {
        f((int)x, (int)y, ctx);
        if (d > 0) {
            d += 4 * a2 * (-2 * y + 3);
        } else {
            d += 4 * b2 * (2 * x + 2) + 4 * a2 * (-2 * y + 3);
            x++;
        }
        y--;
    }
}

// Sector state of one code-19 request.
struct pie_ctx {
    int cx, cy, rx, ry;
    int whole;                // the angles cover the whole ellipse
    double start, span;       // degrees, span in 0 .. 360
    int span_l[2 * 512 + 1];  // per row dy = -ry .. ry: leftmost outline dx (filled form)
    int span_r[2 * 512 + 1];
};

// Angle of (dx, dy) on the ellipse in degrees, counter-clockwise from +x with y up, measured
// on the circle the ellipse is stretched from, so sectors scale with the radii.
static int in_sector(const pie_ctx* p, int dx, int dy) {
    if (p->whole || (dx == 0 && dy == 0)) return 1;
    double a = atan2(-(double)dy * (p->rx > 0 ? p->rx : 1), (double)dx * (p->ry > 0 ? p->ry : 1));
    double deg = a * 180.0 / M_PI;
    double rel = fmod(deg - p->start, 360.0);
    if (rel < 0) rel += 360.0;
    return rel <= p->span + 1e-9;
}

static void pie_outline_point(int dx, int dy, void* v) {
    pie_ctx* p = (pie_ctx*)v;
    const int sx[4] = {1, -1, 1, -1}, sy[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; k++) {
        int x = dx * sx[k], y = dy * sy[k];
        if (in_sector(p, x, y)) plot(p->cx + x, p->cy + y);
    }
}

static void pie_span_point(int dx, int dy, void* v) {
    pie_ctx* p = (pie_ctx*)v;
    for (int s = -1; s <= 1; s += 2) {
        int row = s * dy + p->ry;
        if (row < 0 || row > 2 * p->ry) continue;
        if (-dx < p->span_l[row]) p->span_l[row] = -dx;
        if (dx > p->span_r[row]) p->span_r[row] = dx;
    }
}

static void draw_pie(int cx, int cy, int rx, int ry, int a1, int a2, int filled) {
    if (rx < 0) rx = -rx;
    if (ry < 0) ry = -ry;
    if (rx > 512 || ry > 512) return;  // larger than any screen: nothing sensible to draw
    static pie_ctx p;
    p.cx = cx; p.cy = cy; p.rx = rx; p.ry = ry;
    double span = (double)a2 - a1;
    if (a2 < a1) span += 360.0;
    p.whole = span >= 360.0;
    p.start = a1;
    p.span = span;
    if (!filled) {
        ellipse_quadrant(rx, ry, pie_outline_point, &p);
    } else {
        for (int r = 0; r <= 2 * ry; r++) { p.span_l[r] = 1 << 20; p.span_r[r] = -(1 << 20); }
        ellipse_quadrant(rx, ry, pie_span_point, &p);
        for (int r = 0; r <= 2 * ry; r++) {
            int dy = r - ry, y = cy + dy;
            if (y < 0 || y >= ega_height || p.span_l[r] > p.span_r[r]) continue;
            for (int dx = p.span_l[r]; dx <= p.span_r[r]; dx++)
                if (in_sector(&p, dx, dy)) plot_fill(cx + dx, y);
        }
    }
    if (!p.whole) {
        // The two radii close the sector (and keep a thin sector connected).
        double r1 = a1 * M_PI / 180.0, r2 = (a1 + span) * M_PI / 180.0;
        draw_line(cx, cy, cx + (int)lround(rx * cos(r1)), cy - (int)lround(ry * sin(r1)));
        draw_line(cx, cy, cx + (int)lround(rx * cos(r2)), cy - (int)lround(ry * sin(r2)));
    }
}

static void draw_text(const uint8_t* chars, int n) {
    if (!pen.font_loaded) return;
    for (int i = 0; i < n; i++) {
        const uint8_t* g = pen.font[chars[i]];
        int x0 = pen.x + 8 * i;
        if (x0 >= ega_width) break;
        for (int r = 0; r < pen.font_height; r++) {
            int y = pen.y + r;
            if (y < 0 || y >= ega_height) continue;
            for (int c = 0; c < 8; c++)
                plot_color(x0 + c, y, (g[r] & (0x80 >> c)) ? pen.color : pen.bkcolor);
        }
    }
}

// Code 18: the image is a whole .fnt file; the kernel gives the cell height.
static void select_font(const uint8_t* image, int height) {
    if (!image || memcmp(image, fnt_magic, 4) != 0 || image[4] != 8) return;
    int file_height = image[5];
    int count = image[8] | (image[9] << 8);
    if (file_height < 1 || file_height > fnt_max_height || count < 1 || count > fnt_glyphs) return;
    if (height < 1 || height > fnt_max_height) height = file_height;
    memset(pen.font, 0, sizeof pen.font);
    for (int c = 0; c < count; c++)
        for (int r = 0; r < file_height && r < height; r++)
            pen.font[c][r] = image[fnt_head_size + c * file_height + r];
    pen.font_height = height;
    pen.font_loaded = 1;
}

// Codes 21 and 22 store a rectangle as 4-bit pixels, two per byte (the first in the high
// half), row after row: ceil(w*h/2) bytes, within the (w+1)*((h+1)/2) the callers allocate.
static void get_image(int w, int h, uint8_t* buf) {
    if (!buf || w <= 0 || h <= 0) return;
    long i = 0;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++, i++) {
            int v = ega_pixel(pen.x + c, pen.y + r);
            if (i & 1) buf[i >> 1] = (uint8_t)((buf[i >> 1] & 0xF0) | v);
            else buf[i >> 1] = (uint8_t)(v << 4);
        }
}

static void put_image(int w, int h, int rule, const uint8_t* buf) {
    if (!buf || w <= 0 || h <= 0) return;
    long i = 0;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++, i++) {
            int v = (i & 1) ? (buf[i >> 1] & 15) : (buf[i >> 1] >> 4);
            int x = pen.x + c, y = pen.y + r;
            if (x < 0 || y < 0 || x >= ega_width || y >= ega_height) continue;
            uint8_t* p = &ega_screen.pixels[y][x];
            switch (rule) {
            case 1: *p ^= (uint8_t)v; break;   // XOR
            case 2: *p |= (uint8_t)v; break;   // OR
            case 3: *p &= (uint8_t)v; break;   // AND
            case 4: *p = (uint8_t)(~v & 15); break;  // inverted copy
            default: *p = (uint8_t)v; break;
            }
        }
}

static void reset_pen(void) {
    memset(&pen, 0, sizeof pen);
    pen.color = 15;
    for (int r = 0; r < 16; r++) pen.pattern[r] = 0xFFFF;
}

static void clear_screen(void) {
    memset(ega_screen.pixels, 0, sizeof ega_screen.pixels);
}

// Entering a graphics mode clears the screen and reloads the default palette, as a BIOS mode
// set does. The driver's own mode set also resets its drawing state but keeps the selected
// font, which the programs select once and use across mode changes.
static void set_graphics(int mode, int reset_drawing) {
    clear_screen();
    memcpy(ega_screen.palette, ega_default_palette, sizeof ega_screen.palette);
    ega_screen.text_mode = 0;
    ega_screen.mode = mode;
    ega_screen.sprite_visible = 0;
    if (reset_drawing) {
        pen.color = 15;
        pen.bkcolor = 0;
        pen.rop = ega_rop_replace;
        pen.x = pen.y = 0;
        for (int r = 0; r < 16; r++) pen.pattern[r] = 0xFFFF;
    }
}

static void mode_request(uint8_t* b) {
    int mode = word_at(b, 4);
    if (mode == mode_info_request) {
        const int info[13] = {ega_width, ega_height, 80, 25, ega_colors, 4, 2,
                              ega_screen.mode, ega_screen.text_mode ? 0 : 1, 14, 8, 0, 0};
        for (int i = 0; i < 13; i++) put_word(b, 4 + 2 * i, info[i]);
        return;
    }
    if (mode == 0) {
        ega_screen.text_mode = 1;
        ega_screen.mode = 0;
        ega_screen.sprite_visible = 0;
        put_word(b, 0, 0);
        return;
    }
    set_graphics(mode, 1);
    put_word(b, 0, 0);
}

void ega_request(uint8_t* b) {
    if (!b) return;
    pc_note_request();
    new_request();
    int code = word_at(b, 0);
    int count = word_at(b, 2);
    switch (code) {
    case req_mode: mode_request(b); break;
    case req_clear: clear_screen(); break;
    case req_rop:
        if (word_at(b, 4) == 1) pen.rop = word_at(b, 6) & 3;
        else put_word(b, 6, pen.rop);
        break;
    case req_color: pen.color = word_at(b, 6) & 15; break;
    case req_moveto: pen.x = word_at(b, 6); pen.y = word_at(b, 8); break;
    case req_lineto: {
        int x = word_at(b, 4), y = word_at(b, 6);
        draw_line(pen.x, pen.y, x, y);
        pen.x = x;
        pen.y = y;
        break;
    }
    case req_polyline:
    case req_polygon: {
        if (count < 1) break;
        if (count > block_max_points) count = block_max_points;
        int px[block_max_points], py[block_max_points];
        for (int i = 0; i < count; i++) {
            px[i] = word_at(b, 4 + 4 * i);
            py[i] = word_at(b, 6 + 4 * i);
        }
        if (code == req_polygon) {
            fill_polygon(px, py, count);
        } else if (count == 1) {
            plot(px[0], py[0]);
        } else {
            for (int i = 0; i + 1 < count; i++) draw_line(px[i], py[i], px[i + 1], py[i + 1]);
        }
        break;
    }
    case req_box:
    case req_fillbox:
        draw_box(word_at(b, 4), word_at(b, 6), word_at(b, 8), word_at(b, 10), code == req_fillbox);
        break;
    case req_bkcolor: pen.bkcolor = word_at(b, 6) & 15; break;
    case req_pattern:
        for (int r = 0; r < 16; r++) pen.pattern[r] = (uint16_t)word_at(b, 4 + 2 * r);
        break;
    case req_set16:
    case req_set39:
        break;  // no visible effect on this adapter
    case req_text:
        if (count > block_max_text) count = block_max_text;
        if (count > 0) draw_text(b + 4, count);
        break;
    case req_font:
        select_font((const uint8_t*)far_join((uint16_t)word_at(b, 4), (uint16_t)word_at(b, 6)),
                    word_at(b, 8));
        break;
    case req_pie:
        draw_pie(word_at(b, 6), word_at(b, 8), word_at(b, 10), word_at(b, 12), word_at(b, 14),
                 word_at(b, 16), word_at(b, 18) != 0);
        break;
    case req_getimage:
        get_image(word_at(b, 4), word_at(b, 6),
                  (uint8_t*)far_join((uint16_t)word_at(b, 10), (uint16_t)word_at(b, 12)));
        break;
    case req_putimage:
        put_image(word_at(b, 4), word_at(b, 6), word_at(b, 8),
                  (const uint8_t*)far_join((uint16_t)word_at(b, 10), (uint16_t)word_at(b, 12)));
        break;
    case req_pixel: plot(word_at(b, 4), word_at(b, 6)); break;
    case req_sprite:
        switch (word_at(b, 4)) {
        case 0: ega_screen.sprite_x = word_at(b, 6); ega_screen.sprite_y = word_at(b, 8); break;
        case 1: ega_screen.sprite_visible = 1; break;
        case 2: ega_screen.sprite_visible = 0; break;
        case 4: memcpy(ega_screen.sprite_mask, b + 6, sizeof ega_screen.sprite_mask); break;
        default: break;
        }
        break;
    default:
        break;
    }
    put_word(b, 0, 0);  // the driver's answer: done
    ega_screen.generation++;
}

void ega_reset(void) {
    clear_screen();
    memcpy(ega_screen.palette, ega_default_palette, sizeof ega_screen.palette);
    ega_screen.text_mode = 1;
    ega_screen.mode = 0;
    ega_screen.sprite_visible = 0;
    ega_screen.sprite_x = ega_screen.sprite_y = 0;
    memset(ega_screen.sprite_mask, 0, sizeof ega_screen.sprite_mask);
    ega_screen.generation++;
    reset_pen();
}

struct ega_kept {
    ega_state screen;
    ega_pen pen;
};

ega_kept* ega_keep(void) {
    ega_kept* k = (ega_kept*)malloc(sizeof(ega_kept));
    if (!k) return NULL;
    memcpy(&k->screen, &ega_screen, sizeof ega_screen);
    k->pen = pen;
    return k;
}

void ega_put_back(ega_kept* kept) {
    if (!kept) return;
    uint32_t generation = ega_screen.generation;
    memcpy(&ega_screen, &kept->screen, sizeof ega_screen);
    pen = kept->pen;
    // The screen shows something else again: a presenter must not take it for unchanged.
    ega_screen.generation = generation + 1;
    free(kept);
}

int ega_enter_graphics(void) {
    if (!ega_screen.text_mode) return 0;
    set_graphics(1, 0);
    ega_screen.generation++;
    return 1;
}

int ega_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= ega_width || y >= ega_height) return 0;
    return ega_screen.pixels[y][x];
}

// The sprite: mask 2 pixels in white, the rest of mask 1 (the band around them) in black,
// the screen elsewhere.
void ega_compose(uint8_t* out) {
    memcpy(out, ega_screen.pixels, sizeof ega_screen.pixels);
    if (!ega_screen.sprite_visible || ega_screen.text_mode) return;
    for (int r = 0; r < 16; r++) {
        int y = ega_screen.sprite_y + r;
        if (y < 0 || y >= ega_height) continue;
        unsigned m1 = (ega_screen.sprite_mask[0][r][0] << 8) | ega_screen.sprite_mask[0][r][1];
        unsigned m2 = (ega_screen.sprite_mask[1][r][0] << 8) | ega_screen.sprite_mask[1][r][1];
        for (int c = 0; c < 16; c++) {
            int x = ega_screen.sprite_x + c;
            if (x < 0 || x >= ega_width) continue;
            unsigned bit = 0x8000u >> c;
            if (m2 & bit) out[y * ega_width + x] = 15;
            else if (m1 & bit) out[y * ega_width + x] = 0;
        }
    }
}

void ega_touch(void) {
    ega_screen.generation++;
    pc_note_request();
}
