// Slice benchmark: the visualizer's sweep over its cached half-plane system against Qhull's
// halfspace intersection of the same half-planes (box and facets at the slice point), for
// random polytopes of 50, 250 and 1000 facets in 3 and 4 criteria; then the computation of one
// large-map redraw: 11 slices after a change of the slice criterion's value; then large sets
// whose slices meet few of their facets (bodies of 1,000 ... 20,000 facets with vertices).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <random>
#include <vector>

#include "libqhull_r/qhull_ra.h"
#include "viz/slice.h"
#include "viz/viz_set.h"

using bench_clock = std::chrono::steady_clock;

static double seconds_since(bench_clock::time_point t0)
{
    return std::chrono::duration<double>(bench_clock::now() - t0).count();
}

// A random bounded polytope around the origin: the sides of a tilted cube and m - 2n facets
// tangent to random directions, stored into set record 0.
static void make_set(int n, int m, unsigned seed)
{
    // The seed alone decides the body. Callers pass n * 1000 + m or the same sum for 1000 facets,
    // so repeated runs time the same facets.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1), pos(0.6, 1);
    std::vector<std::vector<float>> f;
    for (int j = 0; j < m; j++) {
        std::vector<double> w(n);
        double norm = 0, rho = 1;
        // The first 2n normals are axes tilted by up to 0.1 in their other components: rows 0 and
        // 1 face down and up the first axis, rows 2 and 3 the second, with rho left at 1. Later
        // rows take a free direction and a rho of at least 0.6, so they may cut into the cube but
        // do not reach the origin.
        for (int i = 0; i < n; i++) w[i] = j < 2 * n ? 0.1 * u(rng) : u(rng);
        if (j < 2 * n) w[j / 2] = j % 2 ? 1 : -1;
        else rho = pos(rng);
        for (double x : w) norm += x * x;
        norm = sqrt(norm);
        std::vector<float> row(n + 1);
        // The factors 1, 1.5, 2 and 2.5 come after the normalisation, so stored rows are not of
        // unit length and the body is narrower along the later axes. A row means a y - rho <= 0;
        // the negative last entry keeps the origin strictly inside.
        for (int i = 0; i < n; i++) row[i] = (float)(w[i] / norm * (1 + 0.5 * i));
        row[n] = (float)-rho;
        f.push_back(row);
    }
    viz_tables_reset();
    set_record* r = &viz.set_records[0];
    set_data* d = (set_data*)calloc(1, sizeof(set_data));
    d->crit_count = (int16_t)n;
    d->facet_count = (int16_t)m;
    d->point_count = 1;
    d->facets = (float*)calloc((size_t)(n + 1) * m, sizeof(float));
    d->estimates = (float*)calloc((size_t)m, sizeof(float));
    // The single zero-filled point is the origin; the polytope's real vertices are not computed
    // here.
    d->points = (float*)calloc((size_t)n, sizeof(float));
    // The record keeps facets by column: coefficient k of facet j sits at k * m + j and column n
    // holds the offsets. halfspaces reads the same layout, so both must change together.
    for (int j = 0; j < m; j++)
        for (int k = 0; k <= n; k++) d->facets[(size_t)k * m + j] = f[j][k];
    r->data = d;
    r->n = (int16_t)n;
    r->state = set_loaded;
}

