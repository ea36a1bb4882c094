// gorix4m as a program, headless from key scripts: the screen at its coordinates, the marker
// on the frontier (keys, fast repeat, edges, drags and clicks), slices by keys and legend, the
// axes, layouts, languages and help, the goal question and the goal file, the start-up's
// failures, the view settings file, and the lab's own command line on the regional set.
#include <math.h>

#include <sstream>

#include "run_util.h"
#include "setfile/set_viz.h"
#include "tools/pictures/button_icons.h"
#include "tests/xvfb_server.h"

namespace {

// The large map of a set whose x and y ranges are 0 .. 10: its plot area is x 142 .. 630 and
// y 31 .. 311 (picture 9 at (125, 18), 512 x 310, margins 16, 6, 12, 16).
int px_of(double x) { return (int)(142 + 488 * x / 10 + 0.5); }
int py_of(double y) { return (int)(31 + 280 * (10 - y) / 10 + 0.5); }

class Gorix : public InTempDir {
protected:
    void SetUp() override
    {
        kit_run_dir();
        InTempDir::SetUp();
        if (access((kit_run_dir() + "/gorix4m").c_str(), X_OK) != 0) GTEST_SKIP() << "gorix4m not built";
        copy_program(dir);
        write_simplex(dir, "s3", 3);
    }
    gorix_run run(const std::string& args, const std::string& script)
    {
        return gorix_run(dir, args, "@gorix4m\n" + script + "\n");
    }
    std::vector<std::vector<double>> goals(const char* name = "fix_file.dat")
    {
        return goal_lines(dir + "/" + name);
    }
    // The first goal line; fails the test when there is none.
    std::vector<double> goal()
    {
        auto g = goals();
        EXPECT_EQ(g.size(), 1u);
        return g.empty() ? std::vector<double>(3, -99) : g[0];
    }
};

void expect_point(const std::vector<double>& g, double a, double b, double c, double tol = 0.051)
{
    ASSERT_GE(g.size(), 3u);
    EXPECT_NEAR(g[0], a, tol);
    EXPECT_NEAR(g[1], b, tol);
    EXPECT_NEAR(g[2], c, tol);
}

TEST_F(Gorix, StartScreenAtItsCoordinates)
{
    gorix_run r = run("/s1s3", "shot:start Esc");
    ASSERT_EQ(r.status, 0) << r.out;
    kit_shot s = r.get("start");
    // The buttons: grey, a white inner frame on the rectangle's edges, the icon at (8, 3).
    canvas (*icons[6])(void) = {icon_help, icon_axes, icon_next_slice, icon_previous_slice,
                                icon_goal, icon_marker};
    const int tops[6] = {0, 36, 72, 109, 144, 178}, bottoms[6] = {34, 70, 107, 142, 176, 214};
    for (int b = 0; b < 6; b++) {
        SCOPED_TRACE(b + 1);
        EXPECT_EQ(s.at(0, tops[b]), 15);
        EXPECT_EQ(s.at(122, bottoms[b]), 15);
        EXPECT_EQ(s.at(40, tops[b] + 1), 7);
        canvas c = icons[b]();
        int wrong = 0;
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) wrong += s.at(8 + x, tops[b] + 3 + y) != cv_get(c, x, y);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(s.count(38, tops[b] + 3, 40, tops[b] + 28, 7), 3 * 26);   // nothing up to the texts
        EXPECT_GT(s.count(41, tops[b] + 3, 118, bottoms[b] - 3, 0) + s.count(41, tops[b] + 3, 118, tops[b] + 10, 1), 20);
    }
    EXPECT_GT(s.count(104, 3, 119, 10, 1), 10);     // "F1" in the small font
    // The point panel: grey from y = 218, " G O A L " in red, the values in red too.
    EXPECT_EQ(s.at(5, 222), 7);
    EXPECT_GT(s.count(26, 220, 100, 228, 4), 20);
    EXPECT_GT(s.count(60, 232, 119, 243, 4), 5);
    // The status line: the frontier message with the current slice's colour in the gap.
    EXPECT_GT(s.count(146, 2, 433, 16, 0), 100);
    int slice_colour = 9;   // palette 1, slice 3
    EXPECT_EQ(s.at(397, 9), slice_colour);
    // The legend: 11 cells in palette 1; the slice mark above cell 3.
    const int palette1[11] = {5, 1, 9, 3, 11, 2, 10, 14, 12, 6, 4};
    for (int i = 0; i < 11; i++) EXPECT_EQ(s.at(140 + 45 * i + 1, 348), palette1[i]) << i;
    EXPECT_GT(s.count(140 + 45 * 3 - 26, 331, 140 + 45 * 3 - 19, 338, 15), 5);
    EXPECT_EQ(s.count(140, 331, 635, 338, 15), s.count(140 + 45 * 3 - 26, 331, 140 + 45 * 3 - 19, 338, 15));
    // The large map: the slices inside the plot area, the marker's cross on x + y = 8.
    // Slice 10 is the single point (0, 0): slice 9 is the top one near the origin.
    EXPECT_EQ(s.at(px_of(0.5), py_of(0.5)), palette1[9]);
    EXPECT_GT(s.count(px_of(4) - 6, py_of(4) - 6, px_of(4) + 6, py_of(4) + 6, 15), 6);
}

