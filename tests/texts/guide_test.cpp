// The teacher's guide and chstool variants: the guide's tables are the command's output for its
// variants, the assignment hands out exactly those variants and never the worked example's
// areas, and what the command claims for a pair of areas holds when the goal it names is given
// to chstool goal.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/model/model_tools.h"
#include "tests/support/run_kit.h"

namespace {

// The lines between the guide's table markers.
std::string table_of(const std::string& guide)
{
    const std::string open = "<!-- variants-table:", close = "<!-- /variants-table -->";
    size_t a = guide.find(open);
    if (a == std::string::npos) return "";
    a = guide.find('\n', a);
    size_t b = guide.find(close, a);
    if (a == std::string::npos || b == std::string::npos) return "";
    return guide.substr(a + 1, b - a - 1);
}

// The area pairs "UP / LOW" of a generated table's rows.
std::set<std::string> table_areas(const std::string& table)
{
    std::set<std::string> out;
    std::regex row("^\\| ([0-9.]+) / ([0-9.]+) \\|");
    std::istringstream in(table);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, row)) out.insert(m[1].str() + "/" + m[2].str());
    return out;
}

TEST(TeacherGuide, TablesAreWhatChstoolVariantsGives)
{
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        const std::string guide =
            kit_read_file(std::string(KELVO_DOCS_DIR) + (strcmp(lang, "ru") ? "/teacher-guide.en.md" : "/teacher-guide.md"));
        ASSERT_FALSE(guide.empty());
        const std::string generated = kit_read_file(std::string(KELVO_GUIDE_DIR) + "/variants." + lang + ".md");
        ASSERT_FALSE(generated.empty());
        EXPECT_EQ(table_of(guide), generated)
            << "the guide's table differs from the build's; copy " << KELVO_GUIDE_DIR << "/variants." << lang
            << ".md into it";
    }
}

TEST(TeacherGuide, AssignmentHandsOutTheGuidesVariantsAndNotTheExample)
{
    const std::set<std::string> rows = table_areas(kit_read_file(std::string(KELVO_GUIDE_DIR) + "/variants.ru.md"));
    ASSERT_FALSE(rows.empty());
    // "N: UP/LOW, UP/LOW" in the assignment; "| N | UP/LOW | UP/LOW |" in both guides.
    struct source {
        std::string path;
        std::regex pattern;
    };
    const source sources[] = {
        {std::string(KELVO_TEXTS_DIR) + "/kelvo_r6.txt", std::regex("([0-9]+): ([0-9]+/[0-9]+), ([0-9]+/[0-9]+)")},
        {std::string(KELVO_DOCS_DIR) + "/teacher-guide.md", std::regex("\\| ([0-9]+) \\| ([0-9]+/[0-9]+) \\| ([0-9]+/[0-9]+) \\|")},
        {std::string(KELVO_DOCS_DIR) + "/teacher-guide.en.md", std::regex("\\| ([0-9]+) \\| ([0-9]+/[0-9]+) \\| ([0-9]+/[0-9]+) \\|")},
    };
    std::vector<std::vector<std::string>> lists;
    for (const source& s : sources) {
        SCOPED_TRACE(s.path);
        const std::string text = kit_read_file(s.path);
        ASSERT_FALSE(text.empty());
        std::vector<std::string> list;
        for (std::sregex_iterator i(text.begin(), text.end(), s.pattern), e; i != e; ++i) {
            list.push_back((*i)[1].str() + ":" + (*i)[2].str() + "," + (*i)[3].str());
            for (int k = 2; k <= 3; k++) {
                const std::string pair = (*i)[k].str();
                EXPECT_TRUE(rows.count(pair)) << "variant " << (*i)[1] << " uses " << pair << ", which the table lacks";
                EXPECT_NE(pair, "30/10") << "the worked example's areas are a variant";
            }
        }
        EXPECT_FALSE(list.empty());
        lists.push_back(list);
    }
    EXPECT_EQ(lists[0], lists[1]) << "the assignment and the guide hand out different variants";
    EXPECT_EQ(lists[1], lists[2]) << "the two guides hand out different variants";
}

