// The lab's text files in the run directory, read the way the text pager reads them (window
// header, rows, "#" page breaks, "@" pictures), and the worked example's numbers checked against
// what chstool computes for the same areas and goals on a fresh copy of the shipped model.
#include <gtest/gtest.h>

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "tests/model/model_tools.h"

namespace {

const char* const lab_texts[] = {
    "kelvo_ra.txt", "kelvo_rb.txt", "kelvo_r1.txt", "kelvo_r2.txt", "kelvo_r3.txt", "kelvo_r4.txt",
    "kelvo_r5.txt", "kelvo_r6.txt", "kelvo_r7.txt", "kelvo_r8.txt", "kelvo_r9.txt",
    // the English course unit
    "kelvo_ea.txt", "kelvo_eb.txt", "kelvo_e1.txt", "kelvo_e2.txt", "kelvo_e3.txt", "kelvo_e4.txt",
    "kelvo_e5.txt", "kelvo_e6.txt", "kelvo_e7.txt", "kelvo_e8.txt", "kelvo_e9.txt",
};

// The pager's geometry: 8 x 14 font, rows 16 pixels apart starting 5 pixels inside the window,
// a page full once y passes y2 - 15; lines are read into 90 bytes; the hint bar starts at 330.
const int char_width = 8, row_step = 16, margin = 5, bottom_gap = 15, line_buffer = 90;
const int screen_width = 640, hint_bar_top = 330;

// The run directory as an absolute path, so that commands run elsewhere still find chstool.
std::string run_path()
{
    char* p = realpath(run_dir().c_str(), nullptr);
    std::string r = p ? p : run_dir();
    free(p);
    return r;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

TEST(LabTexts, EveryTextFitsItsWindowAndNamesExistingPictures)
{
    for (const char* name : lab_texts) {
        SCOPED_TRACE(name);
        std::string path = run_dir() + "/" + name;
        FILE* f = fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr) << "missing in the run directory";
        char line[200];
        ASSERT_NE(fgets(line, sizeof line, f), nullptr);
        int x1, y1, x2, y2, text, back, frame, paged;
        ASSERT_EQ(sscanf(line, "%d%d%d%d%d%d%d%d", &x1, &y1, &x2, &y2, &text, &back, &frame, &paged),
                  8) << "header: " << line;
        EXPECT_TRUE(0 <= x1 && x1 < x2 && x2 < screen_width && 0 <= y1 && y1 < y2 &&
                    y2 < hint_bar_top - 4)
            << "window off the screen or over the hint bar: " << line;
        EXPECT_NE(text, back);
        EXPECT_TRUE(paged == 0 || paged == 1);
        int rows_wide = (x2 - x1 - 2 * margin + 1) / char_width;
        int page = 1, y = y1 + margin;
        for (;;) {
            char buf[line_buffer + 10];
            if (!fgets(buf, line_buffer, f)) break;
            size_t len = strlen(buf);
            bool whole = len > 0 && buf[len - 1] == '\n';
            if (!whole && !feof(f)) {
                ADD_FAILURE() << "page " << page << ": a line longer than the pager reads: " << buf;
                int c;
                while ((c = fgetc(f)) != EOF && c != '\n') {}
            }
            if (whole) buf[--len] = 0;
            // The pager ends a page as soon as it is full, before reading the next line; a
            // "#" or a picture line after a full page then lands on a page of its own.
            if (y > y2 - bottom_gap) {
                ADD_FAILURE() << "page " << page << " is longer than its window at: " << buf;
                while (buf[0] != '#' && fgets(buf, line_buffer, f)) {}
                page++;
                y = y1 + margin;
                continue;
            }
            if (buf[0] == '#') {
                EXPECT_EQ(paged, 1) << "a page break in a single-page text";
                page++;
                y = y1 + margin;
                continue;
            }
            if (buf[0] == '@') {
                char pic[line_buffer];
                int px, py;
                if (sscanf(buf + 1, "%89s%d%d", pic, &px, &py) != 3)
                    ADD_FAILURE() << "page " << page << ": picture line " << buf;
                else
                    EXPECT_TRUE(exists(run_dir() + "/" + pic))
                        << "page " << page << ": picture " << pic << " is not in the run directory";
                continue;
            }
            std::string row(buf);
            size_t end = row.find_last_not_of(' ');
            size_t chars = end == std::string::npos ? 0 : end + 1;
            EXPECT_LE((int)chars, rows_wide) << "page " << page << ": row wider than the window: "
                                             << row;
            for (unsigned char c : row) EXPECT_GE(c, 0x20) << "control character in: " << row;
            y += row_step;
        }
        // A page that fills its window exactly still stops before its "#" or the end of the
        // file, which gives an empty page after it.
        if (y > y2 - bottom_gap) ADD_FAILURE() << "the last page " << page << " fills its window";
        fclose(f);
    }
}

// --- the worked example ---------------------------------------------------------------------

// A text as UTF-8, its rows joined by single blanks.
std::string read_text(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string raw;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) raw.append(buf, n);
    fclose(f);
    std::vector<char> out(raw.size() * 3 + 1);
    if (cp866_to_utf8(raw.data(), raw.size(), out.data(), out.size()) < 0) return "";
    std::string joined;
    for (const char* p = out.data(); *p; p++) {
        char c = *p == '\n' ? ' ' : *p;
        if (c == ' ' && !joined.empty() && joined.back() == ' ') continue;
        joined += c;
    }
    return joined;
}