TEST_F(Gorix, GoalQuestionAnsweredByKeysAndButtons)
{
    struct Case {
        const char* id;
        const char* answer;
        bool written;
    } cases[] = {
        {"y", "y", true},
        {"Y", "Y", true},
        {"Enter", "Enter", true},
        {"n", "n Esc", false},
        {"Esc", "Esc Esc", false},
        {"yes-button", "click:500,10", true},
        {"no-button", "click:585,10 Esc", false},
        // Between the buttons: ignored; the question still waits and takes the next answer.
        {"between", "click:555,10 y", true},
        {"button-5", "click:60,160 shot:ask2 y", true},
        // Clicks away from the buttons are ignored, although the pointer is held in their strip
        // (where it would be parked on "Yes"): on the map, on the question, below "Yes".
        {"map", "click:300,150 n Esc", false},
        {"question", "click:200,10 n Esc", false},
        {"below-yes", "click:500,100 n Esc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        remove((dir + "/fix_file.dat").c_str());
        gorix_run r = run("/s1s3 /x", std::string(c.id[0] == 'b' && c.id[1] == 'u' ? "" : "F5 ") + c.answer);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(exists(dir + "/fix_file.dat"), c.written);
        if (c.written) expect_point(goal(), 4, 4, 2);
    }
    gorix_run en = run("/s1s3 /x", "F5 shot:ask n F9 F5 shot:ask_ru y");
    kit_shot a = en.get("ask");
    EXPECT_GT(a.count(130, 3, 430, 16, 4), 100);      // the question in red on grey
    EXPECT_GT(a.count(481, 3, 519, 16, 15), 200);     // " Yes " on white
    EXPECT_GT(a.count(488, 3, 495, 16, 4), 10);       // with its Y in red
    EXPECT_EQ(a.count(496, 3, 519, 16, 4), 0);
    kit_shot ru = en.get("ask_ru");
    EXPECT_GT(ru.count(512, 3, 519, 16, 4), 10);      // " Да(Y) ": the Y in red
    EXPECT_GT(ru.count(600, 3, 607, 16, 4), 10);      // " Нет(N) ": the N in red
    // The confirmation: a shrinking square with its tones.
    EXPECT_NE(en.sounds().find("50 30\n100 30\n200 30\n300 30\n400 30\n500 30\n400 30\n300 30\n200 30\n"),
              std::string::npos);
}

TEST_F(Gorix, GoalFileLinesPerPass)
{
    // Without /x every confirmation adds a line; a change of axes starts the file anew.
    gorix_run three = run("/s1s3", "F5 y F3 F5 y F3 F5 y Esc");
    EXPECT_EQ(three.status, 0);
    auto g = goals();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[2][2], 4, 1e-6);
    std::string raw = read_text(dir + "/fix_file.dat");
    EXPECT_EQ(raw.substr(raw.size() - 4), "  \r\n");
    run("/s1s3", "F5 y F5 y F2 F5 y Esc");
    EXPECT_EQ(goals().size(), 1u);
    // /x ends after the first goal: one line, whatever follows in the script.
    run("/s1s3 /x", "F5 y F5 y F5 y");
    EXPECT_EQ(goals().size(), 1u);
}