// The English worked example quotes the Russian one's figures (which WorkedExample checks
// against the model), in the same order: every number with a decimal point.
TEST(TeacherGuide, EnglishExampleQuotesTheRussianFigures)
{
    auto figures = [](const std::string& text) {
        std::vector<std::string> out;
        std::regex number("[0-9]+\\.[0-9]+");
        for (std::sregex_iterator i(text.begin(), text.end(), number), e; i != e; ++i) out.push_back(i->str());
        return out;
    };
    const std::string ru = kit_read_file(std::string(KELVO_TEXTS_DIR) + "/kelvo_r7.txt");
    const std::string en = kit_read_file(std::string(KELVO_TEXTS_DIR) + "/kelvo_e7.txt");
    ASSERT_FALSE(ru.empty());
    ASSERT_FALSE(en.empty());
    EXPECT_EQ(figures(en), figures(ru));
}

// chstool variants on one pair, then its goals given to chstool goal by the student's route:
// the decision and its assessment are the ones it printed.
class VariantsCommand : public ::testing::Test {
protected:
    std::string chstool(const std::string& args, int* status)
    {
        // The run directory as an absolute path: the command runs in the model's work directory.
        char* real = realpath(run_dir().c_str(), nullptr);
        const std::string programs = real ? real : run_dir();
        free(real);
        std::string out;
        *status = run_command("cd '" + model_workdir() + "' && '" + programs + "/chstool' " + args + " 2>&1", &out);
        return out;
    }
};

struct printed_attempt {
    bool found = false;
    double slice, goal[3], decision[3], release;
    int levels[3], total;
};

printed_attempt parse_attempt(const std::string& out, const char* tag)
{
    printed_attempt a;
    const std::string key = std::string("\n") + tag + " slice ";
    size_t at = ("\n" + out).find(key);
    if (at == std::string::npos) return a;
    a.found = sscanf(out.c_str() + at + key.size() - 1,
                     "%lf goal %lf %lf %lf decision %lf %lf %lf release %lf levels %d %d %d total %d", &a.slice,
                     &a.goal[0], &a.goal[1], &a.goal[2], &a.decision[0], &a.decision[1], &a.decision[2], &a.release,
                     &a.levels[0], &a.levels[1], &a.levels[2], &a.total) == 12;
    return a;
}

TEST_F(VariantsCommand, ItsDecisionsAreTheGoalRunsAndItsVerdictFollows)
{
    // 30/20: a good decision exists only between the map's slices; 60/10: none at all.
    struct pair_case {
        double up, low;
        const char* verdict;
    } cases[] = {{30, 20, "between-slices"}, {60, 10, "none"}, {20, 10, "on-slices"}};
    for (const pair_case& c : cases) {
        SCOPED_TRACE(std::to_string((int)c.up) + "/" + std::to_string((int)c.low));
        int status;
        char arg[64];
        snprintf(arg, sizeof arg, "variants --dir . %g/%g", c.up, c.low);
        const std::string out = chstool(arg, &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find(std::string("good ") + c.verdict), std::string::npos) << out;

        // The set as the lab computes it, for the income scale of the goals.
        // A short name, relative to the work directory: the set readers limit the name's length.
        const std::string set = "variants.chs";
        ASSERT_EQ(model_approx(c.up, c.low, set).status, 0);
        set_polytope p;
        ASSERT_TRUE(read_polytope(model_workdir() + "/" + set, &p));
        double income_max = 0;
        for (const auto& v : p.vertices) income_max = std::max(income_max, (double)v[0]);
        ASSERT_GT(income_max, 0);

        std::vector<double> slices;
        size_t s = out.find("slices ");
        ASSERT_NE(s, std::string::npos);
        std::istringstream in(out.substr(s + 7, out.find('\n', s) - s - 7));
        for (double v; in >> v;) slices.push_back(v);
        ASSERT_FALSE(slices.empty());

        for (const char* tag : {"grid", "any"}) {
            SCOPED_TRACE(tag);
            const printed_attempt a = parse_attempt(out, tag);
            ASSERT_TRUE(a.found) << out;
            if (!strcmp(tag, "grid")) {
                bool on_grid = false;
                for (double v : slices) on_grid |= fabs(v - a.slice) < 1e-6;
                EXPECT_TRUE(on_grid) << "the grid's best is on slice " << a.slice << ", which the map lacks";
            }
            lp_answer x;
            ASSERT_TRUE(model_goal(set, {a.goal[0] * income_max / 100.0, a.goal[1] / 10.0, a.goal[2]}, c.up, c.low, &x));
            const double income = x.x[col_income] * 100.0 / income_max, profit = x.x[col_profit] * 10.0;
            // The printed goal is rounded to the panel's tenths: the decision agrees to that.
            EXPECT_NEAR(income, a.decision[0], 0.2);
            EXPECT_NEAR(profit, a.decision[1], 0.2);
            EXPECT_NEAR(x.x[col_morbidity], a.decision[2], 0.02);
            const unrest u = assess(x.x[col_income], x.x[col_profit], x.x[col_morbidity], income_max);
            EXPECT_EQ(u.farmers, a.levels[0]);
            EXPECT_EQ(u.business, a.levels[1]);
            EXPECT_EQ(u.city, a.levels[2]);
        }
        const printed_attempt g = parse_attempt(out, "grid"), any = parse_attempt(out, "any");
        EXPECT_LE(any.total, g.total) << "the best over the whole set is worse than the grid's";
    }
}

