// What the lab needs of the regional model, checked with the project's own solver, approximation
// and goal LP (chstool) on the shipped files: the results screen's scales, conflicting criteria
// with a findable compromise, a curved three-dimensional frontier, areas that matter, and
// decisions of plausible size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/model/model_tools.h"

namespace {

const double area_min = 5.0, area_max = 200.0;   // the data entry's range (thousand ha)

// A scratch directory for the set files the tests compute.
std::string scratch_dir()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kelvo_model_XXXXXX";
        const char* d = mkdtemp(tmpl);
        dir = d ? d : "/tmp";
        if (d) atexit([] { std::filesystem::remove_all(dir); });
    }
    return dir;
}

double max_of(double up, double low, int c)
{
    std::array<double, 3> w = {0, 0, 0};
    w[c - 1] = c == 3 ? -1.0 : 1.0;
    lp_answer a = model_solve(up, low, {w})[0];
    EXPECT_TRUE(a.optimal) << "criterion " << c << " at " << up << "/" << low;
    return a.x[c];
}

TEST(ModelProperties, ProfitStaysOnThePerCentScale)
{
    // The results screen shows profit x 10 as per cent of its maximum: the maximum is 10 at the
    // shipped areas and never much above it for any areas the student may enter.
    EXPECT_NEAR(max_of(area_up, area_low, col_profit), 10.0, 0.1);
    const double areas[] = {area_min, 10, 30, 60, 120, area_max};
    for (double up : areas)
        for (double low : areas) {
            SCOPED_TRACE(std::to_string(up) + " / " + std::to_string(low));
            std::vector<lp_answer> a = model_solve(up, low, {{0, 1, 0}});
            ASSERT_TRUE(a[0].optimal);
            EXPECT_LE(a[0].x[col_profit], 10.5);
            EXPECT_GT(a[0].x[col_profit], 0.0);
        }
}

TEST(ModelProperties, EveryCityLevelCanOccurOnTheFrontier)
{
    double income_max = max_of(area_up, area_low, col_income);
    EXPECT_GT(income_max, 0.0);
    // Below 3 where the city is calm; above 10 at a frontier point (not merely at a wasteful
    // decision), so that a goal the student fixes can bring the city's strongest unrest.
    lp_answer calm = corner_decision(area_up, area_low, col_morbidity);
    lp_answer rich = corner_decision(area_up, area_low, col_income);
    ASSERT_TRUE(calm.optimal && rich.optimal);
    EXPECT_LT(calm.x[col_morbidity], 3.0);
    EXPECT_GT(rich.x[col_morbidity], 10.0);
    EXPECT_GT(calm.x[col_morbidity], 0.0);
}

TEST(ModelProperties, ChasingOneCriterionLeavesSomeoneRestless)
{
    double income_max = max_of(area_up, area_low, col_income);
    const struct { const char* id; int criterion; } corners[] = {
        {"max income", col_income}, {"max profit", col_profit}, {"min morbidity", col_morbidity}};
    for (const auto& c : corners) {
        SCOPED_TRACE(c.id);
        lp_answer a = corner_decision(area_up, area_low, c.criterion);
        ASSERT_TRUE(a.optimal);
        unrest u = assess(a.x[col_income], a.x[col_profit], a.x[col_morbidity], income_max);
        EXPECT_GT(u.total(), 0) << "income " << a.x[col_income] << " profit " << a.x[col_profit]
                                << " morbidity " << a.x[col_morbidity];
    }
}