// Reads the text's numbers in order: each one after its fragment, searched from where the last
// one was found.
struct text_reader {
    std::string text;
    size_t pos = 0;

    // The number right after the next occurrence of fragment that is followed by one; false
    // when there is none. *decimals receives the number of digits after its decimal point.
    bool next(const std::string& fragment, double* value, int* decimals)
    {
        for (size_t at = text.find(fragment, pos); at != std::string::npos;
             at = text.find(fragment, at + 1)) {
            size_t i = at + fragment.size();
            while (i < text.size() && strchr(" :=-", text[i])) i++;
            const char* s = text.c_str() + i;
            if (!isdigit((unsigned char)*s)) continue;
            char* end = nullptr;
            *value = strtod(s, &end);
            const char* dot = (const char*)memchr(s, '.', end - s);
            *decimals = dot ? (int)(end - dot - 1) : 0;
            pos = i + (end - s);
            return true;
        }
        return false;
    }
};

// What the programs compute for one goal: the decision and the per-cent scale of income.
struct outcome {
    lp_answer x;
    float income_scale;
};

// One number of the text: its fragment and how it follows from the computed outcome.
struct figure {
    const char* fragment;
    std::function<double(const outcome&)> value;
};

double income_pc(const outcome& o) { return (float)o.x.x[col_income] * o.income_scale; }
double profit_pc(const outcome& o) { return (float)o.x.x[col_profit] * 10.0f; }
double morbidity(const outcome& o) { return o.x.x[col_morbidity]; }
double column(const outcome& o, int c) { return o.x.x[c]; }

// The largest land of the technologies a text says nothing about ("the others: 0.00").
double other_land(const outcome& o, std::vector<int> named)
{
    double m = 0;
    for (int c = col_land_up; c < col_land_low + 9; c++)
        if (std::find(named.begin(), named.end(), c) == named.end()) m = std::max(m, o.x.x[c]);
    return m;
}

class WorkedExample : public ::testing::Test {
protected:
    std::string dir;
    set_polytope set;