// A body of revolution of K rings of N vertices (heights 0 .. 5, a concave radius profile)
// joined by trapezoids and closed at both ends, with its vertices, into set record 0.
static void make_ring_set(int N, int K)
{
    const double pi = acos(-1.0);
    auto ring = [&](int k, int i, double* p) {
        // The radius is about 4.47 at both ends and at most 10 between them, so a box of 11 each
        // way contains every ring. Because the profile is concave the body is convex, and the
        // plane of each trapezoid bounds all of it.
        const double z = 5.0 * k / (K - 1), r = 2.0 + 8.0 * sin(pi * (0.1 + 0.8 * k / (K - 1)));
        p[0] = r * cos(2 * pi * i / N);
        p[1] = r * sin(2 * pi * i / N);
        p[2] = z;
    };
    std::vector<std::vector<float>> f;
    for (int k = 0; k + 1 < K; k++)
        for (int i = 0; i < N; i++) {
            double p[3], q[3], u[3], e1[3], e2[3], w[3];
            ring(k, i, p);
            // For i = N - 1 this asks for index N, which the cosine and sine bring back to vertex
            // 0 up to rounding, so the band closes without a modulo.
            ring(k, i + 1, q);
            ring(k + 1, i, u);
            for (int c = 0; c < 3; c++) e1[c] = q[c] - p[c], e2[c] = u[c] - p[c];
            w[0] = e1[1] * e2[2] - e1[2] * e2[1];
            w[1] = e1[2] * e2[0] - e1[0] * e2[2];
            w[2] = e1[0] * e2[1] - e1[1] * e2[0];
            // The normal must point outward. Only its horizontal part is compared with p, because
            // the vertical part changes sign where the profile goes from widening to narrowing.
            if (w[0] * p[0] + w[1] * p[1] < 0)
                for (double& x : w) x = -x;
            const double len = sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            // The offset is minus the normal's product with p, so p lies on the plane and inner
            // points give a negative value, the sign convention make_set uses too.
            f.push_back({(float)(w[0] / len), (float)(w[1] / len), (float)(w[2] / len),
                         (float)(-(w[0] * p[0] + w[1] * p[1] + w[2] * p[2]) / len)});
        }
    f.push_back({0, 0, -1, 0});
    f.push_back({0, 0, 1, -5});
    viz_tables_reset();
    // The record counts facets and points in int16_t, so N * (K - 1) + 2 and N * K must not pass
    // 32767. The largest set in main, 200 by 101, gives 20002 facets and 20200 vertices.
    const int n = 3, m = (int)f.size(), v = N * K;
    set_record* r = &viz.set_records[0];
    set_data* d = (set_data*)calloc(1, sizeof(set_data));
    d->crit_count = (int16_t)n;
    d->facet_count = (int16_t)m;
    d->point_count = (int16_t)v;
    d->facets = (float*)calloc((size_t)(n + 1) * m, sizeof(float));
    d->estimates = (float*)calloc((size_t)m, sizeof(float));
    d->points = (float*)calloc((size_t)n * v, sizeof(float));
    for (int j = 0; j < m; j++)
        for (int k = 0; k <= n; k++) d->facets[(size_t)k * m + j] = f[j][k];
    for (int k = 0; k < K; k++)
        for (int i = 0; i < N; i++) {
            double p[3];
            ring(k, i, p);
            for (int c = 0; c < n; c++) d->points[(size_t)c * v + k * N + i] = (float)p[c];
        }
    r->data = d;
    r->n = (int16_t)n;
    r->state = set_loaded;
}

// The half-planes of the slice at z as Qhull takes them: a_x, a_y, offset with
// a_x x + a_y y + offset <= 0; the box sides first.
static std::vector<coordT> halfspaces(const float* z, const float box[4])
{
    const set_data* d = viz.set_records[0].data;
    const int n = d->crit_count, m = d->facet_count;
    // The box is ordered low x, high x, low y, high y. A lower bound x >= box[0] becomes -x +
    // box[0] <= 0, which is why the low sides enter with their sign unchanged.
    std::vector<coordT> h = {1, 0, -box[1], 0, 1, -box[3], -1, 0, box[0], 0, -1, box[2]};
    for (int j = 0; j < m; j++) {
        double r = d->facets[(size_t)n * m + j];
        // With z fixed, the terms of criteria 2 and up are constants and join the offset; z[0] and
        // z[1] are not read. The sum is kept in double although the facets are float.
        for (int k = 2; k < n; k++) r += (double)d->facets[(size_t)k * m + j] * z[k];
        h.push_back(d->facets[j]);
        h.push_back(d->facets[(size_t)m + j]);
        h.push_back(r);
    }
    return h;
}

