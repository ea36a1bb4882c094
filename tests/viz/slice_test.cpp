// The half-plane sweep against clipping the box by each half-plane in turn, on random slices of
// random polytopes; the worked slices of a simplex; the frontier scan.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "tests/viz/viz_fixture.h"
#include "viz/slice.h"

namespace {

double seg_distance(ref_point p, ref_point a, ref_point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

std::vector<ref_point> to_ref(const slice_poly& s)
{
    std::vector<ref_point> out;
    for (int i = 0; i < s.count; i++) out.push_back({s.xy[2 * i], s.xy[2 * i + 1]});
    return out;
}

// What a comparison found: counts and the worst area errors, for the summary line.
struct compare_stats {
    long slices = 0, empty = 0, small = 0;
    double worst_area = 0, worst_box = 0;
};

// The smallest width of a convex polygon (0 for a point or segment).
double min_width(const std::vector<ref_point>& p)
{
    if (p.size() < 3) return 0;
    double w = INFINITY;
    for (size_t i = 0; i < p.size(); i++) {
        const ref_point a = p[i], b = p[(i + 1) % p.size()];
        const double l = hypot(b.x - a.x, b.y - a.y);
        if (l == 0) continue;
        double far = 0;
        for (const auto& q : p) far = fmax(far, fabs((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / l);
        w = fmin(w, far);
    }
    return w;
}

// Violation of facet f (in the sweep's normalised form: divided by the larger of its x and y
// coefficients) at (x, y) of the slice at z.
double facet_violation(const facet_set& fs, const std::vector<float>& f, int xc, int yc,
                       const std::vector<float>& z, double x, double y)
{
    double r = f[fs.n];
    for (int k = 0; k < fs.n; k++)
        if (k != xc && k != yc) r += (double)f[k] * z[k];
    const double D = fmax(fabs(f[xc]), fabs(f[yc]));
    return D < 1e-5 ? (r > 0 ? r : 0) : (f[xc] * x + f[yc] * y + r) / D;
}

// Compares the sweep's polygon with the reference, up to tol (a few on-line tolerances):
// the sweep's vertices lie in every half-plane within tol and are not repeated; the
// reference lies within tol outside every edge of the sweep's polygon; a sweep that gives
// nothing, a point or a segment does so only for a reference narrower than tol; areas agree
// within the on-line band along the outline.
void compare_slice(const facet_set& fs, int xc, int yc, const std::vector<float>& z,
                   const double box[4], const std::vector<ref_point>& sweep,
                   const std::vector<ref_point>& ref, double tol, compare_stats* st,
                   const std::string& id)
{
    SCOPED_TRACE(id);
    st->slices++;
    const double box_area = (box[1] - box[0]) * (box[3] - box[2]);
    for (size_t i = 0; i < sweep.size(); i++) {
        const ref_point a = sweep[i], b = sweep[(i + 1) % sweep.size()];
        if (sweep.size() > 1) {
            EXPECT_FALSE(a.x == b.x && a.y == b.y) << "vertex " << i << " repeated";
        }
        double worst = fmax(fmax(box[0] - a.x, a.x - box[1]), fmax(box[2] - a.y, a.y - box[3]));
        for (const auto& f : fs.facets) worst = fmax(worst, facet_violation(fs, f, xc, yc, z, a.x, a.y));
        EXPECT_LE(worst, tol) << "vertex " << i << " (" << a.x << ", " << a.y << ") outside";
    }
    if (sweep.size() < 3) {
        if (sweep.empty()) st->empty++;
        else st->small++;
        EXPECT_LE(min_width(ref), tol) << "a slice of area " << (ref.size() > 2 ? ref_area(ref) : 0)
                                       << " came out with " << sweep.size() << " vertices";
        return;
    }
    EXPECT_GE(ref_area(sweep), 0) << "not counter-clockwise";
    for (size_t i = 0; i < sweep.size(); i++) {
        const ref_point a = sweep[i], b = sweep[(i + 1) % sweep.size()];
        const double l = hypot(b.x - a.x, b.y - a.y);
        for (size_t k = 0; k < ref.size(); k++) {
            const double out = -((b.x - a.x) * (ref[k].y - a.y) - (b.y - a.y) * (ref[k].x - a.x)) / l;
            EXPECT_LE(out, tol) << "reference vertex " << k << " beyond edge " << i;
        }
    }
    const double ar = ref.size() >= 3 ? ref_area(ref) : 0, as = ref_area(sweep);
    // A vertex may sit within the on-line tolerance (1e-4 of the box's larger side) of a line
    // it does not lie on: the areas differ by at most that band along the outline.
    double perimeter = 0;
    for (size_t i = 0; i < sweep.size(); i++)
        perimeter += seg_distance(sweep[i], sweep[(i + 1) % sweep.size()], sweep[(i + 1) % sweep.size()]);
    const double S = fmax(box[1] - box[0], box[3] - box[2]);
    EXPECT_LE(fabs(as - ar), 1e-4 * S * perimeter) << "area " << as << " against " << ar;
    st->worst_box = fmax(st->worst_box, fabs(as - ar) / box_area);
    if (ar > 0.05 * box_area) st->worst_area = fmax(st->worst_area, fabs(as - ar) / ar);
}

// With SLICE_DUMP set, a failing slice is printed: the box, both polygons with the facets
// each vertex lies on, and the system in sweep order.
void dump_slice(const facet_set& fs, int xc, int yc, const std::vector<float>& z,
                const double box[4], const slice_poly& sp, const std::vector<ref_point>& ref)
{
    printf("box %.9g %.9g %.9g %.9g x=%d y=%d\n", box[0], box[1], box[2], box[3], xc, yc);
    auto show_on = [&](const char* what, const std::vector<ref_point>& poly) {
        for (auto v : poly) {
            printf("%s %.9g %.9g on:", what, v.x, v.y);
            for (size_t j = 0; j < fs.facets.size(); j++) {
                const double vv = facet_violation(fs, fs.facets[j], xc, yc, z, v.x, v.y);
                if (fabs(vv) < 2e-3) printf(" facet %d (%.3g)", (int)j, vv);
            }
            printf("\n");
        }
    };
    show_on("sweep", to_ref(sp));
    show_on("reference", ref);
    const halfplane_system* hs = viz.set_records[0].proj;
    for (int k = 0; k < hs->active; k++) {
        const halfplane& h = hs->planes[k];
        printf("half-plane %d: code %d slope %.9g rhs*scale %.9g\n", hs->order[k], h.code, h.slope,
               h.rhs * h.scale);
    }
}

struct polytope_case {
    facet_set fs;
    std::vector<double> centre, spread;
};

// A random bounded polytope in n criteria of different units: facets tangent to random
// directions around a centre, the 2n sides of a tilted cube, and the given extras.
polytope_case random_polytope(std::mt19937& rng, int n, int m, bool duplicates, bool degenerate)
{
    std::uniform_real_distribution<double> u(-1, 1), pos(0.5, 1);
    // Units of criteria differ, but not by orders of magnitude: the sweep's tolerances are
    // relative to the larger side of the box.
    static const double units[] = {1, 10, 0.5, 3, 2};
    polytope_case pc;
    pc.fs.n = n;
    for (int k = 0; k < n; k++) {
        pc.spread.push_back(units[(k + rng() % 5) % 5]);
        pc.centre.push_back(u(rng) * 3 * pc.spread[k]);
    }
    auto add = [&](std::vector<double> w, double rho) {
        double norm = 0;
        for (double x : w) norm += x * x;
        norm = sqrt(norm);
        std::vector<float> f(n + 1);
        double c = -rho;
        for (int k = 0; k < n; k++) {
            const double a = w[k] / norm / pc.spread[k];
            f[k] = (float)a;
            c -= a * pc.centre[k];
        }
        f[n] = (float)c;
        pc.fs.facets.push_back(f);
    };
    for (int k = 0; k < n; k++)
        for (int s = -1; s <= 1; s += 2) {
            std::vector<double> w(n);
            for (int i = 0; i < n; i++) w[i] = 0.1 * u(rng);
            w[k] = s;
            add(w, 1.0);
        }
    for (int j = 0; j < m; j++) {
        std::vector<double> w(n);
        for (int i = 0; i < n; i++) w[i] = u(rng);
        add(w, pos(rng));
    }
    if (duplicates)
        for (int j = 0; j < m / 5 + 1; j++) pc.fs.facets.push_back(pc.fs.facets[rng() % pc.fs.facets.size()]);
    if (degenerate) {
        // Bounds only the other criteria: x and y coefficients far below 1e-5 of the others.
        for (int j = 0; j < 3; j++) {
            std::vector<double> w(n);
            for (int i = 0; i < n; i++) w[i] = u(rng);
            add(w, pos(rng));
            std::vector<float>& f = pc.fs.facets.back();
            f[0] *= 1e-7f;
            f[1] *= 1e-7f;
        }
    }
    std::shuffle(pc.fs.facets.begin(), pc.fs.facets.end(), rng);
    return pc;
}

// Thousands of random slices in 3, 4 and 5 criteria: boxes around the slice, narrower than it
// and beside it; slice points inside the range, near its ends and beyond.
TEST(SliceSweep, MatchesBoxClippingOnRandomSlices)
{
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> u(-1, 1);
    compare_stats st;
    int cases = 0;
    for (int n = 3; n <= 5; n++) {
        for (int poly = 0; poly < 40; poly++, cases++) {
            viz_tables_reset();
            const int m = 4 + (int)(rng() % 60);
            polytope_case pc = random_polytope(rng, n, m, poly % 3 == 0, poly % 4 == 1);
            int xc = (int)(rng() % n), yc = (int)(rng() % (n - 1));
            if (yc >= xc) yc++;
            // Facets on the box sides: x <= X and y >= Y, with X and Y the box's own ends.
            const bool on_sides = poly % 5 == 3;
            const float X = (float)(pc.centre[xc] + 0.3 * pc.spread[xc]);
            const float Y = (float)(pc.centre[yc] - 0.2 * pc.spread[yc]);
            if (on_sides) {
                std::vector<float> fx(n + 1, 0.0f), fy(n + 1, 0.0f);
                fx[xc] = 1;
                fx[n] = -X;
                fy[yc] = -1;
                fy[n] = Y;
                pc.fs.facets.push_back(fx);
                pc.fs.facets.push_back(fy);
            }
            attach_set(0, pc.fs);
            ASSERT_EQ(prepare_projection(0, (int16_t)xc, (int16_t)yc), 0);
            std::vector<float> z(n, 0.0f);
            for (int sl = 0; sl < 30; sl++) {
                // Move one criterion or all of them, as maps and the marker do.
                for (int k = 0; k < n; k++) {
                    if (k == xc || k == yc || (sl % 2 && (int)(rng() % n) != k)) continue;
                    const double reach = sl % 7 == 3 ? 1.3 : 0.5;
                    z[k] = (float)(pc.centre[k] + reach * u(rng) * pc.spread[k]);
                }
                double x_lo = pc.centre[xc] - 1.2 * pc.spread[xc], x_hi = pc.centre[xc] + 1.2 * pc.spread[xc];
                double y_lo = pc.centre[yc] - 1.2 * pc.spread[yc], y_hi = pc.centre[yc] + 1.2 * pc.spread[yc];
                if (sl % 5 == 1) {   // narrower than the slice
                    const double a = u(rng) * 0.5, b = a + 0.1 + 0.5 * fabs(u(rng));
                    x_lo = pc.centre[xc] + a * pc.spread[xc];
                    x_hi = pc.centre[xc] + b * pc.spread[xc];
                    y_lo = pc.centre[yc] + (a - 0.05) * pc.spread[yc];
                    y_hi = pc.centre[yc] + b * pc.spread[yc];
                } else if (sl % 10 == 4) {   // beside it
                    x_lo = pc.centre[xc] + 1.5 * pc.spread[xc];
                    x_hi = pc.centre[xc] + 2.5 * pc.spread[xc];
                } else if (on_sides) {
                    x_hi = X;
                    y_lo = Y;
                }
                x_lo = (float)x_lo, x_hi = (float)x_hi, y_lo = (float)y_lo, y_hi = (float)y_hi;
                shift_slice_point(0, z.data());
                set_slice_box(0, (float)x_lo, (float)x_hi, (float)y_lo, (float)y_hi);
                slice_poly sp = {0, 0};
                intersect_halfplanes(0, &sp);
                const double S = fmax(x_hi - x_lo, y_hi - y_lo);
                const auto ref = reference_slice(pc.fs, xc, yc, z, x_lo, x_hi, y_lo, y_hi);
                const double box[4] = {x_lo, x_hi, y_lo, y_hi};
                compare_slice(pc.fs, xc, yc, z, box, to_ref(sp), ref, 3e-4 * S, &st,
                              "n=" + std::to_string(n) + " polytope " + std::to_string(poly) +
                                  " slice " + std::to_string(sl));
                if (HasFailure()) {
                    if (getenv("SLICE_DUMP")) dump_slice(pc.fs, xc, yc, z, box, sp, ref);
                    slice_poly_free(&sp);
                    return;
                }
                slice_poly_free(&sp);
            }
        }
    }
    // Slices at and near the apex of random pyramids and the ridge of random roofs: points,
    // segments and slivers.
    for (int poly = 0; poly < 60; poly++) {
        viz_tables_reset();
        facet_set fs;
        fs.n = 3;
        const double ax = 3 * u(rng), ay = 3 * u(rng), at = 3 * u(rng);
        const int K = poly % 2 ? 2 : 5 + (int)(rng() % 6);
        for (int j = 0; j < K; j++) {
            const double th = poly % 2 ? M_PI / 2 + M_PI * j : 2 * M_PI * (j + 0.4 * u(rng)) / K;
            const double gx = cos(th), gy = sin(th), k = 1.25 + 0.75 * u(rng);
            fs.facets.push_back({(float)gx, (float)gy, (float)k, (float)-(gx * ax + gy * ay + k * at)});
        }
        if (poly % 2) {   // the ridge's ends
            fs.facets.push_back({-1, 0, 0.2f, (float)(ax - 1 - 0.2 * at)});
            fs.facets.push_back({1, 0, 0.3f, (float)(-ax - 1 - 0.3 * at)});
        }
        fs.facets.push_back({0, 0, -1, (float)(at - 2)});
        attach_set(0, fs);
        ASSERT_EQ(prepare_projection(0, 0, 1), 0);
        static const double below[] = {0, 1e-7, 1e-5, 1e-4, 1e-3, 0.1, 1, -1e-5, -1e-3};
        for (double d : below) {
            std::vector<float> z = {0, 0, (float)(at - d)};
            const double box[4] = {(float)(ax - 4), (float)(ax + 4), (float)(ay - 4), (float)(ay + 4)};
            shift_slice_point(0, z.data());
            set_slice_box(0, box[0], box[1], box[2], box[3]);
            slice_poly sp = {0, 0};
            intersect_halfplanes(0, &sp);
            const auto ref = reference_slice(fs, 0, 1, z, box[0], box[1], box[2], box[3]);
            compare_slice(fs, 0, 1, z, box, to_ref(sp), ref, 3e-4 * 8, &st,
                          "apex " + std::to_string(poly) + " below by " + std::to_string(d));
            slice_poly_free(&sp);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(st.empty, 0);
    EXPECT_GT(st.small, 0);
    printf("%ld slices of %d polytopes, %ld empty, %ld degenerate; worst relative area %.2g, of the box %.2g\n",
           st.slices, cases, st.empty, st.small, st.worst_area, st.worst_box);
    viz_tables_reset();
}

}  // namespace

namespace {

// x, y, t >= 0, x + y + t <= 1.
facet_set simplex3()
{
    facet_set fs;
    fs.n = 3;
    fs.facets = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {1, 1, 1, -1}};
    fs.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return fs;
}

struct slice_case {
    const char* id;
    facet_set fs;
    float t;                          // value of criterion 2
    float box[4];                     // x_lo, x_hi, y_lo, y_hi
    std::vector<ref_point> expected;  // counter-clockwise, any starting vertex
};

// p equals q as a cyclic sequence within tol.
bool same_cycle(const std::vector<ref_point>& p, const std::vector<ref_point>& q, double tol)
{
    if (p.size() != q.size()) return false;
    if (p.empty()) return true;
    for (size_t s = 0; s < p.size(); s++) {
        bool all = true;
        for (size_t i = 0; i < p.size() && all; i++)
            all = fabs(p[(i + s) % p.size()].x - q[i].x) <= tol && fabs(p[(i + s) % p.size()].y - q[i].y) <= tol;
        if (all) return true;
    }
    return false;
}

std::string show(const std::vector<ref_point>& p)
{
    std::string s;
    for (const auto& v : p) s += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") ";
    return s.empty() ? "none" : s;
}

TEST(SliceSweep, WorkedSlices)
{
    facet_set twice = simplex3();
    for (auto f : simplex3().facets) twice.facets.push_back(f);
    facet_set flat = simplex3();   // a facet of t alone: t <= 0.5
    flat.facets.push_back({1e-6f, -2e-6f, 1, -0.5f});
    // A roof whose ridge y = 0.5, t = 1 runs from x = 0.2 to 0.8.
    facet_set roof;
    roof.n = 3;
    roof.facets = {{0, 1, 1, -1.5f}, {0, -1, 1, -0.5f}, {-1, 0, 0.1f, 0.1f}, {1, 0, 0.1f, -0.9f}, {0, 0, -1, 0}};
    const std::vector<slice_case> cases = {
        {"simplex at 0.3", simplex3(), 0.3f, {-0.1f, 1.1f, -0.1f, 1.1f}, {{0, 0.7}, {0, 0}, {0.7, 0}}},
        {"simplex at its apex", simplex3(), 1.0f, {-0.1f, 1.1f, -0.1f, 1.1f}, {{0, 0}}},
        {"simplex above its apex", simplex3(), 1.2f, {-0.1f, 1.1f, -0.1f, 1.1f}, {}},
        {"box narrower than the slice", simplex3(), 0.0f, {0.2f, 0.5f, 0.2f, 0.5f},
         {{0.5, 0.5}, {0.2, 0.5}, {0.2, 0.2}, {0.5, 0.2}}},
        {"box beside the slice", simplex3(), 0.3f, {0.8f, 1.1f, 0.8f, 1.1f}, {}},
        {"box turned inside out", simplex3(), 0.3f, {0.5f, 0.1f, 0.1f, 0.5f}, {}},
        {"box of no height", simplex3(), 0.3f, {0.1f, 0.5f, 0.2f, 0.2f}, {{0.1, 0.2}, {0.5, 0.2}}},
        {"facets on the box sides", simplex3(), 0.3f, {0, 1, 0, 1}, {{0, 0.7}, {0, 0}, {0.7, 0}}},
        {"every facet twice", twice, 0.3f, {-0.1f, 1.1f, -0.1f, 1.1f}, {{0, 0.7}, {0, 0}, {0.7, 0}}},
        {"degenerate facet holding", flat, 0.3f, {-0.1f, 1.1f, -0.1f, 1.1f}, {{0, 0.7}, {0, 0}, {0.7, 0}}},
        {"degenerate facet violated", flat, 0.6f, {-0.1f, 1.1f, -0.1f, 1.1f}, {}},
        {"roof below its ridge", roof, 0.5f, {0, 1, 0, 1},
         {{0.15, 0}, {0.85, 0}, {0.85, 1}, {0.15, 1}}},
        {"roof at its ridge: a segment", roof, 1.0f, {0, 1, 0, 1}, {{0.2, 0.5}, {0.8, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        viz_tables_reset();
        attach_set(0, c.fs);
        ASSERT_EQ(prepare_projection(0, 0, 1), 0);
        const float z[3] = {0, 0, c.t};
        shift_slice_point(0, z);
        set_slice_box(0, c.box[0], c.box[1], c.box[2], c.box[3]);
        slice_poly sp = {0, 0};
        intersect_halfplanes(0, &sp);
        const auto got = to_ref(sp);
        EXPECT_TRUE(same_cycle(got, c.expected, 1e-5)) << "got " << show(got) << " expected " << show(c.expected);
        slice_poly_free(&sp);
    }
    viz_tables_reset();
}

struct frontier_case {
    const char* id;
    std::vector<float> xy;
    char bx, by;
    int16_t first, last, count;
};

TEST(SliceFrontier, Runs)
{
    const std::vector<frontier_case> cases = {
        {"both maximised: upper-right chain", {0, 0, 1, 0, 1, 1, 0, 1}, '+', '+', 1, 3, 3},
        {"x minimised, y maximised: upper-left chain", {0, 0, 1, 0, 1, 1, 0, 1}, '-', '+', 2, 0, 3},
        {"both minimised: lower-left chain", {0, 0, 1, 0, 1, 1, 0, 1}, '-', '-', 3, 1, 3},
        {"run wrapping from the end to the start", {1, 1, 0, 1, 0, 0, 1, 0}, '+', '+', 3, 1, 3},
        {"edges F F N N F", {3.5f, 2, 2, 3.5f, 0, 4, 0, 0, 4, 0}, '+', '+', 4, 2, 4},
        {"no frontier edge: the dominating vertex", {1, 0, 2, 2, 0, 1}, '+', '+', 1, 1, 1},
        {"rising segment: its upper end", {0, 0, 1, 1}, '+', '+', 1, 1, 1},
        {"one vertex", {0.5f, 0.5f}, '+', '-', 0, 0, 1},
        {"empty", {}, '+', '+', 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<float> xy = c.xy;
        slice_poly p = {(int16_t)(xy.size() / 2), xy.empty() ? nullptr : xy.data()};
        int16_t first = -1, last = -1;
        EXPECT_EQ(slice_frontier_scan(&p, c.bx, c.by, &first, &last), c.count);
        if (c.count) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

}  // namespace

namespace {

// A body of revolution with many facets: K rings of N vertices at heights 0 .. 5, their radius
// a concave profile, joined by trapezoids, closed by the bottom and the top; with `extra` a
// fourth criterion in 0 .. 1 (the body times an interval). Every slice of the height meets only
// the trapezoids of one band.
facet_set ring_body(int N, int K, bool extra)
{
    facet_set fs;
    fs.n = extra ? 4 : 3;
    const double pi = acos(-1.0);
    auto ring_point = [&](int k, int i) {
        const double z = 5.0 * k / (K - 1), r = 2.0 + 8.0 * sin(pi * (0.1 + 0.8 * k / (K - 1)));
        const double a = 2 * pi * i / N;
        return std::vector<double>{r * cos(a), r * sin(a), z};
    };
    for (int k = 0; k + 1 < K; k++)
        for (int i = 0; i < N; i++) {
            std::vector<double> p = ring_point(k, i), q = ring_point(k, i + 1), u = ring_point(k + 1, i);
            double e1[3], e2[3], nrm[3];
            for (int c = 0; c < 3; c++) e1[c] = q[c] - p[c], e2[c] = u[c] - p[c];
            nrm[0] = e1[1] * e2[2] - e1[2] * e2[1];
            nrm[1] = e1[2] * e2[0] - e1[0] * e2[2];
            nrm[2] = e1[0] * e2[1] - e1[1] * e2[0];
            // Outward: away from the axis.
            if (nrm[0] * p[0] + nrm[1] * p[1] < 0)
                for (double& x : nrm) x = -x;
            const double len = sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
            std::vector<float> f(fs.n + 1, 0.0f);
            double c0 = 0;
            for (int c = 0; c < 3; c++) {
                f[c] = (float)(nrm[c] / len);
                c0 -= nrm[c] / len * p[c];
            }
            f[fs.n] = (float)c0;
            fs.facets.push_back(f);
        }
    std::vector<float> bottom(fs.n + 1, 0.0f), top(fs.n + 1, 0.0f);
    bottom[2] = -1;
    top[2] = 1;
    top[fs.n] = -5;
    fs.facets.push_back(bottom);
    fs.facets.push_back(top);
    if (extra) {
        std::vector<float> low(5, 0.0f), high(5, 0.0f);
        low[3] = -1;
        high[3] = 1;
        high[4] = -1;
        fs.facets.push_back(low);
        fs.facets.push_back(high);
    }
    for (int w = 0; w < (extra ? 2 : 1); w++)
        for (int k = 0; k < K; k++)
            for (int i = 0; i < N; i++) {
                std::vector<double> p = ring_point(k, i);
                std::vector<float> v = {(float)p[0], (float)p[1], (float)p[2]};
                if (extra) v.push_back((float)w);
                fs.points.push_back(v);
            }
    return fs;
}

// The largest distance from a vertex of either polygon to the other's boundary.
double boundary_distance(const slice_poly& a, const slice_poly& b)
{
    double worst = 0;
    for (int pass = 0; pass < 2; pass++) {
        const slice_poly& p = pass ? b : a;
        const slice_poly& q = pass ? a : b;
        for (int i = 0; i < p.count; i++) {
            const double px = p.xy[2 * i], py = p.xy[2 * i + 1];
            double best = 1e30;
            for (int j = 0; j < q.count; j++) {
                const int k = (j + 1) % q.count;
                const double ax = q.xy[2 * j], ay = q.xy[2 * j + 1], dx = q.xy[2 * k] - ax, dy = q.xy[2 * k + 1] - ay;
                const double len2 = dx * dx + dy * dy;
                double u = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
                u = u < 0 ? 0 : u > 1 ? 1 : u;
                best = fmin(best, hypot(px - ax - u * dx, py - ay - u * dy));
            }
            worst = fmax(worst, best);
        }
    }
    return worst;
}

double poly_area(const slice_poly& p)
{
    double s = 0;
    for (int i = 0; i < p.count; i++) {
        const int j = (i + 1) % p.count;
        s += (double)p.xy[2 * i] * p.xy[2 * j + 1] - (double)p.xy[2 * j] * p.xy[2 * i + 1];
    }
    return s / 2;
}

}  // namespace

TEST(SliceSweep, LargeSetsLookOnlyAtTheFacetsASliceMeets)
{
    // Slices of a large set through its facets' ranges against the sweep over every facet.
    struct slice_case {
        bool extra;
        int x, y, slice;     // the pair and the criterion that steps
        float fixed;         // the value of the other fixed criterion (four criteria)
    };
    const slice_case cases[] = {
        {false, 0, 1, 2, 0}, {false, 0, 2, 1, 0}, {false, 2, 1, 0, 0},
        {true, 0, 1, 2, 0.5f}, {true, 0, 3, 2, 1.5f}, {true, 0, 2, 3, 0.5f},
    };
    const double area_tolerance = 5e-4, boundary_tolerance = 3e-3;   // of the area; in a 24-wide box
    for (const slice_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " slice " + std::to_string(c.slice));
        viz_tables_reset();
        const facet_set body = ring_body(64, 40, c.extra);
        attach_set(0, body);
        ASSERT_GE(viz.set_records[0].data->facet_count, range_min_facets);
        const int n = viz.set_records[0].n;
        int compared = 0, nonempty = 0;
        for (int step = -2; step <= 42; step++) {
            float z[4] = {0, 0, 0, 0};
            for (int k = 0; k < n; k++)
                if (k != c.x && k != c.y) z[k] = c.fixed;
            const float lo = c.slice == 2 ? 0.0f : c.slice == 3 ? 0.0f : -10.0f;
            const float hi = c.slice == 2 ? 5.0f : c.slice == 3 ? 1.0f : 10.0f;
            z[c.slice] = lo + (hi - lo) * (float)step / 40.0f;
            slice_poly fast = {0, 0}, full = {0, 0};
            viz.slice_ranges = 1;
            free_projection(0);
            const int a = slice_compute(0, (int16_t)c.x, (int16_t)c.y, z, -12, 12, -12, 12, &fast);
            EXPECT_TRUE(viz.set_records[0].proj && viz.set_records[0].proj->bucket_start);
            viz.slice_ranges = 0;
            free_projection(0);
            const int b = slice_compute(0, (int16_t)c.x, (int16_t)c.y, z, -12, 12, -12, 12, &full);
            ASSERT_EQ(a > 0, b > 0) << "step " << step;
            if (b > 0) {
                nonempty++;
                // As close to the exact slice as the sweep over every facet, and on its boundary.
                std::vector<float> zz(z, z + n);
                const std::vector<ref_point> exact = reference_slice(body, c.x, c.y, zz, -12, 12, -12, 12);
                const double ref = ref_area(exact);
                std::vector<float> exact_xy;
                for (const ref_point& q : exact) exact_xy.insert(exact_xy.end(), {(float)q.x, (float)q.y});
                const slice_poly exact_poly = {(int16_t)exact.size(), exact_xy.data()};
                const double err_fast = fabs(poly_area(fast) - ref), err_full = fabs(poly_area(full) - ref);
                // Both sweeps are single precision over long chains: on this body the sweep over
                // every facet comes within 3.9e-4 of the area and 2.2e-3 of the boundary.
                EXPECT_LT(err_fast / ref, area_tolerance) << "step " << step << ", all facets " << err_full / ref;
                EXPECT_LT(boundary_distance(fast, exact_poly), boundary_tolerance) << "step " << step;
            }
            compared++;
            slice_poly_free(&fast);
            slice_poly_free(&full);
        }
        EXPECT_GT(nonempty, 30);
        EXPECT_EQ(compared, 45);
    }
    viz.slice_ranges = 1;
    viz_tables_reset();
}