    void SetUp() override
    {
        char tmpl[] = "/tmp/kelvo_texts_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* f : {"inlabr9.chs", "outputr9.mcd", "outputr9.mc0", "modelr9.dat"}) {
            std::error_code e;
            std::filesystem::copy_file(data_dir() + "/" + f, dir + "/" + f, e);
            ASSERT_FALSE(e) << f << ": " << e.message();
        }
    }
    void TearDown() override
    {
        std::error_code e;
        if (!dir.empty()) std::filesystem::remove_all(dir, e);
    }

    std::string chstool(const std::string& args, int* status)
    {
        std::string out;
        *status = run_command("cd '" + dir + "' && '" + run_path() + "/chstool' " + args +
                                  " 2>&1",
                              &out);
        return out;
    }

    // The largest profit (criterion value) on slice z of the set at income x; NAN when the
    // slice has no point at x.
    double frontier_profit(double x, double z)
    {
        double hi = INFINITY, lo = -INFINITY;
        for (size_t j = 0; j < set.normals.size(); j++) {
            const std::vector<float>& n = set.normals[j];
            double r = -set.offsets[j] - n[0] * x - n[2] * z;
            if (n[1] > 1e-9) hi = std::min(hi, r / n[1]);
            else if (n[1] < -1e-9) lo = std::max(lo, r / n[1]);
            else if (r < -1e-6) return NAN;
        }
        return lo <= hi + 1e-6 ? hi : NAN;
    }
};

// The lab's messages on the results screen for each unrest level.
const char* farmer_message[] = {nullptr, "напряженности среди фермеров",
                                "конфликта фермеров с властями"};
const char* business_message[] = {nullptr, "напряженности среди бизнесменов",
                                  "конфликта бизнесменов с властями"};
const char* city_message[] = {nullptr, "напряженности в городе",
                              "Сильное недовольство горожан", "Социальные волнения в городе"};
const char good_politician[] = "Вы - хороший политик";