// The method chapter's example of a goal on a slice's flat top edge (areas 30/10, slice 2.8):
// the marker at the edge's left end, and the decision that beats it in income.
TEST_F(VariantsCommand, FlatEdgeExampleOfTheMethodChapter)
{
    std::string text = kit_read_file(std::string(KELVO_TEXTS_DIR) + "/kelvo_r4.txt");
    for (char& ch : text)
        if (ch == '\n') ch = ' ';
    text = std::regex_replace(text, std::regex(" +"), " ");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("срез ([0-9.]+)\\): у левого конца верхней кромки маркер "
                                                      "показывает доход ([0-9.]+) % и прибыль ([0-9.]+) %, а "
                                                      "решение дает доход ([0-9.]+) %")))
        << "the example's wording changed; keep this test's pattern in step";
    const double slice = std::stod(m[1]), goal_income = std::stod(m[2]), goal_profit = std::stod(m[3]),
                 decision_income = std::stod(m[4]);

    int status;
    const std::string set = "edge.chs";
    ASSERT_EQ(model_approx(area_up, area_low, set).status, 0);
    set_polytope p;
    ASSERT_TRUE(read_polytope(model_workdir() + "/" + set, &p));
    double income_max = 0;
    for (const auto& v : p.vertices) income_max = std::max(income_max, (double)v[0]);
    // The slice's top left corner: the lowest income at its highest profit.
    const std::string out = chstool("slices " + set + " --at " + m[1].str(), &status);
    ASSERT_EQ(status, 0) << out;
    double top = -1e30, left = 1e30, x, y;
    std::istringstream in(out);
    std::string line;
    std::vector<std::pair<double, double>> corners;
    while (std::getline(in, line))
        if (sscanf(line.c_str(), "vertex %lf %lf", &x, &y) == 2) corners.push_back({x, y});
    for (const auto& v : corners) top = std::max(top, v.second);
    for (const auto& v : corners)
        if (v.second > top - 1e-5) left = std::min(left, v.first);
    EXPECT_NEAR(left * 100.0 / income_max, goal_income, 0.05 + 1e-9);
    EXPECT_NEAR(top * 10.0, goal_profit, 0.05 + 1e-9);
    lp_answer d;
    ASSERT_TRUE(model_goal(set, {goal_income * income_max / 100.0, goal_profit / 10.0, slice}, area_up, area_low, &d));
    EXPECT_NEAR(d.x[col_income] * 100.0 / income_max, decision_income, 0.05 + 1e-9);
    EXPECT_NEAR(d.x[col_profit] * 10.0, goal_profit, 0.1);
}

TEST_F(VariantsCommand, RefusesAreasTheEntryRefusesAndUnknownOptions)
{
    const char* bad[] = {"variants 3/10", "variants 30/201", "variants 30", "variants 30/10 --markdown de",
                         "variants", "variants --dir /nonexistent-kelvo 30/10"};
    for (const char* args : bad) {
        SCOPED_TRACE(args);
        int status;
        const std::string out = chstool(args, &status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find("chstool: variants: "), std::string::npos) << out;
    }
}

}  // namespace