TEST_F(Gorix, GoalFileThatCannotBeWrittenIsReported)
{
    ASSERT_EQ(mkdir((dir + "/adir").c_str(), 0755), 0);
    gorix_run r = run("/s1s3 /x /FFadir", "F5 y shot:failed Esc");
    EXPECT_EQ(r.status, 0);
    kit_shot s = r.get("failed");
    EXPECT_GT(s.count(146, 2, 400, 16, 4), 50);   // the message stays in the status line
    EXPECT_EQ(s.at(397, 9), 7);                    // instead of the frontier message
    EXPECT_NE(r.sounds().find("200 100"), std::string::npos);
    gorix_run retry = run("/s1s3 /x /FFnodir/goal.dat", "F5 y F5 y Esc");
    EXPECT_EQ(retry.status, 0);
}

TEST_F(Gorix, SlicesByKeysAndLegend)
{
    struct Case {
        const char* keys;
        double a, b, c;
    } cases[] = {
        {"", 4, 4, 2},
        {"F3", 3.5, 3.5, 3},
        {"+", 3.5, 3.5, 3},
        {"Ctrl+Right", 3.5, 3.5, 3},
        {"F4", 4.5, 4.5, 1},
        {"- Num+4", 5, 5, 0},
        {"F4 F4 F4", 0, 0, 10},            // from the first back to the last: a single vertex
        {"click:150,345", 5, 5, 0},         // legend cell 0
        {"click:271,345", 4, 4, 2},         // cell 2's right edge is cell 2's
        {"click:275,345", 3.5, 3.5, 3},     // the next pixel starts cell 3
        {"F1 F3", 4, 4, 2},                 // the key that closes the help does nothing else
        {"F1 click:300,200", 4, 4, 2},      // nor does the click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        remove((dir + "/fix_file.dat").c_str());
        gorix_run r = run("/s1s3 /x", std::string(c.keys) + " F5 y");
        EXPECT_EQ(r.status, 0);
        expect_point(goal(), c.a, c.b, c.c, 0.11);
        EXPECT_EQ(r.sounds().find("2000 100"), std::string::npos);
    }
}