TEST(ModelProperties, AnExplorerFindsAGoodCompromise)
{
    // The goal run on the computed set: 72 % of the income maximum, 72 % of profit and a
    // morbidity of 3 can all be met, and the decision found leaves nobody restless.
    std::string set = scratch_dir() + "/compromise.chs";
    approx_answer ap = model_approx(area_up, area_low, set);
    ASSERT_EQ(ap.status, 0);
    double income_max = max_of(area_up, area_low, col_income);
    lp_answer a;
    ASSERT_TRUE(model_goal(set, {0.72 * income_max, 7.2, 3.0}, area_up, area_low, &a));
    double income_pc = a.x[col_income] * 100.0 / income_max;
    double profit_pc = a.x[col_profit] * 10.0;
    EXPECT_LE(std::fabs(income_pc - profit_pc), 5.0);
    EXPECT_LE(a.x[col_morbidity], 3.0);
    EXPECT_EQ(assess(a.x[col_income], a.x[col_profit], a.x[col_morbidity], income_max).total(), 0);
}

// The (income, profit) corners of the slice of a polytope at one morbidity level: vertices of
// the polygon {(i, p) : n1 i + n2 p + n3 level + offset <= 0 for every facet}.
std::vector<std::array<double, 2>> slice_corners(const set_polytope& p, double level)
{
    std::vector<std::array<double, 3>> lines;   // a i + b p <= c
    for (size_t j = 0; j < p.normals.size(); j++)
        lines.push_back({p.normals[j][0], p.normals[j][1],
                         -(p.offsets[j] + p.normals[j][2] * level)});
    std::vector<std::array<double, 2>> corners;
    for (size_t a = 0; a < lines.size(); a++)
        for (size_t b = a + 1; b < lines.size(); b++) {
            double det = lines[a][0] * lines[b][1] - lines[a][1] * lines[b][0];
            if (std::fabs(det) < 1e-9) continue;
            double i = (lines[a][2] * lines[b][1] - lines[a][1] * lines[b][2]) / det;
            double q = (lines[a][0] * lines[b][2] - lines[a][2] * lines[b][0]) / det;
            bool inside = true;
            for (const auto& l : lines) inside = inside && l[0] * i + l[1] * q <= l[2] + 1e-4;
            if (inside) corners.push_back({i, q});
        }
    return corners;
}

TEST(ModelProperties, TheFrontierIsCurvedInAllThreeCriteria)
{
    std::string set = scratch_dir() + "/shipped.chs";
    approx_answer ap = model_approx(area_up, area_low, set);
    ASSERT_EQ(ap.status, 0);
    EXPECT_TRUE(ap.outcome == -1 || ap.outcome == -2) << "outcome " << ap.outcome;
    EXPECT_GE(ap.vertices, 20);
    set_polytope p;
    ASSERT_TRUE(read_polytope(set, &p));
    ASSERT_EQ(p.k, 3);
    EXPECT_EQ((long)p.vertices.size(), ap.vertices);

    // Slices at calm, uneasy and sick morbidity levels: each is a polygon of several frontier
    // corners, and each level lets income or profit reach visibly further than the one before.
    double income_max = max_of(area_up, area_low, col_income);
    const double levels[] = {3.0, 6.0, 10.0};
    double first[2] = {0, 0}, last[2] = {0, 0};
    for (double level : levels) {
        SCOPED_TRACE("morbidity " + std::to_string(level));
        std::vector<std::array<double, 2>> c = slice_corners(p, level);
        ASSERT_FALSE(c.empty());
        double best[2] = {-1e30, -1e30};   // income and profit in per cent of their maxima
        for (const auto& q : c) {
            best[0] = std::max(best[0], q[0] * 100 / income_max);
            best[1] = std::max(best[1], q[1] * 10);
        }
        // Frontier corners: those no other corner beats in both criteria.
        int frontier = 0;
        for (const auto& q : c) {
            bool beaten = false;
            for (const auto& r : c)
                beaten = beaten || (r[0] > q[0] + 1e-3 && r[1] > q[1] + 1e-3);
            frontier += !beaten;
        }
        EXPECT_GE(frontier, 3) << "the slice's frontier is a single straight edge";
        if (level == levels[0]) {
            first[0] = best[0];
            first[1] = best[1];
        } else {
            EXPECT_GT(std::max(best[0] - last[0], best[1] - last[1]), 5.0);
        }
        last[0] = best[0];
        last[1] = best[1];
    }
    EXPECT_GT(last[0], first[0] + 5.0);
    EXPECT_GT(last[1], first[1] + 5.0);
}