// Qhull's intersection of the half-planes around the feasible point (fx, fy). Result: its
// vertex count (0 when Qhull fails).
static int qhull_slice(std::vector<coordT> h, double fx, double fy)
{
    qhT qh_storage;
    qhT* qh = &qh_storage;
    qh_zero(qh, stderr);
    char options[80];
    // The H option asks for a halfspace intersection and gives the point it is built around, which
    // must lie strictly inside every half-plane. Seventeen digits carry the doubles through the
    // text unchanged.
    snprintf(options, sizeof options, "qhull H%.17g,%.17g", fx, fy);
    int count = 0;
    // The dimension is 3 because a half-plane counts as two coefficients and an offset. False
    // tells Qhull that it does not own the array, so the vector parameter frees it.
    if (qh_new_qhull(qh, 3, (int)(h.size() / 3), h.data(), False, options, NULL, stderr) == 0) {
        facetT* facet;
        volatile double sink = 0;
        // Qhull builds the hull of the dual points, so each dual facet stands for one vertex of
        // the slice. The macro relies on the variables being called qh and facet. An offset too
        // close to zero would put the vertex at infinity, and such a facet is not counted.
        FORALLfacets {
            if (facet->offset < -qh->MINdenom) {
                // Dividing by the offset and adding the interior point turns the dual facet back
                // into x and y. The volatile sum makes the compiler keep this work, so that it is
                // part of the measured time.
                sink += facet->normal[0] / -facet->offset + qh->feasible_point[0];
                sink += facet->normal[1] / -facet->offset + qh->feasible_point[1];
                count++;
            }
        }
        (void)sink;
    }
    // Both calls are needed, also after a failed run: the first frees the long memory blocks, the
    // second the short ones.
    qh_freeqhull(qh, !qh_ALL);
    int curlong, totlong;
    qh_memfreeshort(qh, &curlong, &totlong);
    return count;
}

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? atoi(argv[1]) : 2000;
    // atoi gives 0 for text that is no number, so a mistyped argument ends here as well.
    if (reps < 1) {
        fprintf(stderr, "usage: slices_bench [REPETITIONS]\n");
        return 1;
    }
    static const int sizes[] = {50, 250, 1000};
    const float box[4] = {-2.5f, 2.5f, -2.5f, 2.5f};
    printf("one slice: the sweep over the cached system (with the right-hand sides moved to the\n"
           "slice point) against Qhull's halfspace intersection; %d slices each\n", reps);
    printf("%-10s %7s %9s %12s %12s %8s\n", "criteria", "facets", "vertices", "sweep us", "qhull us", "ratio");
    double worst_ratio = 1e30;
    for (int n = 3; n <= 4; n++) {
        for (int m : sizes) {
            make_set(n, m, (unsigned)(n * 1000 + m));
            // The projection is prepared before the clock starts, so the sweep's time covers
            // moving the right-hand sides and intersecting, but not building the cached system.
            if (prepare_projection(0, 0, 1) != 0) return 1;
            float z[4] = {0, 0, 0.1f, -0.05f};
            slice_poly p = {0, 0};
            std::vector<std::vector<float>> pts;
            for (int i = 0; i < 16; i++) {
                // Eight values from 0.1 to 0.24 are used, so points 8 to 15 repeat points 0 to 7.
                z[2] = 0.1f + 0.02f * (float)(i % 8);
                pts.push_back(std::vector<float>(z, z + 4));
            }
            // The sweep: alternate slice values, so that every slice moves the right-hand sides.
            set_slice_box(0, box[0], box[1], box[2], box[3]);
            int verts = 0;
            auto t0 = bench_clock::now();
            for (int k = 0; k < reps; k++) {
                shift_slice_point(0, pts[k % 16].data());
                verts += intersect_halfplanes(0, &p);
            }
            const double sweep_s = seconds_since(t0) / reps;
            // Qhull on the same half-planes, from a feasible point inside each slice.
            std::vector<std::vector<coordT>> hs;
            std::vector<double> fx, fy;
            for (int i = 0; i < 16; i++) {
                shift_slice_point(0, pts[i].data());
                intersect_halfplanes(0, &p);
                // The mean of a polygon's vertices lies inside it, which gives Qhull its interior
                // point. The slices are not empty: scaled by 2 and 2.5, the largest z of 0.24 and
                // -0.05 has length about 0.496, below the smallest rho of 0.6, so (0, 0) lies in
                // each.
                double cx = 0, cy = 0;
                for (int v = 0; v < p.count; v++) cx += p.xy[2 * v], cy += p.xy[2 * v + 1];
                fx.push_back(cx / p.count);
                fy.push_back(cy / p.count);
                hs.push_back(halfspaces(pts[i].data(), box));
            }
            // Qhull gets a tenth of the repetitions but at least 20, so 200 for the default 2000;
            // both times are divided by their own count.
            const int qreps = reps / 10 > 20 ? reps / 10 : 20;
            int qverts = 0;
            t0 = bench_clock::now();
            for (int k = 0; k < qreps; k++) qverts += qhull_slice(hs[k % 16], fx[k % 16], fy[k % 16]);
            const double qhull_s = seconds_since(t0) / qreps;
            const double ratio = qhull_s / sweep_s;
            if (ratio < worst_ratio) worst_ratio = ratio;
            printf("%-10d %7d %9.1f %12.2f %12.2f %7.1fx\n", n, m, (double)verts / reps, sweep_s * 1e6,
                   qhull_s * 1e6, ratio);
            // The averages are whole numbers and the two loops may weight the 16 points
            // differently (200 calls make 12.5 passes), so a gap of up to 2 is accepted. An
            // average of 0 from Qhull skips the note.
            if (qverts / qreps != 0 && abs(qverts / qreps - verts / reps) > 2)
                printf("  (vertex counts differ: sweep %d, qhull %d)\n", verts / reps, qverts / qreps);
            slice_poly_free(&p);
        }
    }
    printf("smallest ratio qhull / sweep: %.1fx (aim: 20x or more)\n\n", worst_ratio);

    // A large-map redraw after the slice criterion's value changed: 11 slices, each moving one
    // term of every right-hand side.
    printf("large-map redraw: 11 slices after a change of the slice value\n");
    for (int n = 3; n <= 4; n++) {
        // The seed matches the first table's, so this is the same body as its row of 1000 facets.
        make_set(n, 1000, (unsigned)(n * 1000 + 1000));
        if (prepare_projection(0, 0, 1) != 0) return 1;
        set_slice_box(0, box[0], box[1], box[2], box[3]);
        slice_poly p = {0, 0};
        const int redraws = reps / 10 > 50 ? reps / 10 : 50;
        float z[4] = {0, 0, 0, 0.05f};
        auto t0 = bench_clock::now();
        for (int k = 0; k < redraws; k++) {
            // With 4 criteria this alternates the fixed value between 0.05 and 0.06 from map to
            // map, so the first slice of a map differs from the slice before it in both z[2] and
            // z[3].
            z[3] = 0.05f + 0.01f * (float)(k % 2);
            for (int s = 0; s < 11; s++) {
                z[2] = -0.4f + 0.08f * (float)s;
                shift_slice_point(0, z);
                intersect_halfplanes(0, &p);
            }
        }
        const double map_s = seconds_since(t0) / redraws;
        // The vertices are counted in a separate pass after the clock has been read.
        int verts = 0;
        for (int s = 0; s < 11; s++) {
            z[2] = -0.4f + 0.08f * (float)s;
            shift_slice_point(0, z);
            verts += intersect_halfplanes(0, &p);
        }
        printf("  %d criteria, 1000 facets: %.3f ms per map, %d vertices in its 11 slices (aim: below 2 ms)\n",
               n, map_s * 1e3, verts);
        slice_poly_free(&p);
    }
    // Large sets: a slice of the height meets the trapezoids of one band only.
    printf("\nlarge sets (bodies of revolution with their vertices): 11 slices of the height; the sweep\n"
           "over the facets a slice meets, over every facet, and Qhull's halfspace intersection\n");
    printf("%7s %9s %10s %12s %12s %12s %8s %8s\n", "facets", "vertices", "ranges ms", "sweep us",
           "all us", "qhull us", "ratio", "all");
    static const int rings[][2] = {{50, 21}, {100, 51}, {160, 94}, {200, 101}};
    double worst_large = 1e30;
    for (const auto& nk : rings) {
        make_ring_set(nk[0], nk[1]);
        const float big_box[4] = {-11, 11, -11, 11};
        viz.slice_ranges = 1;
        // Here the preparation itself is timed, with slice_ranges on, and printed in the ranges
        // column.
        auto t0 = bench_clock::now();
        if (prepare_projection(0, 0, 1) != 0) return 1;
        const double ranges_s = seconds_since(t0);
        set_slice_box(0, big_box[0], big_box[1], big_box[2], big_box[3]);
        slice_poly p = {0, 0};
        float z[3] = {0, 0, 0};
        const int slices = 11, rounds = reps / 20 > 10 ? reps / 20 : 10;
        int verts = 0;
        t0 = bench_clock::now();
        for (int k = 0; k < rounds; k++)
            for (int s = 0; s < slices; s++) {
                // The heights run from 0.2 to 4.8, so they stay clear of the end caps at 0 and 5.
                // With 50 by 21 a band is 0.25 high, and height 0.66 crosses band 2 alone: 50 of
                // the 1002 facets.
                z[2] = 0.2f + 0.46f * (float)s;
                shift_slice_point(0, z);
                verts += intersect_halfplanes(0, &p);
            }
        const double fast_s = seconds_since(t0) / (rounds * slices);
        // For the sweep over every facet the projection is freed and prepared again with the flag
        // off, and the box is set again before timing.
        viz.slice_ranges = 0;
        free_projection(0);
        if (prepare_projection(0, 0, 1) != 0) return 1;
        set_slice_box(0, big_box[0], big_box[1], big_box[2], big_box[3]);
        t0 = bench_clock::now();
        for (int k = 0; k < rounds; k++)
            for (int s = 0; s < slices; s++) {
                z[2] = 0.2f + 0.46f * (float)s;
                shift_slice_point(0, z);
                intersect_halfplanes(0, &p);
            }
        const double full_s = seconds_since(t0) / (rounds * slices);
        viz.slice_ranges = 1;
        std::vector<std::vector<coordT>> hs;
        for (int s = 0; s < slices; s++) {
            z[2] = 0.2f + 0.46f * (float)s;
            hs.push_back(halfspaces(z, big_box));
        }
        const int qreps = 2 * slices;
        t0 = bench_clock::now();
        // The rings are centred on the vertical axis, so (0, 0) is inside each slice and no mean
        // is needed. The 22 calls cover each of the 11 slices twice.
        for (int k = 0; k < qreps; k++) qhull_slice(hs[k % slices], 0, 0);
        const double qhull_s = seconds_since(t0) / qreps;
        const double ratio = qhull_s / fast_s;
        if (ratio < worst_large) worst_large = ratio;
        printf("%7d %9d %10.1f %12.2f %12.2f %12.2f %7.1fx %7.1fx   (%.1f vertices)\n",
               viz.set_records[0].data->facet_count, viz.set_records[0].data->point_count, ranges_s * 1e3,
               fast_s * 1e6, full_s * 1e6, qhull_s * 1e6, ratio, qhull_s / full_s,
               (double)verts / (rounds * slices));
        slice_poly_free(&p);
    }
    printf("smallest ratio qhull / sweep on large sets: %.1fx (aim: 20x or more)\n", worst_large);
    viz_tables_reset();
    return 0;
}
