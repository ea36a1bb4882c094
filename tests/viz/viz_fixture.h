// Helpers of the visualizer core tests: a set record made from facet and vertex arrays without
// files, and a slow reference slice (the box clipped by each half-plane in turn, in double).
#ifndef KELVO_TESTS_VIZ_VIZ_FIXTURE_H
#define KELVO_TESTS_VIZ_VIZ_FIXTURE_H

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "viz/viz_set.h"

// A polytope given by facets: row k < n of each facet is the coefficient of criterion k, then
// the constant term; y lies inside when every sum_k a_k y_k + c <= 0.
struct facet_set {
    int n;
    std::vector<std::vector<float>> facets;   // each n + 1 floats
    std::vector<std::vector<float>> points;   // each n floats (vertices for ranges and means)
};

// Puts the polytope into set record k as a loaded set (no description block).
inline void attach_set(int k, const facet_set& fs)
{
    set_record* r = &viz.set_records[k];
    const int n = fs.n, m = (int)fs.facets.size();
    const int v = fs.points.empty() ? 1 : (int)fs.points.size();
    set_data* d = (set_data*)calloc(1, sizeof(set_data));
    d->crit_count = (int16_t)n;
    for (int i = 0; i < n; i++) snprintf(d->names[i], sizeof d->names[i], "C%d", i + 1);
    d->facet_count = (int16_t)m;
    d->point_count = (int16_t)v;
    d->facets = (float*)calloc((size_t)(n + 1) * m + 1, sizeof(float));
    d->estimates = (float*)calloc((size_t)m + 1, sizeof(float));
    d->points = (float*)calloc((size_t)n * v + 1, sizeof(float));
    for (int j = 0; j < m; j++)
        for (int r2 = 0; r2 <= n; r2++) d->facets[(size_t)r2 * m + j] = fs.facets[j][r2];
    for (int p = 0; p < (int)fs.points.size(); p++)
        for (int c = 0; c < n; c++) d->points[(size_t)c * v + p] = fs.points[p][c];
    r->data = d;
    r->n = (int16_t)n;
    r->state = set_loaded;
    r->current = (float*)calloc((size_t)n, sizeof(float));
    r->minimum = (float*)calloc((size_t)n, sizeof(float));
    r->maximum = (float*)calloc((size_t)n, sizeof(float));
    r->mean = (float*)calloc((size_t)n, sizeof(float));
    r->crit_map = (int16_t*)calloc((size_t)n, sizeof(int16_t));
    for (int c = 0; c < n; c++) {
        float lo = INFINITY, hi = -INFINITY, sum = 0;
        for (const auto& p : fs.points) {
            lo = fminf(lo, p[c]);
            hi = fmaxf(hi, p[c]);
            sum += p[c];
        }
        if (fs.points.empty()) lo = hi = 0;
        r->minimum[c] = lo;
        r->maximum[c] = hi;
        r->mean[c] = fs.points.empty() ? 0 : sum / (float)fs.points.size();
        r->current[c] = r->mean[c];
    }
}

struct ref_point {
    double x, y;
};

// The slice of fs at point z (x and y entries ignored) inside the box, by clipping the box with
// every facet's half-plane in turn.
inline std::vector<ref_point> reference_slice(const facet_set& fs, int xc, int yc,
                                              const std::vector<float>& z, double x_lo,
                                              double x_hi, double y_lo, double y_hi)
{
    std::vector<ref_point> poly = {{x_lo, y_lo}, {x_hi, y_lo}, {x_hi, y_hi}, {x_lo, y_hi}};
    for (const auto& f : fs.facets) {
        double r = f[fs.n];
        for (int k = 0; k < fs.n; k++)
            if (k != xc && k != yc) r += (double)f[k] * z[k];
        const double a = f[xc], b = f[yc];
        std::vector<ref_point> out;
        for (size_t i = 0; i < poly.size(); i++) {
            const ref_point p = poly[i], q = poly[(i + 1) % poly.size()];
            const double vp = a * p.x + b * p.y + r, vq = a * q.x + b * q.y + r;
            if (vp <= 0) out.push_back(p);
            if ((vp < 0 && vq > 0) || (vp > 0 && vq < 0)) {
                const double t = vp / (vp - vq);
                out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
            }
        }
        poly = out;
        if (poly.empty()) break;
    }
    return poly;
}

inline double ref_area(const std::vector<ref_point>& p)
{
    double s = 0;
    for (size_t i = 0; i < p.size(); i++) {
        const ref_point a = p[i], b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

#endif