TEST(ModelProperties, TheStudentsAreasMatter)
{
    // A larger plain feeds more grain: doubling the lower zone raises the income maximum by a
    // tenth at least.
    double base = max_of(area_up, area_low, col_income);
    double doubled = max_of(area_up, 2 * area_low, col_income);
    EXPECT_GT(doubled, 1.1 * base);
    // The ends of the entry's range still give a sound set.
    const double ends[][2] = {{area_min, area_min}, {area_min, area_max},
                              {area_max, area_min}, {area_max, area_max}};
    for (const auto& e : ends) {
        SCOPED_TRACE(std::to_string(e[0]) + " / " + std::to_string(e[1]));
        std::string set = scratch_dir() + "/ends.chs";
        approx_answer ap = model_approx(e[0], e[1], set);
        EXPECT_EQ(ap.status, 0);
        EXPECT_TRUE(ap.outcome == -1 || ap.outcome == -2) << "outcome " << ap.outcome;
        EXPECT_GE(ap.vertices, 4);
        std::string out;
        EXPECT_EQ(run_command("'" + run_dir() + "/chstool' check '" + set + "'", &out), 0) << out;
        EXPECT_EQ(out.rfind("sound", 0), 0u) << out;
    }
}

// Checks that a decision has the magnitudes the results screen and the report show sensibly.
void expect_plausible(const lp_answer& a, double up, double low)
{
    double land[2] = {0, 0};
    for (int t = 0; t < 9; t++) {
        land[0] += a.x[col_land_up + t];
        land[1] += a.x[col_land_low + t];
    }
    EXPECT_LE(land[0], up * (1 + 1e-6));
    EXPECT_LE(land[1], low * (1 + 1e-6));
    const struct { const char* zone; double land, area, grain, water, fert; } zones[] = {
        {"upper", land[0], up, a.x[col_grain_up], a.x[col_water_up], a.x[col_fert_up]},
        {"lower", land[1], low, a.x[col_grain_low], a.x[col_water_low], a.x[col_fert_low]},
    };
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        // The report's productivity divides the harvest by the zone's area.
        EXPECT_GE(z.grain / z.area, 1.0);
        EXPECT_LE(z.grain / z.area, 7.0);
        EXPECT_LE(z.water / z.area, 6.0 + 1e-6);    // thousand m3 per ha
        EXPECT_LE(z.fert / z.area, 0.35 + 1e-6);    // t per ha
        EXPECT_GE(z.water, 0.0);
        EXPECT_GE(z.fert, 0.0);
    }
    EXPECT_GE(a.x[col_release], 15.0 - 1e-6);
    EXPECT_LE(a.x[col_release], 60.0 + 1e-6);
    EXPECT_GT(a.x[col_morbidity], 0.0);
    EXPECT_LT(a.x[col_morbidity], 30.0);
}

TEST(ModelProperties, DecisionsHavePlausibleMagnitudes)
{
    const double areas[][2] = {{area_up, area_low}, {area_min, area_max}, {area_max, area_min}};
    for (const auto& ar : areas)
        for (int c = 1; c <= 3; c++) {
            SCOPED_TRACE(std::to_string(ar[0]) + " / " + std::to_string(ar[1]) + " corner " +
                         std::to_string(c));
            lp_answer a = corner_decision(ar[0], ar[1], c);
            ASSERT_TRUE(a.optimal);
            expect_plausible(a, ar[0], ar[1]);
        }
    // And the decision of a goal run, the one the report is written from.
    std::string set = scratch_dir() + "/goal.chs";
    ASSERT_EQ(model_approx(area_up, area_low, set).status, 0);
    double income_max = max_of(area_up, area_low, col_income);
    lp_answer g;
    ASSERT_TRUE(model_goal(set, {0.6 * income_max, 8.0, 6.0}, area_up, area_low, &g));
    expect_plausible(g, area_up, area_low);
}

}  // namespace