// Six slices (0 .. 5): the legend ends at x = 140 + 45 * 6 = 410, which is no cell.
TEST_F(Gorix, LegendEndsAfterItsLastCell)
{
    write_simplex(dir, "six", 3, 5, "", '0');
    struct Case {
        const char* click;
        double c;
    } cases[] = {{"", 1}, {"click:409,335", 5}, {"click:410,335", 1}, {"click:365,345", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        remove((dir + "/fix_file.dat").c_str());
        gorix_run r = run("/s1six /x", std::string(c.click) + " F5 y");
        EXPECT_NEAR(goal()[2], c.c, 1e-6);
        EXPECT_EQ(r.sounds().find("2000 100"), std::string::npos);
    }
}

// Levels of the slice criterion beyond the set (from a view settings file) leave slices 1, 2,
// 10 and 11 empty: slice steps skip them and legend clicks on them beep.
TEST_F(Gorix, EmptySlicesAreSkipped)
{
    ASSERT_EQ(run("/s1s3 /mview.dat", "Esc").status, 0);
    std::string v = read_text(dir + "/view.dat");
    // Line 8: the levels of criterion C.
    size_t at = 0;
    for (int line = 1; line < 8; line++) at = v.find('\n', at) + 1;
    v.replace(at, v.find('\n', at) + 1 - at, "-3 0 2.5 5 13 \r\n");
    struct Case {
        const char* keys;
        double c;
        bool beep;
    } cases[] = {
        {"", 1.8, false},             // slices -3, -1.4, 0.2, 1.8, ..., 9.8, 11.4, 13
        {"F4", 0.2, false},
        {"F4 F4", 9.8, false},        // the step back from 3 jumps over 2 and 1
        {"F4 F4 F3", 0.2, false},     // and forward over 10 and 11
        {"click:150,345", 1.8, true}, // an empty cell beeps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        remove((dir + "/fix_file.dat").c_str());
        write_text(dir + "/view.dat", v);   // each run writes its own settings back
        gorix_run r = run("/s1s3 /x /mview.dat", std::string(c.keys) + " F5 y");
        EXPECT_EQ(r.status, 0);
        EXPECT_NEAR(goal()[2], c.c, 1e-4);
        EXPECT_EQ(r.sounds().find("2000 100") != std::string::npos, c.beep);
    }
}

TEST_F(Gorix, NoSliceInTheRangeEndsTheRun)
{
    ASSERT_EQ(run("/s1s3 /mview.dat", "Esc").status, 0);
    std::string v = read_text(dir + "/view.dat");
    size_t at = 0;
    for (int line = 1; line < 8; line++) at = v.find('\n', at) + 1;
    v.replace(at, v.find('\n', at) + 1 - at, "11 11.5 12 12.5 13 \r\n");
    write_text(dir + "/view.dat", v);
    gorix_run r = run("/s1s3 /mview.dat", "shot:none Enter");
    EXPECT_EQ(r.status, 0);
    kit_shot s = r.get("none");
    EXPECT_EQ(s.at(260, 110), 12);
    EXPECT_GT(s.count(280, 130, 480, 173, 15), 300);
    EXPECT_FALSE(exists(dir + "/fix_file.dat"));
}

TEST_F(Gorix, TradeOffLineAndMouseSpeed)
{
    gorix_run r = run("/s1s3 /mview.dat", "shot:plain F6 shot:line F6 shot:erased < < < < < < > > > > > > > > > Esc");
    kit_shot plain = r.get("plain"), line = r.get("line"), erased = r.get("erased");
    // The line of constant A + B through the marker at (4, 4), drawn by XOR and erased again.
    int changed = 0;
    for (int y = 31; y <= 311; y++)
        for (int x = 142; x <= 630; x++) changed += plain.at(x, y) != line.at(x, y);
    EXPECT_GT(changed, 200);
    EXPECT_NE(line.at(px_of(6), py_of(2)), plain.at(px_of(6), py_of(2)));
    EXPECT_EQ(plain.px, erased.px);
    // The ratio from 8: doubled five times to 256, then the sixth "<" beeps; halved back down
    // to 1 after eight ">", the ninth beeps.
    std::string snd = r.sounds();
    size_t first = snd.find("100 100\n");
    ASSERT_NE(first, std::string::npos);
    size_t second = snd.find("100 100\n", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(snd.find("100 100\n", second + 1), std::string::npos);
    // F6 again erases the line even when the marker has moved on in between (here to the next
    // slice's frontier), leaving the screen as it is without the line.
    kit_shot moved = run("/s1s3", "F6 F3 F6 shot:moved Esc").get("moved");
    kit_shot ref = run("/s1s3", "F3 shot:ref Esc").get("ref");
    EXPECT_EQ(moved.px, ref.px);
}

TEST_F(Gorix, MarkerFollowsTheFrontier)
{
    write_simplex(dir, "f3", 3, 10, "", '3');
    struct Case {
        const char* keys;
        double dx_min, dx_max;   // how far x moved along x + y = 8 from (4, 4)
    } cases[] = {
        {"Right sleep:300 Right sleep:300 Right", 0.02, 0.05},   // three 1-pixel steps
        {"Right Right Right", 0.09, 0.14},                       // 1, then 5 and 5 when repeated
        {"Up sleep:300 Up", -0.06, -0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        remove((dir + "/fix_file.dat").c_str());
        run("/s1f3 /x", std::string(c.keys) + " F5 y");
        auto g = goal();
        EXPECT_GT(g[0] - 4, c.dx_min);
        EXPECT_LT(g[0] - 4, c.dx_max);
        EXPECT_NEAR(g[0] + g[1], 8, 0.002);   // still on the frontier
    }
    // With x smaller-is-better the frontier is the slice's left side, on the plot area's left
    // edge: Left beeps there at once, Down runs down to the bottom edge and beeps there.
    write_simplex(dir, "m3", 3, 10, "-++");
    std::string downs;
    for (int i = 0; i < 100; i++) downs += "Down ";   // 1 pixel each: x - 5 is off the area
    struct Edge {
        const char* keys;
        double b;
    } edges[] = {{"Left", 2.5}, {downs.c_str(), 0}};
    for (const Edge& e : edges) {
        remove((dir + "/fix_file.dat").c_str());
        gorix_run r = run("/s1m3 /x", std::string(e.keys) + " F5 y");
        expect_point(goal(), 0, e.b, 2);
        EXPECT_NE(r.sounds().find("2000 100"), std::string::npos);
    }
    // A drag along the frontier and a click on the map put the marker on the frontier.
    remove((dir + "/fix_file.dat").c_str());
    run("/s1s3 /x", "drag:" + std::to_string(px_of(4)) + "," + std::to_string(py_of(4)) + "," +
                        std::to_string(px_of(7)) + "," + std::to_string(py_of(1)) + " F5 y");
    expect_point(goal(), 7, 1, 2);
    remove((dir + "/fix_file.dat").c_str());
    run("/s1s3 /x", "click:" + std::to_string(px_of(2)) + "," + std::to_string(py_of(2)) + " F5 y");
    expect_point(goal(), 4, 4, 2);   // the frontier point nearest to (2, 2)
    remove((dir + "/fix_file.dat").c_str());
    run("/s1s3 /x", "click:" + std::to_string(px_of(1)) + "," + std::to_string(py_of(9)) + " F5 y");
    expect_point(goal(), 0, 8, 2);   // beyond the frontier's end: its end vertex
}

TEST_F(Gorix, AxesLayoutsLanguagesAndHelp)
{
    // F2 turns the axes: three times brings them back.
    run("/s1s3 /mview.dat", "F2 Esc");
    std::string v = read_text(dir + "/view.dat");
    EXPECT_NE(v.find("\r\n1 2 0 \r\n"), std::string::npos) << v;
    run("/s1s3 /mview.dat", "F2 F2 Esc");
    EXPECT_NE(read_text(dir + "/view.dat").find("\r\n0 1 2 \r\n"), std::string::npos);
    // With two criteria x and y change places.
    write_simplex(dir, "s2", 2);
    run("/s1s2 /mview2.dat", "F2 Esc");
    EXPECT_NE(read_text(dir + "/view2.dat").find("\r\n1 0 \r\n"), std::string::npos);

    // Languages: the status line's colour square moves, the buttons change their texts.
    gorix_run l = run("/s1s3", "shot:en F9 shot:ru F1 shot:help_ru Enter F9 F1 shot:help_en Esc Esc");
    kit_shot en = l.get("en"), ru = l.get("ru");
    EXPECT_EQ(en.at(397, 9), 9);
    EXPECT_EQ(ru.at(427, 9), 9);
    EXPECT_NE(en.count(41, 3, 100, 30, 0), ru.count(41, 3, 100, 30, 0));
    // Help: the page inside the large map's rectangle, rows in blue; the legend below untouched.
    for (const char* name : {"help_ru", "help_en"}) {
        SCOPED_TRACE(name);
        kit_shot h = l.get(name);
        EXPECT_EQ(h.at(130, 22), 7);
        EXPECT_EQ(h.at(634, 325), 7);
        EXPECT_GT(h.count(152, 30, 635, 300, 1), 500);
        EXPECT_EQ(h.count(152, 327, 635, 329, 1), 0);
        for (int x = 140; x < 636; x++)
            for (int y = 330; y < 350; y++) ASSERT_EQ(h.at(x, y), en.at(x, y)) << x << "," << y;
    }
    EXPECT_EQ(l.status, 0);

    // Layouts: three criteria allow only the large map's one map; five allow 3 and 9.
    gorix_run b = run("/s1s3", "F8 Esc");
    EXPECT_NE(b.sounds().find("200 100"), std::string::npos);
    write_simplex(dir, "s5", 5);
    gorix_run m = run("/s1s5 /mview5.dat", "F7 shot:one Enter F8 shot:three Enter F8 shot:nine Enter Esc");
    EXPECT_EQ(m.status, 0);
    // The grey outlines of the pictures: picture 0 alone (to x = 590, from y = 35), a row of
    // three at y = 70 (the last ending at x = 604), three rows of three from y = 35.
    struct Layout {
        const char* shot;
        int right_edge, top_row, second_row;
    } layouts[] = {{"one", 0, 7, -1}, {"three", 7, 0, -1}, {"nine", 7, 7, 7}};
    for (const Layout& k : layouts) {
        SCOPED_TRACE(k.shot);
        kit_shot s = m.get(k.shot);
        EXPECT_EQ(s.at(604, 120) == 7, k.right_edge == 7);
        EXPECT_EQ(s.at(375, 35), k.top_row);
        if (k.second_row >= 0) {
            EXPECT_EQ(s.at(375, 133), k.second_row);
        }
    }
    // The layout is kept for the next start through the kinds.
    EXPECT_NE(read_text(dir + "/view5.dat").find("\r\n1 1 1 3 3 \r\n"), std::string::npos);
}

// The numbers of each line of a view settings file.
std::vector<std::vector<double>> view_lines(const std::string& path)
{
    std::vector<std::vector<double>> lines;
    std::string text = read_text(path);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::istringstream l(text.substr(at, end - at));
        std::vector<double> v;
        for (double x; l >> x;) v.push_back(x);
        lines.push_back(v);
        at = end + 2;
    }
    return lines;
}

TEST_F(Gorix, LargeMapShowsTheCentreMapOfItsLayout)
{
    // Five criteria; the kinds choose 1, 3 or 9 maps. The large map shows the layout's main map:
    // the centre one, where the matrix criteria stand at their middle levels.
    write_simplex(dir, "s5", 5);
    struct layout_case {
        const char* kinds;
        int main_map;
        int middle_positions;   // matrix positions (3, 4) at their middle level
    };
    for (const layout_case& c : {layout_case{"/t11111", 0, 0}, layout_case{"/t11131", 1, 1},
                                 layout_case{"/t11133", 4, 2}}) {
        SCOPED_TRACE(c.kinds);
        remove((dir + "/view5.dat").c_str());
        ASSERT_EQ(run(std::string("/s1s5 /mview5.dat ") + c.kinds, "Esc").status, 0);
        auto v = view_lines(dir + "/view5.dat");
        ASSERT_GE(v.size(), 16u);
        // Lines: names, stamp, axis order, switches, level modes, n level lines, kinds, the two
        // range flag lines, intermediate slices, main map, current point.
        const int n = 5, first_level = 5, main_line = first_level + n + 4, point_line = main_line + 1;
        ASSERT_EQ(v[main_line].size(), 1u);
        EXPECT_EQ(v[main_line][0], c.main_map);
        for (int pos = 3; pos < 3 + c.middle_positions; pos++) {
            const int crit = (int)v[2][pos];
            EXPECT_NEAR(v[point_line][crit], v[first_level + crit][2], 1e-4) << "position " << pos;
        }
    }
}

TEST_F(Gorix, StartUpFailures)
{
    // Every start that shows no set ends with a status that says so: 4 when no set could be
    // read or shown, 5 for a command line that cannot be used.
    write_text(dir + "/bad.chs", "not a set at all\n");
    write_simplex(dir, "nodesc", 3);
    remove((dir + "/nodesc.mcd").c_str());
    struct start_case {
        const char* args;
        const char* keys;   // the description's failure waits for a key
        const char* out;
        int status;
    };
    const start_case cases[] = {
        {"", "", "Invalid Data\n", 5},
        {"/s1abcdefghijklm", "", "Invalid Data\n", 5},
        {"/s1s3 /FFabcdefghijklmnopqr", "", "Invalid Data\n", 5},
        {"/mview.dat", "", "MEM-34!!!\n", 4},
        {"/s13x /mview.dat", "", "MEM-34!!!\n", 4},
        {"/s0x /mview.dat", "", "MEM-34!!!\n", 4},
        {"/s1bad /mview.dat", "", "MEM-34!!!\n", 4},          // a damaged set file
        {"/s1nothere", "", "Invalid Data\n", 4},              // no set file
        {"/s1nodesc /mview.dat", "Enter", "-1\nInvalid Data\n", 4},   // no description
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.args);
        gorix_run r = run(c.args, c.keys);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_FALSE(exists(dir + "/view.dat"));
    }
    EXPECT_NE(run("", "").sounds().find("200 100\n50 300\n"), std::string::npos);
    // The title stays while the set loads: a bad description makes the loading wait for a key.
    write_text(dir + "/s3.mcd", "description\nbroken\n");
    gorix_run t = run("/s1s3", "shot:title Enter");
    kit_shot s = t.get("title");
    EXPECT_GT(s.count(10, 260, 225, 273, 4), 200);   // 27 diamonds
    EXPECT_GT(s.count(10, 275, 225, 288, 4), 40);    // "G o r i x - M i n i" between two
    EXPECT_GT(s.count(10, 310, 240, 323, 2), 100);   // the version in green
    // Without ega.fnt the program ends at once with status 1.
    remove((dir + "/ega.fnt").c_str());
    EXPECT_EQ(run("/s1s3", "").status, 1);
}

TEST_F(Gorix, ScriptRunningOutStillWritesTheViewSettings)
{
    gorix_run r = run("/s1s3 /mview.dat", "F2");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(read_text(dir + "/view.dat").find("\r\n1 2 0 \r\n"), std::string::npos);
}

// The lab's goal run: the regional set from chstool approx, the description with the income
// scale in line 4, and exactly the command line the lab uses.
TEST_F(Gorix, LabCommandLineOnTheRegionalSet)
{
    std::string cmd = "cd '" + dir + "' && ./chstool approx inlabr9.chs outputr9.chs --rhs 15=30 --rhs 19=10 >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    set_data d = {};
    char base[set_base_size];
    ASSERT_EQ(read_set_file((dir + "/outputr9.chs").c_str(), &d, base), 0);
    EXPECT_STREQ(base, "outputr9");
    float max1 = -1e30f;
    for (int p = 0; p < d.point_count; p++) max1 = fmaxf(max1, d.points[p]);
    set_data_free(&d);
    std::string mc0 = read_text(dir + "/outputr9.mc0"), mcd;
    int line = 1;
    for (char c : mc0) {
        if (c == '\n' && line++ == 4) {
            char scale[32];
            snprintf(scale, sizeof scale, "  %f", 100 / max1);
            mcd += scale;
        }
        mcd += c;
    }
    write_text(dir + "/outputr9.mcd", mcd);
    const char* lab = "/s1outputr9 /p123 /x /mmedia.dat /r";
    gorix_run r = run(lab, "shot:lab F5 y");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string fix = read_text(dir + "/fix_file.dat");
    EXPECT_EQ(fix.size() - fix.find("\r\n"), 2u);    // one line, CR LF
    auto g = goal();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_GT(g[0], 0);
    EXPECT_LE(g[0], max1 * 1.0001);
    std::string media = read_text(dir + "/media.dat");
    // "outputr9&Доход&Прибыль&Заболев.&" in code page 866.
    EXPECT_EQ(media.substr(0, 34),
              "outputr9&\x84\xAE\xE5\xAE\xA4&\x8F\xE0\xA8\xA1\xEB\xAB\xEC&\x87\xA0\xA1\xAE\xAB\xA5\xA2.&\r\n");
    EXPECT_NE(media.find("\r\n0 1 2 \r\n"), std::string::npos);
    kit_shot s = r.get("lab");
    EXPECT_GT(s.count(26, 220, 100, 228, 4), 20);   // "ЗНАЧЕНИЯ"
    // The next start finds the settings of this one: F2 there is kept although /p123 comes
    // first on the command line.
    run(lab, "F2 Esc");
    run(lab, "Esc");
    EXPECT_NE(read_text(dir + "/media.dat").find("\r\n1 2 0 \r\n"), std::string::npos);
}

}  // namespace