TEST_F(WorkedExample, NumbersAgreeWithTheModel)
{
    text_reader t{read_text(run_dir() + "/kelvo_r7.txt")};
    ASSERT_FALSE(t.text.empty());
    double v = 0;
    int d = 0;
    // The areas the example was run with.
    ASSERT_TRUE(t.next("верхняя зона", &v, &d));
    double up = v;
    ASSERT_TRUE(t.next("нижняя", &v, &d));
    double low = v;
    EXPECT_EQ(up, area_up);
    EXPECT_EQ(low, area_low);

    int status;
    char areas[96];
    snprintf(areas, sizeof areas, " --rhs 15=%g --rhs 19=%g", up, low);
    std::string out = chstool(std::string("approx inlabr9.chs outputr9.chs") + areas +
                                  " --precision 0.0001 --vertex-limit 128 --lp-start previous",
                              &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(read_polytope(dir + "/outputr9.chs", &set));
    ASSERT_FALSE(set.vertices.empty());
    float lowest[3], highest[3];
    for (int c = 0; c < 3; c++) {
        lowest[c] = highest[c] = set.vertices[0][c];
        for (const auto& p : set.vertices) {
            lowest[c] = std::min(lowest[c], p[c]);
            highest[c] = std::max(highest[c], p[c]);
        }
    }
    // The goal run's scale: 100 over the largest income of the set's vertices.
    float scale = 100.0f / highest[0];

    auto expect = [&](const char* fragment, double want) {
        SCOPED_TRACE(fragment);
        double got = 0;
        int decimals = 0;
        ASSERT_TRUE(t.next(fragment, &got, &decimals)) << "not found after position " << t.pos;
        // Agreement to the printed decimals: a unit of the last printed place.
        EXPECT_NEAR(got, want, pow(10.0, -decimals) + 1e-9);
    };
    // The map's ranges.
    expect("Доход на карте - от", lowest[0] * scale);
    expect("прибыль - от", lowest[1] * 10.0f);
    expect("до", highest[1] * 10.0f);
    expect("от", lowest[2]);
    expect("до", highest[2]);

    struct attempt {
        const char* name;
        std::vector<figure> figures;   // after the goal, in the order of the text
    };
    auto land = [](int c) { return [c](const outcome& o) { return column(o, c); }; };
    const attempt attempts[] = {
        {"first",
         {{"доход фермеров", income_pc},
          {"прибыль бизнесменов", profit_pc},
          {"заболеваемость", morbidity}}},
        {"second",
         {{"доход фермеров", income_pc},
          {"прибыль бизнесменов", profit_pc},
          {"заболеваемость", morbidity},
          {"попуск воды", land(col_release)},
          {"сбор зерна нижняя зона", land(col_grain_low)},
          {"верхняя", land(col_grain_up)},
          {"продуктивность нижняя зона",
           [=](const outcome& o) { return (float)o.x.x[col_grain_low] / (float)low; }},
          {"верхняя", [=](const outcome& o) { return (float)o.x.x[col_grain_up] / (float)up; }},
          {"вода для орошения нижняя зона", land(col_water_low)},
          {"верхняя", land(col_water_up)},
          {"удобрения нижняя зона",
           [](const outcome& o) { return (float)o.x.x[col_fert_low] * 1000.0f; }},
          {"верхняя", [](const outcome& o) { return (float)o.x.x[col_fert_up] * 1000.0f; }},
          {"технология 4", land(col_land_up + 3)},
          {"технология 5", land(col_land_up + 4)},
          {"технология 8", land(col_land_low + 7)},
          {"технология 9", land(col_land_low + 8)},
          {"остальные технологии", [=](const outcome& o) {
               return other_land(o, {col_land_up + 3, col_land_up + 4, col_land_low + 7,
                                     col_land_low + 8});
           }}}},
    };
    std::vector<outcome> results;
    for (const attempt& a : attempts) {
        SCOPED_TRACE(std::string(a.name) + " attempt");
        // The goal as the marker showed it: a slice of morbidity and a point on its frontier.
        double z = 0, goal_income = 0, goal_profit = 0;
        ASSERT_TRUE(t.next("Выбран срез", &z, &d));
        ASSERT_TRUE(t.next("доход", &goal_income, &d));
        ASSERT_TRUE(t.next("прибыль", &goal_profit, &d));
        double edge = frontier_profit(goal_income / scale, z);
        ASSERT_FALSE(std::isnan(edge)) << "the slice has no point at that income";
        EXPECT_NEAR(goal_profit, edge * 10.0, 0.1) << "the goal is not on the slice's frontier";

        // The goal file holds the shown values in the criteria's own units, printed with "%e".
        char goal[160];
        snprintf(goal, sizeof goal, " --goal %e,%e,%e --signs 1,1,-1",
                 (float)goal_income / scale, (float)goal_profit / 10.0f, (float)z);
        out = chstool(std::string("goal outputr9.chs") + goal + areas, &status);
        ASSERT_EQ(status, 0) << out;
        outcome o{lp_answer(), scale};
        bool any = false;
        size_t at = 0;
        while ((at = out.find("x ", at)) != std::string::npos) {
            int j;
            double x;
            if ((at == 0 || out[at - 1] == '\n') && sscanf(out.c_str() + at, "x %d %lf", &j, &x) == 2 &&
                j >= 1 && j <= model_columns) {
                o.x.x[j] = x;
                any = true;
            }
            at += 2;
        }
        ASSERT_TRUE(any) << out;
        for (const figure& f : a.figures) expect(f.fragment, f.value(o));
        results.push_back(o);

        // The assessment the text reports is the one the results screen shows.
        unrest u = assess(o.x.x[col_income], o.x.x[col_profit], o.x.x[col_morbidity],
                          100.0 / scale);
        size_t from = t.pos;
        size_t upto = t.text.find("Выбран срез", from);
        std::string said = t.text.substr(from, upto == std::string::npos ? std::string::npos
                                                                         : upto - from);
        for (const char* m : {farmer_message[u.farmers], business_message[u.business],
                              city_message[u.city]})
            if (m) {
                EXPECT_NE(said.find(m), std::string::npos) << "the text leaves out: " << m;
            }
        EXPECT_EQ(said.find(good_politician) != std::string::npos, u.total() == 0);
    }
    // What the second attempt gave up against the first.
    expect("обошлось в", income_pc(results[0]) - income_pc(results[1]));
    expect("пункта дохода и", profit_pc(results[0]) - profit_pc(results[1]));
}

}  // namespace
