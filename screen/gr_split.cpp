// Splitting of long polylines and filled polygons into pieces that fit one request block.
// Called by gr_poly (gr_kernel.cpp) when a caller sends more than 49 points.
//
// design: a polyline is cut into runs that share their end points, so every segment is drawn
// once. A fill is cut so that the pieces cover exactly the polygon's region: a convex polygon
// (every slice polygon of the visualizer) becomes a fan around its first vertex; a simple
// polygon that is not convex is cut into ear triangles; both use only the caller's own vertices,
// so no rounding enters and a driver that fills closed regions draws the same pixels. A
// self-intersecting polygon has no such cut into its own vertices; it is sent as one-pixel rows
// by the even-odd rule at pixel centres, with the pixels its edges pass through.
// Pieces meet along shared edges, so under the XOR rule those pixels are drawn twice; the
// programs fill only with the replace rule.
#include "screen/gr_split.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

int split_polyline(const int16_t* xy, int n, int max_points, split_sink sink, void* ctx)
{
    if (max_points < 2) max_points = 2;
    if (n <= max_points) {
        sink(piece_polyline, xy, n, ctx);
        return 1;
    }
    int pieces = 0;
    for (int first = 0; first < n - 1; first += max_points - 1) {
        int count = n - first;
        if (count > max_points) count = max_points;
        sink(piece_polyline, xy + 2 * first, count, ctx);
        pieces++;
    }
    return pieces;
}

// Cross product of (b - a) and (c - a); exact in 64 bits for 16-bit coordinates.
static int64_t cross(const int16_t* a, const int16_t* b, const int16_t* c)
{
    return (int64_t)(b[0] - a[0]) * (c[1] - a[1]) - (int64_t)(b[1] - a[1]) * (c[0] - a[0]);
}

static int same_point(const int16_t* a, const int16_t* b)
{
    return a[0] == b[0] && a[1] == b[1];
}

int split_is_convex(const int16_t* xy, int n)
{
    if (n < 3) return 1;
    int sign = 0;
    double turning = 0.0;
    for (int i = 0; i < n; i++) {
        const int16_t* a = xy + 2 * i;
        const int16_t* b = xy + 2 * ((i + 1) % n);
        const int16_t* c = xy + 2 * ((i + 2) % n);
        int64_t t = cross(a, b, c);
        if (t != 0) {
            int s = t > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return 0;
            sign = s;
        }
        // A polygon that winds round twice turns one way all along yet is not convex: the sum of
        // its turning angles tells.
        if (!same_point(a, b) && !same_point(b, c)) {
            double a1 = atan2((double)(b[1] - a[1]), (double)(b[0] - a[0]));
            double a2 = atan2((double)(c[1] - b[1]), (double)(c[0] - b[0]));
            double d = a2 - a1;
            while (d > M_PI) d -= 2 * M_PI;
            while (d < -M_PI) d += 2 * M_PI;
            turning += d;
        }
    }
    return fabs(turning) < 3 * M_PI;
}

// Whether r lies within the bounding box of segment pq (so on it, when the three are collinear).
static int on_segment(const int16_t* p, const int16_t* q, const int16_t* r)
{
    return r[0] >= (p[0] < q[0] ? p[0] : q[0]) && r[0] <= (p[0] > q[0] ? p[0] : q[0]) &&
           r[1] >= (p[1] < q[1] ? p[1] : q[1]) && r[1] <= (p[1] > q[1] ? p[1] : q[1]);
}

// Whether segments ab and cd share a point.
static int segments_meet(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* d)
{
    int64_t d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 1;
    if (d1 == 0 && on_segment(c, d, a)) return 1;
    if (d2 == 0 && on_segment(c, d, b)) return 1;
    if (d3 == 0 && on_segment(a, b, c)) return 1;
    if (d4 == 0 && on_segment(a, b, d)) return 1;
    return 0;
}

int split_self_intersects(const int16_t* xy, int n)
{
    if (n < 3) return 0;
    for (int i = 0; i < n; i++) {
        const int16_t* a = xy + 2 * i;
        const int16_t* b = xy + 2 * ((i + 1) % n);
        // Neighbouring edges share a point; they only count when one folds back over the other.
        const int16_t* c = xy + 2 * ((i + 2) % n);
        if (cross(a, b, c) == 0 &&
            (int64_t)(b[0] - a[0]) * (c[0] - b[0]) + (int64_t)(b[1] - a[1]) * (c[1] - b[1]) < 0)
            return 1;
        for (int j = i + 2; j < n; j++) {
            if (i == 0 && j == n - 1) continue;
            const int16_t* p = xy + 2 * j;
            const int16_t* q = xy + 2 * ((j + 1) % n);
            if (segments_meet(a, b, p, q)) return 1;
        }
    }
    return 0;
}

static void fan(const int16_t* xy, int n, int max_points, split_sink sink, void* ctx, int16_t* buf)
{
    for (int k = 1; k < n - 1; k += max_points - 2) {
        int count = n - k;
        if (count > max_points - 1) count = max_points - 1;
        buf[0] = xy[0];
        buf[1] = xy[1];
        memcpy(buf + 2, xy + 2 * k, sizeof(int16_t) * 2 * count);
        sink(piece_polygon, buf, count + 1, ctx);
    }
}