// ---- a real window under Xvfb: the mouse through the window's scaling, and closing it

namespace {

TEST_F(Gorix, RealWindowMouseAndClose)
{
    if (!kit_have_xvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1280x1024x24")) << "Xvfb did not start";
    const std::string& display = xvfb.display;
    std::string env = "DISPLAY=" + display + " ", x = env + "xdotool ";
    std::string win = "$(" + x + "search --onlyvisible --name gorix4m | head -1)";
    // A window wider than 4:3: the screen is 800 x 600 in the middle, from x = 100.
    auto wx = [](int sx) { return std::to_string(100 + (int)((sx + 0.5) * 800 / 640)); };
    auto wy = [](int sy) { return std::to_string((int)((sy + 0.5) * 600 / 350)); };
    std::string mouse = x + "windowsize --sync " + win + " 1000 600; sleep 0.5; " +
                        x + "mousemove --window " + win + " " + wx(px_of(7)) + " " + wy(py_of(1)) +
                        " mousedown 1; sleep 0.3; " + x + "mouseup 1; sleep 0.3; " +
                        x + "mousemove --window " + win + " " + wx(60) + " " + wy(160) + " click 1; sleep 0.7; " +
                        x + "mousemove --window " + win + " " + wx(500) + " " + wy(10) + " click 1";
    // The goal question holds the pointer in its strip: a click on the map meanwhile is no answer
    // (held at the strip's edge it would land on "Yes").
    std::string outside = x + "windowsize --sync " + win + " 1000 600; sleep 0.5; " +
                          x + "mousemove --window " + win + " " + wx(60) + " " + wy(160) + " click 1; sleep 0.7; " +
                          x + "mousemove --window " + win + " " + wx(300) + " " + wy(200) + " click 1; sleep 0.7; " +
                          x + "mousemove --window " + win + " " + wx(490) + " " + wy(200) + " click 1; sleep 0.7; " +
                          env + XCLOSE + " " + win;
    struct {
        const char* id;
        std::string action;
    } cases[] = {
        {"mouse", mouse},
        {"closed", env + XCLOSE + " " + win},
        {"outside", outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        remove((dir + "/fix_file.dat").c_str());
        remove((dir + "/view.dat").c_str());
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(100);
            kit_window_child_env(display);
            int fd = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            execl("./gorix4m", "./gorix4m", "/s1s3", "/x", "/mview.dat", (char*)nullptr);
            _exit(101);
        }
        // Asked again until it answers: a search fails outright (BadWindow) when a window it
        // looks at goes away meanwhile, such as the last case's, which the server removes after
        // that program ended.
        int found = kit_command("timeout 20 sh -c 'until " + env +
                                "xdotool search --sync --onlyvisible --name gorix4m >/dev/null 2>&1; do sleep 0.5; done'");
        EXPECT_EQ(found, 0) << "no gorix4m window";
        if (found == 0) {
            kit_command(x + "windowactivate --sync " + win + " >/dev/null 2>&1; sleep 0.7");
            kit_command(c.action);
        }
        int status = -1;
        for (int i = 0; i < 200; i++) {
            if (waitpid(child, &status, WNOHANG) == child) break;
            usleep(50000);
            if (i == 199) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                status = -1;
            }
        }
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(dir + "/stderr.txt");
        EXPECT_TRUE(exists(dir + "/view.dat"));
        if (std::string(c.id) == "mouse") expect_point(goal(), 7, 1, 2, 0.11);
        else EXPECT_FALSE(exists(dir + "/fix_file.dat"));
    }
}

}  // namespace
