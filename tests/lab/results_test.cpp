// The lab's second half inside one process: the assessment levels, the pies' degrees and the
// bars' heights, the report's bytes in both encodings, the results screen drawn over the
// region's map, the model description from its template, the goal file, and the visualizer
// started through the child-process layer (a stand-in program in its place).
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/cp866.h"
#include "lab/goal_run.h"
#include "lab/assessment.h"
#include "lab/lab.h"
#include "lab/report.h"
#include "lab/results_screen.h"
#include "platform/child.h"
#include "platform/ega_device.h"
#include "platform/handover.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "tests/support/run_kit.h"

namespace {

// Runs the test body in a fresh temporary directory and returns to the run directory after.
class InTempDir : public ::testing::Test {
protected:
    std::string home, dir;
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        char t[] = "/tmp/kelvo-results-XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(home.c_str()), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
};

// A decision with income%, profit% and morbidity as given (income scale 1).
void set_decision(float income, float profit, float morbidity)
{
    memset(lab.decision, 0, sizeof lab.decision);
    lab.income_scale = 1.0f;
    lab.decision[0] = income;
    lab.decision[1] = profit / 10.0f;
    lab.decision[2] = morbidity;
}

TEST(Assess, LevelsOnEachSideOfEveryThreshold)
{
    // Each threshold with a case on it (the level below: the comparisons are strict) and one
    // just above; the gap both ways, since the worse-off group is the one that gets the level.
    struct {
        const char* id;
        float income, profit, morbidity;
        int farmers, business, city;
    } cases[] = {
        {"businessmen far behind", 60, 45, 1, 0, 2, 0},
        {"farmers a little behind", 40, 47, 1, 1, 0, 0},
        {"no gap", 50, 50, 1, 0, 0, 0},
        {"farmers behind by exactly 5", 50, 55, 1, 0, 0, 0},
        {"farmers behind by 5.5", 50, 55.5f, 1, 1, 0, 0},
        {"farmers behind by exactly 10", 50, 60, 1, 1, 0, 0},
        {"farmers behind by 10.5", 50, 60.5f, 1, 2, 0, 0},
        {"businessmen behind by exactly 5", 55, 50, 1, 0, 0, 0},
        {"businessmen behind by 5.5", 55.5f, 50, 1, 0, 1, 0},
        {"businessmen behind by exactly 10", 60, 50, 1, 0, 1, 0},
        {"businessmen behind by 10.5", 60.5f, 50, 1, 0, 2, 0},
        {"morbidity 3", 50, 50, 3, 0, 0, 0},
        {"morbidity 3.5", 50, 50, 3.5f, 0, 0, 1},
        {"morbidity 5", 50, 50, 5, 0, 0, 1},
        {"morbidity 5.5", 50, 50, 5.5f, 0, 0, 2},
        {"morbidity 10", 50, 50, 10, 0, 0, 2},
        {"morbidity 10.5", 50, 50, 10.5f, 0, 0, 3},
        {"every group at its top", 40, 72, 11, 2, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        set_decision(c.income, c.profit, c.morbidity);
        assess();
        EXPECT_EQ(lab.farmer_unrest, c.farmers);
        EXPECT_EQ(lab.business_unrest, c.business);
        EXPECT_EQ(lab.city_unrest, c.city);
        EXPECT_EQ(lab.unrest_total, c.farmers + c.business + c.city);
    }
}

TEST(ResultsScale, PieDegreesAndBarHeights)
{
    // Single precision: 24.5 / 35 x 360 is 252 here, 251 in double.
    EXPECT_EQ(pie_degrees(24.5f, 35.0f), 252);
    EXPECT_EQ(pie_degrees(0.000009f, 30.0f), 0);
    EXPECT_EQ(pie_degrees(-1.0f, 30.0f), 0);
    EXPECT_EQ(pie_degrees(NAN, 30.0f), 0);
    EXPECT_EQ(pie_degrees(31.0f, 30.0f), 360);   // more land than the zone has: one full circle
    EXPECT_EQ(pie_degrees(5.0f, 0.0f), 0);

    struct {
        const char* id;
        float v, full;
        int h, over;
    } bars[] = {
        {"morbidity 30 above its scale", 30, 15, 40, 1},
        {"morbidity 15 fills the bar", 15, 15, 40, 0},
        {"a rounding error above the top", 15.0001f, 15, 40, 0},
        {"morbidity 10", 10, 15, 26, 0},
        {"negative", -2, 15, 0, 0},
        {"no scale", 5, 0, 0, 0},
        {"not a number", NAN, 15, 0, 0},
    };
    for (const auto& b : bars) {
        SCOPED_TRACE(b.id);
        int16_t over = 7;
        EXPECT_EQ(bar_height(b.v, b.full, &over), b.h);
        EXPECT_EQ(over, b.over);
    }
}

// The report of a fixed decision: areas 45 and 10, income scale 0.5.
void report_fixture()
{
    memset(lab.decision, 0, sizeof lab.decision);
    lab.set_area_upper = 45.0f;
    lab.set_area_lower = 10.0f;
    lab.income_scale = 0.5f;
    lab.decision[0] = 102.4f;
    lab.decision[1] = 7.25f;
    lab.decision[2] = 3.5f;
    lab.decision[4] = 67.31f;
    lab.decision[5] = 1234.5f;
    lab.decision[6] = 90.0f;
    lab.decision[7] = 60.0f;
    lab.decision[8] = 0.25f;
    lab.decision[9] = 2.0f;
    lab.decision[10] = 58.64f;
    lab.decision[18] = 43.8f;   // upper zone, technology 4
    lab.decision[19] = 1.2f;    // technology 5
    lab.decision[31] = 7.43f;   // lower zone, technology 8
    lab.decision[32] = 2.57f;   // technology 9
}

const char expected_report[] =
    "Доход фермеров                           :     51.20 % от максим\n"
    "Прибыль бизнесменов                      :     72.50 % от максим\n"
    "Заболеваемость в городе                  :      3.50 на 10 тыс чел\n"
    "──────────────────────────────────────────────────────────────\n"
    "Попуск воды через дамбу          :  58.64 куб.м/с\n"
    "──────────────────────  Нижняя зона ────  Верхняя зона ───────\n"
    "Сбор зерна             1234.50              67.31 тыс. тонн    \n"
    "Продуктивность          123.45               1.50 тыс.тонн/га\n"
    "Вода для орошения        60.00              90.00 миллионов куб.м\n"
    "Удобрения              2000.00             250.00 тонн\n"
    "──────────────  Распределение площадей (тыс.га) ───────────────\n"
    "    1                     0.00               0.00\n"
    "    2                     0.00               0.00\n"
    "    3                     0.00               0.00\n"
    "    4                     0.00              43.80\n"
    "    5                     0.00               1.20\n"
    "    6                     0.00               0.00\n"
    "    7                     0.00               0.00\n"
    "    8                     7.43               0.00\n"
    "    9                     2.57               0.00\n"
    "Суммарн.площадь:         10.00              45.00\n";

class Report : public InTempDir {
protected:
    void TearDown() override
    {
        lab.set_area_upper = area_upper_start;
        lab.set_area_lower = area_lower_start;
        InTempDir::TearDown();
    }
};

TEST_F(Report, BothFilesByteForByte)
{
    report_fixture();
    float values[decision_count];
    memcpy(values, lab.decision, sizeof values);
    memset(lab.decision, 0, sizeof lab.decision);
    ASSERT_EQ(write_report(values), report_ok);
    EXPECT_EQ(lab.decision[0], 102.4f);                 // the values became the decision
    EXPECT_EQ(lab.city_unrest, 1);                      // and were assessed
    EXPECT_EQ(lab.farmer_unrest, 2);                    // 51.2 against 72.5

    EXPECT_EQ(kit_read_file("lab.txt"), expected_report);
    // lab.prn: the same lines in code page 866, each ending with CR LF.
    std::string prn = kit_read_file("lab.prn");
    std::string want;
    const char* p = expected_report;
    while (*p) {
        const char* nl = strchr(p, '\n');
        std::string line(p, nl);
        std::vector<char> b(line.size() + 1);
        ASSERT_GE(cp866_from_utf8(line.c_str(), b.data(), b.size()), 0);
        want += b.data();
        want += "\r\n";
        p = nl + 1;
    }
    EXPECT_EQ(prn, want);
    // A few bytes spelled out: "Доход", the rule of 62 C4h, the plain percent sign.
    EXPECT_EQ(prn.substr(0, 5), "\x84\xae\xe5\xae\xa4");
    size_t rule = prn.find("\r\n", prn.find("\r\n", prn.find("\r\n") + 2) + 2) + 2;
    EXPECT_EQ(prn.substr(rule, 64), std::string(62, '\xc4') + "\r\n");
    EXPECT_NE(prn.find("51.20 % \xae\xe2 "), std::string::npos);
}

TEST_F(Report, TwentyOneLinesWhateverTheDecision)
{
    memset(lab.decision, 0, sizeof lab.decision);
    lab.decision[5] = 3e30f;   // far wider than its column
    lab.decision[0] = NAN;
    std::string t = report_text();
    int lines = 0;
    for (char ch : t) lines += ch == '\n';
    EXPECT_EQ(lines, report_line_count);
    // The harvest keeps all its digits, widening its line.
    size_t seven = 0;
    for (int i = 0; i < 6; i++) seven = t.find('\n', seven) + 1;
    EXPECT_GT(t.find('\n', seven) - seven, 80u);
}

TEST_F(Report, FilesThatCannotBeWritten)
{
    report_fixture();
    mkdir("lab.txt", 0755);   // neither report can replace a directory
    EXPECT_EQ(write_report(lab.decision), report_no_txt);
    EXPECT_EQ(kit_read_file("lab.prn").substr(0, 5), "\x84\xae\xe5\xae\xa4");
    remove("lab.prn");
    mkdir("lab.prn", 0755);
    EXPECT_EQ(write_report(lab.decision), report_no_prn);
    EXPECT_EQ(lab.farmer_unrest, 2);   // the levels are set all the same
}

// ---- the model description and the goal file

class Description : public InTempDir {};

std::string template_with_line4(const std::string& four, const char* eol = "\n")
{
    std::string t;
    for (int i = 1; i <= 11; i++) t += (i == 4 ? four : "line " + std::to_string(i)) + eol;
    return t;
}

TEST_F(Description, ScaleAppendedToLineFour)
{
    struct {
        const char* id;
        std::string tmpl;
        float scale;
        int16_t result;
        std::string line4;   // expected line 4 of the description, when written
    } cases[] = {
        {"scale of a maximum of 200", template_with_line4("abc"), 0.5f, mcd_ok, "abc  0.500000\n"},
        {"CR LF template", template_with_line4("abc", "\r\n"), 0.5f, mcd_ok, "abc  0.500000\r\n"},
        {"line 4 of 69 characters still fits", template_with_line4(std::string(69, 'x')), 6.369427f,
         mcd_ok, std::string(69, 'x') + "  6.369427\n"},
        {"line 4 too long with the scale", template_with_line4(std::string(70, 'x')), 6.369427f,
         mcd_long_line, ""},
        {"a huge scale", template_with_line4(std::string(40, 'x')), 1e30f, mcd_long_line, ""},
        {"a template line of 79 characters", template_with_line4("abc") + "", 0.5f, mcd_long_line, ""},
        {"ten lines only", template_with_line4("abc").substr(0, template_with_line4("abc").rfind("line 11")),
         0.5f, mcd_no_template, ""},
    };
    cases[5].tmpl.replace(0, 6, std::string(79, 'y'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        kit_write_file("outputr9.mcd", "old\n");
        kit_write_file("outputr9.mc0", c.tmpl);
        EXPECT_EQ(make_mcd(c.scale), c.result);
        std::string mcd = kit_read_file("outputr9.mcd");
        if (c.result != mcd_ok) {
            EXPECT_EQ(mcd, "old\n");
            continue;
        }
        size_t four = 0;
        for (int i = 0; i < 3; i++) four = mcd.find('\n', four) + 1;
        size_t five = mcd.find('\n', four) + 1;
        EXPECT_EQ(mcd.substr(four, five - four), c.line4);
        EXPECT_EQ(mcd.substr(0, four), c.tmpl.substr(0, four));
        EXPECT_EQ(mcd.substr(five), c.tmpl.substr(c.tmpl.find('\n', four) + 1));
    }
    remove("outputr9.mc0");
    EXPECT_EQ(make_mcd(1.0f), mcd_no_template);
}

TEST_F(Description, ShippedTemplateGivesTheShippedDescription)
{
    // The shipped description is the template with the scale of the shipped areas' set.
    std::string tmpl = kit_read_file(KELVO_DATA_DIR "/outputr9.mc0"), shipped = kit_read_file(KELVO_DATA_DIR "/outputr9.mcd");
    ASSERT_FALSE(tmpl.empty());
    ASSERT_FALSE(shipped.empty());
    kit_write_file("outputr9.mc0", tmpl);
    ASSERT_EQ(make_mcd(6.369427f), mcd_ok);
    EXPECT_EQ(kit_read_file("outputr9.mcd"), shipped);
}

TEST_F(Description, GoalFile)
{
    struct {
        const char* id;
        const char* text;
        int16_t result;
        float g0, g1, g2;
    } cases[] = {
        {"blank separated", "30.5 12.25 7", goal_read_ok, 30.5f, 12.25f, 7.0f},
        {"as the visualizer writes it", "5.123000e+01  3.200000e+01  7.500000e+00  \r\n",
         goal_read_ok, 51.23f, 32.0f, 7.5f},
        {"three goals: the first counts",
         "1.0e+00  2.0e+00  3.0e+00  \r\n4.0e+00  5.0e+00  6.0e+00  \r\n", goal_read_ok, 1, 2, 3},
        {"two numbers", "1.0 2.0\r\n", goal_read_bad, -1, -1, -1},
        {"empty", "", goal_read_bad, -1, -1, -1},
        {"not a number", "nan 2 3", goal_read_bad, -1, -1, -1},
        {"infinite", "1 inf 3", goal_read_bad, -1, -1, -1},
        {"beyond single precision", "1 2 1e39", goal_read_bad, -1, -1, -1},
        {"a word", "1 two 3", goal_read_bad, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        kit_write_file("fix_file.dat", c.text);
        float g[3] = {-1, -1, -1};
        EXPECT_EQ(goal_file_read("fix_file.dat", g, 3), c.result);
        EXPECT_FLOAT_EQ(g[0], c.g0);
        EXPECT_FLOAT_EQ(g[1], c.g1);
        EXPECT_FLOAT_EQ(g[2], c.g2);
    }
    float g[3];
    EXPECT_EQ(goal_file_read("missing.dat", g, 3), goal_read_none);
}

// ---- the results screen, drawn in this process over the region's map

class ResultsDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gr_setmode(gr_mode_ega), 0) << "ega.drv in the run directory";
        const void* font = load_file("ega.fnt");
        ASSERT_NE(font, nullptr);
        select_font(font);
        memset(lab.decision, 0, sizeof lab.decision);
        lab.income_scale = 1.0f;
        lab.criterion_max[0] = 100.0f;
        lab.set_area_upper = 30.0f;
        lab.set_area_lower = 10.0f;
    }
    void TearDown() override
    {
        lab.set_area_upper = area_upper_start;
        lab.set_area_lower = area_lower_start;
    }
    int at(int x, int y) { return ega_screen.pixels[y][x]; }
    // Whether the 8 x 14 cell of a message's leading blank at (x, y) is all background c.
    bool blank_cell(int x, int y, int c)
    {
        for (int r = 0; r < 14; r++)
            for (int k = 0; k < 8; k++)
                if (at(x + k, y + r) != c) return false;
        return true;
    }
};

TEST_F(ResultsDraw, MessagesStackUpwardsFrom314)
{
    struct {
        const char* id;
        float income, profit, morbidity;
        std::vector<std::pair<int, int>> lines;   // (x, y) of each message line, colour 4
        bool politician;
    } cases[] = {
        {"nobody restless", 70, 72, 2.5f, {}, true},
        {"farmers 2, city 3", 40, 72, 11, {{262, 314}, {262, 299}, {230, 284}, {230, 269}}, false},
        {"businessmen 1, city 1", 78, 72, 3.5f, {{150, 314}, {230, 299}}, false},
        {"farmers 1, city 2", 66, 72, 6, {{174, 314}, {230, 299}}, false},
        {"businessmen 2", 90, 72, 1, {{230, 314}, {230, 299}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        set_decision(c.income, c.profit, c.morbidity);
        lab.criterion_max[0] = 100.0f;
        assess();
        results_draw();
        for (const auto& l : c.lines)
            EXPECT_TRUE(blank_cell(l.first, l.second, 4)) << l.first << "," << l.second;
        int next = 314 - 15 * (int)c.lines.size();
        if (c.politician) {
            EXPECT_TRUE(blank_cell(310, 314, 2));
            EXPECT_TRUE(blank_cell(310, 299, 2));
        } else {
            EXPECT_FALSE(blank_cell(230, next, 4));   // nothing above the last message
            EXPECT_FALSE(blank_cell(310, 314, 2));
        }
    }
}

TEST_F(ResultsDraw, PiesAndBars)
{
    set_decision(50, 50, 30);     // morbidity far above the bar's scale of 15
    lab.decision[15] = 30.0f;     // upper zone: technology 1 on all land
    lab.decision[25] = 5.0f;      // lower zone: half technology 2, half technology 3
    lab.decision[26] = 5.0f;
    assess();
    results_draw();
    // Upper pie at (480, 65): all technology 1 (colour 1), white outline and centre.
    EXPECT_EQ(at(480 + 12, 65 - 12), 1);
    EXPECT_EQ(at(480 - 12, 65 + 12), 1);
    EXPECT_EQ(at(480, 65), 15);
    EXPECT_EQ(at(480 + 25, 65), 15);
    // Lower pie at (180, 240): the upper half (0..180 degrees) colour 9, the lower half 3.
    EXPECT_EQ(at(180, 240 - 15), 9);
    EXPECT_EQ(at(180, 240 + 15), 3);
    // Legends: the squares in the technologies' colours.
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(at(520 + 10 * i + 3, 66), tech_colour[i]) << i;
        EXPECT_EQ(at(50 + 10 * i + 3, 241), tech_colour[i]) << i;
    }
    // Income bar: 40 x 50 / 100 = 20 pixels of yellow from the bottom, grey above.
    EXPECT_EQ(at(130, 79), 14);
    EXPECT_EQ(at(130, 61), 14);
    EXPECT_EQ(at(130, 59), 7);
    // Profit: 20 lines of light red from y 165 up, blue above.
    EXPECT_EQ(at(255, 165), 12);
    EXPECT_EQ(at(255, 146), 12);
    EXPECT_EQ(at(255, 144), 1);
    // Morbidity 30: a full bar inside its box, nothing above it, and the over-range arrow.
    EXPECT_EQ(at(340, 239), 13);
    EXPECT_EQ(at(340, 201), 13);
    int over = 0;
    for (int y = 200; y < 214; y++)
        for (int x = 321; x < 329; x++) over += at(x, y) == 13;
    EXPECT_GT(over, 0);
    for (int y = 180; y < 200; y++) EXPECT_NE(at(340, y), 13) << y;
}

// ---- the visualizer as a child process

class Child : public InTempDir {};

TEST_F(Child, StartsTheProgramWithItsExactArguments)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string log = dir + "/log.txt";
    setenv("STANDIN_LOG", log.c_str(), 1);
    struct {
        const char* id;
        const char* goal;
        int result, status;
    } cases[] = {
        {"goal fixed", "1 2 3\n", child_ok, 0},
        {"no goal", "none", child_ok, 0},
        {"failing", "fail", child_ok, 1},
        {"crashing", "crash", child_crashed, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        remove(log.c_str());
        remove("fix_file.dat");
        setenv("STANDIN_GOAL", c.goal, 1);
        int status = -1;
        EXPECT_EQ(child_run(STANDIN, (char* const*)visualizer_args, &status), c.result);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(kit_read_file(log), std::string("gorix4m\n/s1outputr9\n/p123\n/x\n/mmedia.dat\n/r\ncwd=") +
                                  cwd + "\nwindow=\ngoal_file=0\nend\n");
    }
    remove(log.c_str());
    remove("fix_file.dat");
    unsetenv("STANDIN_GOAL");
    unsetenv("STANDIN_LOG");

    int status = 0;
    EXPECT_EQ(child_run("/nonexistent/gorix4m", (char* const*)visualizer_args, &status), child_missing);
    // There but not executable: said apart from a missing program.
    EXPECT_EQ(child_run("/etc/passwd", (char* const*)visualizer_args, &status), child_not_executable);
}

TEST_F(Child, FoundBesideTheRunningProgramOnly)
{
    // This test program's directory holds the stand-in, under its own name.
    std::string standin = STANDIN;
    std::string name = standin.substr(standin.rfind('/') + 1);
    char path[4096];
    ASSERT_EQ(child_beside(name.c_str(), path, sizeof path), child_ok);
    EXPECT_EQ(std::string(path), standin);
    // Not from PATH, and not from the current directory.
    setenv("PATH", "/bin:/usr/bin", 1);
    EXPECT_EQ(child_beside("sh", path, sizeof path), child_missing);
    kit_write_file("only_here", "#!/bin/sh\n");
    chmod("only_here", 0755);
    EXPECT_EQ(child_beside("only_here", path, sizeof path), child_missing);
    EXPECT_EQ(child_beside(name.c_str(), path, 8), child_missing);
    // Beside it but without execute permission.
    std::string plain = standin.substr(0, standin.rfind('/') + 1) + "kelvo_plain_file";
    kit_write_file(plain, "#!/bin/sh\n");
    chmod(plain.c_str(), 0644);
    EXPECT_EQ(child_beside("kelvo_plain_file", path, sizeof path), child_not_executable);
    remove(plain.c_str());
}

TEST(Handover, GeometryTexts)
{
    window_place p = {10, -20, 800, 600, 1};
    char text[handover_text_size];
    handover_format(&p, text);
    EXPECT_STREQ(text, "10,-20,800,600,1");
    struct {
        const char* text;
        int ok;
    } cases[] = {{"10,-20,800,600,1", 1}, {"0,0,640,480,0", 1}, {"0,0,0,480,0", 0},
                 {"0,0,640,480,2", 0},     {"0,0,640,480", 0},   {"0,0,640,480,0x", 0},
                 {"", 0},                  {"a,b,c,d,e", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        window_place q;
        EXPECT_EQ(handover_parse(c.text, &q), c.ok);
    }
    EXPECT_EQ(handover_parse(nullptr, &p), 0);
}

}  // namespace