// Whether p lies inside or on triangle abc (abc turning the way of orient).
static int in_triangle(const int16_t* a, const int16_t* b, const int16_t* c, const int16_t* p,
                       int orient)
{
    int64_t d1 = cross(a, b, p) * orient, d2 = cross(b, c, p) * orient, d3 = cross(c, a, p) * orient;
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Cuts ears off a simple polygon. Result 1 done, 0 when no ear was found (not simple after all).
static int ears(const int16_t* xy, int n, split_sink sink, void* ctx)
{
    int* next = (int*)malloc(sizeof(int) * n);
    int* prev = (int*)malloc(sizeof(int) * n);
    if (!next || !prev) {
        free(next);
        free(prev);
        return 0;
    }
    int64_t area = 0;
    for (int i = 0; i < n; i++) {
        next[i] = (i + 1) % n;
        prev[i] = (i + n - 1) % n;
        const int16_t* a = xy + 2 * i;
        const int16_t* b = xy + 2 * next[i];
        area += (int64_t)a[0] * b[1] - (int64_t)b[0] * a[1];
    }
    int orient = area > 0 ? 1 : -1;
    int left = n, cur = 0, tried = 0, ok = 1;
    while (left > 3) {
        int p = prev[cur], q = next[cur];
        const int16_t* a = xy + 2 * p;
        const int16_t* b = xy + 2 * cur;
        const int16_t* c = xy + 2 * q;
        int64_t turn = cross(a, b, c) * orient;
        int ear = turn >= 0;
        if (ear && turn > 0) {
            for (int r = next[q]; r != p; r = next[r]) {
                const int16_t* v = xy + 2 * r;
                if (same_point(v, a) || same_point(v, b) || same_point(v, c)) continue;
                if (in_triangle(a, b, c, v, orient)) {
                    ear = 0;
                    break;
                }
            }
        }
        if (ear) {
            // A straight vertex (turn 0) adds nothing: the edge from p to q covers its pixels.
            if (turn > 0) {
                int16_t tri[6] = {a[0], a[1], b[0], b[1], c[0], c[1]};
                sink(piece_polygon, tri, 3, ctx);
            }
            next[p] = q;
            prev[q] = p;
            left--;
            cur = p;
            tried = 0;
        } else {
            cur = q;
            if (++tried > left) {
                ok = 0;
                break;
            }
        }
    }
    if (ok) {
        int16_t tri[6] = {xy[2 * prev[cur]], xy[2 * prev[cur] + 1], xy[2 * cur], xy[2 * cur + 1],
                          xy[2 * next[cur]], xy[2 * next[cur] + 1]};
        sink(piece_polygon, tri, 3, ctx);
    }
    free(next);
    free(prev);
    return ok;
}

static int compare_double(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

static void emit_span(int x1, int x2, int y, split_sink sink, void* ctx)
{
    if (x1 > x2) return;
    int16_t s[4] = {(int16_t)x1, (int16_t)y, (int16_t)x2, (int16_t)y};
    sink(piece_span, s, 2, ctx);
}

// Even-odd rows at pixel centres plus the pixels each edge passes through in each row.
static void spans(const int16_t* xy, int n, split_sink sink, void* ctx)
{
    int ymin = xy[1], ymax = xy[1];
    for (int i = 1; i < n; i++) {
        if (xy[2 * i + 1] < ymin) ymin = xy[2 * i + 1];
        if (xy[2 * i + 1] > ymax) ymax = xy[2 * i + 1];
    }
    double* xs = (double*)malloc(sizeof(double) * n);
    if (!xs) return;
    for (int y = ymin; y <= ymax; y++) {
        int m = 0;
        for (int i = 0; i < n; i++) {
            const int16_t* a = xy + 2 * i;
            const int16_t* b = xy + 2 * ((i + 1) % n);
            int lo = a[1] < b[1] ? a[1] : b[1], hi = a[1] < b[1] ? b[1] : a[1];
            if (y < lo || y > hi) continue;
            if (a[1] == b[1]) {
                emit_span(a[0] < b[0] ? a[0] : b[0], a[0] < b[0] ? b[0] : a[0], y, sink, ctx);
                continue;
            }
            double x = a[0] + (double)(y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            int px = (int)floor(x + 0.5);
            emit_span(px, px, y, sink, ctx);
            if (y < hi && y >= lo) xs[m++] = x;
        }
        qsort(xs, m, sizeof(double), compare_double);
        for (int k = 0; k + 1 < m; k += 2)
            emit_span((int)ceil(xs[k]), (int)floor(xs[k + 1]), y, sink, ctx);
    }
    free(xs);
}

int split_fill(const int16_t* xy, int n, int max_points, split_sink sink, void* ctx)
{
    if (max_points < 3) max_points = 3;
    if (n <= max_points) {
        sink(piece_polygon, xy, n, ctx);
        return split_whole;
    }
    int16_t* pts = (int16_t*)malloc(sizeof(int16_t) * 2 * n);
    int16_t* buf = (int16_t*)malloc(sizeof(int16_t) * 2 * max_points);
    if (!pts || !buf) {
        free(pts);
        free(buf);
        return split_whole;
    }
    int m = 0;
    for (int i = 0; i < n; i++) {
        if (m > 0 && same_point(pts + 2 * (m - 1), xy + 2 * i)) continue;
        pts[2 * m] = xy[2 * i];
        pts[2 * m + 1] = xy[2 * i + 1];
        m++;
    }
    while (m > 1 && same_point(pts, pts + 2 * (m - 1))) m--;
    int how;
    if (m <= max_points) {
        sink(piece_polygon, pts, m, ctx);
        how = split_whole;
    } else if (split_is_convex(pts, m)) {
        fan(pts, m, max_points, sink, ctx, buf);
        how = split_fan;
    } else if (!split_self_intersects(pts, m) && ears(pts, m, sink, ctx)) {
        how = split_ears;
    } else {
        spans(pts, m, sink, ctx);
        how = split_spans;
    }
    free(pts);
    free(buf);
    return how;
}
