// Set loading, the display grid, levels, slice values, the view settings file, layouts and
// conversions, and chstool slices on a hand-made set.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "viz/frontier.h"
#include "viz/map_setup.h"
#include "viz/picture.h"
#include "viz/slice.h"
#include "viz/viz_set.h"

namespace {

// Each case works in a directory of its own, with the tables reset around it.
class VizSetTest : public ::testing::Test {
protected:
    // The directory the test program was started in. TearDown returns to it, and ChstoolSlices
    // builds the path of the chstool binary from it, so the binary has to lie there.
    std::string home, dir;
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        home = buf;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name keeps the cases apart and the process id keeps apart test processes
        // running side by side. The old directory is removed first because mkdir fails on one that
        // exists.
        dir = home + "/tmp_viz_" + info->name() + "_" + std::to_string(getpid());
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
        ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        viz.viz_set_interactive = 0;
        viz_tables_reset();
        pictures_reset();
    }
    // The order matters: the process must leave the directory before it is deleted, otherwise
    // getcwd in the next SetUp would fail and the relative paths would lead nowhere.
    void TearDown() override
    {
        viz_tables_reset();
        pictures_reset();
        ASSERT_EQ(chdir(home.c_str()), 0);
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    // Replaces any file of that name, so a loop can write its input anew for each case. Binary
    // mode keeps line ends exactly as given, which the CR LF view file needs. A failed ASSERT here
    // leaves this helper but not the test that called it.
    static void write(const char* name, const std::string& text)
    {
        FILE* f = fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    // The simplex x, y, t >= 0, x + y + t <= 100 as a plain-text set file simplex.chs with the
    // criteria A, B, C and its vertices.
    static void write_simplex(const char* names = "A\nB\nC\n")
    {
        // The numbers are stored by row, not by facet: one line for each criterion's coefficients
        // over the four facets, then the line of constants. The fourth column reads 1 1 1 -100,
        // that is x + y + t - 100 <= 0. The vertices are also stored by criterion: "0 100 0 0"
        // holds the A values of all four.
        write("simplex.chs", std::string("simplex\n3 4 1 4 1 4 9e-6 1e6\n") + names +
                                 "-1 0 0 1\n0 -1 0 1\n0 0 -1 1\n0 0 0 -100\n"
                                 "0 0 0 0\n"
                                 "0 100 0 0\n0 0 100 0\n0 0 0 100\n");
    }
    // Descriptions of more variables than the set has, in another order.
    static void write_description(const char* third = "C")
    {
        // The variable passed as third comes first and an unused Z second, so neither the order
        // nor the count agrees with the set file. A loader that matched by position would pair the
        // wrong variables.
        write("simplex.mcd", std::string("simplex\nsimplex model\nheadings\n") +
                                 "c- 3 " + third + " (cases) .1 1\nthe third\n"
                                 "c+ 9 Z (none) .0 1\nunused\n"
                                 "c+ 1 A (%) .2 1\nthe first\n"
                                 "c+ 2 B (%) .2 1\nthe second\n-\nlpm model.dat\n");
    }
    // load_set fills the record, while the state and the criterion count are set here, after
    // success, for the tests that go on to ranges and maps. After a failure both stay as they
    // were, and the caller gets load_set's own code.
    static int16_t load_simplex()
    {
        snprintf(viz.set_records[0].name, sizeof viz.set_records[0].name, "simplex");
        int16_t r = load_set(0);
        if (r == 0) {
            viz.set_records[0].state = set_loaded;
            viz.viz_crit_count = viz.set_records[0].n;
        }
        return r;
    }
};

TEST_F(VizSetTest, LoadMatchesCriteriaByName)
{
    write_simplex();
    write_description();
    ASSERT_EQ(load_simplex(), 0);
    const set_record& r = viz.set_records[0];
    EXPECT_EQ(r.n, 3);
    // The map holds zero-based places in the description file, not the numbers written there. The
    // file lists C, Z, A, B, so A is at 2, B at 3 and C at 0, and Z is skipped.
    EXPECT_EQ(r.crit_map[0], 2);
    EXPECT_EQ(r.crit_map[1], 3);
    EXPECT_EQ(r.crit_map[2], 0);
    EXPECT_FLOAT_EQ(r.maximum[1], 100);
    // The mean runs over the vertices: A is 0, 100, 0, 0, which gives 25. The current point starts
    // from the same mean.
    EXPECT_FLOAT_EQ(r.mean[0], 25);
    EXPECT_FLOAT_EQ(r.current[2], 25);
}

TEST_F(VizSetTest, LoadFailures)
{
    struct fail_case {
        const char* id;
        const char* names;      // criterion lines of the set file
        const char* third;      // description name of the third variable
        bool vertices;          // the set has its vertices
        bool description;       // the .mcd exists
        int16_t result;
    };
    const fail_case cases[] = {
        {"a name that differs only in case", "A\nB\nC\n", "c", true, true, load_set_no_match},
        {"no vertices", "A\nB\nC\n", "C", false, true, load_set_no_vertices},
        {"no description file", "A\nB\nC\n", "C", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from empty tables and without the description of the case before.
        // Without the unlink the last case would still find a simplex.mcd and load.
        viz_tables_reset();
        unlink("simplex.mcd");
        if (c.vertices) write_simplex(c.names);
        else write("simplex.chs", std::string("simplex\n3 0 1 0 1 0 9e-6 1e6\n") + c.names);
        if (c.description) write_description(c.third);
        EXPECT_EQ(load_simplex(), c.result);
        // A failed load must leave no data behind in the record, whichever step refused the set.
        EXPECT_EQ(viz.set_records[0].data, nullptr);
    }
    viz_tables_reset();
    EXPECT_EQ(load_simplex(), 1);   // no set file at all
}

TEST(RoundValue, Grid)
{
    struct round_case {
        float x;
        char d;
        int16_t mode;
        float expected;
    };
    // Mode 0 rounds down, also below zero (-1.5 gives -2), mode 1 rounds up and leaves a value
    // already on the grid alone, and mode 2 rounds to the nearest with halves away from zero
    // (-1234.5 gives -1235). The character is the number of decimals: 12.0005 with '3' lies
    // between 12.000 and 12.001.
    const round_case cases[] = {
        {1234.5f, '0', 2, 1235},  {-1234.5f, '0', 2, -1235}, {12.0005f, '3', 0, 12.0f},
        {12.0005f, '3', 1, 12.001f}, {12.0f, '3', 1, 12.0f},  {-1.5f, '0', 0, -2},
        {25000, '5', 2, 25000},   // 2.5e9 on the grid: beyond 32 bits, no overflow
        {3.14159f, '9', 2, 3.14159f}, {3.7f, 'x', 0, 3.7f},  // digits above '5' count as 5
        {3.7f, ' ', 0, 3},        // below '0' as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + c.d + " " + std::to_string(c.mode));
        EXPECT_FLOAT_EQ(round_value(c.x, c.d, c.mode), c.expected);
    }
}

// One criterion with levels 0 ... 100 on a grid of the given decimals, as the slice criterion.
void one_criterion(float lo, float hi, char d, float mean, char better)
{
    crit_display& c = viz.crit_table[2];
    c.decimals = d;
    c.scale = 1;
    c.better = better;
    // The grid step follows from the decimals: '2' gives 10^-2 = 0.01, '0' gives 1.
    c.unit = powf(10, -(float)(d - '0'));
    c.levels[0] = lo;
    c.levels[4] = hi;
    c.min_up = lo;
    c.max_down = hi;
    // Static because the record keeps a pointer to the array after this function returns. It is
    // not the record's own memory, so the tests that call this set the pointer back to null before
    // TearDown resets the tables.
    static float means[3];
    means[2] = mean;
    viz.set_records[0].mean = means;
    viz.set_records[0].n = 3;
}

TEST_F(VizSetTest, SliceValues)
{
    float v[viz_max_slices];
    one_criterion(0, 100, '2', 50, '+');
    // The range 0 ... 100 has far more grid points than slices, so the step becomes a round 10 and
    // both ends are included: 11 values.
    ASSERT_EQ(choose_slice_values(v), 11);
    for (int i = 0; i < 11; i++) EXPECT_NEAR(v[i], 10 * i, 1e-4) << i;
    one_criterion(0, 0.05f, '2', 0, '+');
    // With a step of 0.01 there are just six grid points from 0 to 0.05, and the count drops to
    // six instead of repeating values.
    ASSERT_EQ(choose_slice_values(v), 6);
    for (int i = 0; i < 6; i++) EXPECT_NEAR(v[i], 0.01 * i, 1e-6) << i;
    // The lower end 0.0072 rounds up to 0.008 and the upper end 0.0071 down to 0.007, so no grid
    // point lies between them. One value must still come out.
    one_criterion(0.0072f, 0.0071f, '3', 0, '+');   // the rounded ends cross
    ASSERT_EQ(choose_slice_values(v), 1);
    EXPECT_NEAR(v[0], 0.008f, 1e-7);   // their mean 0.0075 on the grid
    // 100000 divided by the step 0.00001 is 1e10, more than 32 bits hold. The values must still
    // rise strictly and end exactly at the upper end.
    one_criterion(0, 100000, '5', 0, '+');          // 1e10 grid points
    ASSERT_EQ(choose_slice_values(v), 11);
    for (int i = 1; i < 11; i++) EXPECT_GT(v[i], v[i - 1]) << i;
    EXPECT_FLOAT_EQ(v[10], 100000);
    viz.set_records[0].mean = nullptr;
}

TEST_F(VizSetTest, LevelModes)
{
    struct level_case {
        int16_t mode;
        float mean;
        char better;
        float low, middle, high;
    };
    // With the range 0 ... 100 and mean 30, mode 0 takes the ends and the middle, mode 1 the
    // quarter points, and mode 2 the mean with 15 to each side. Mode 3 is mode 2 with one outer
    // level moved to the end of the range: the low one to 0 for '+', the high one to 100 for the
    // case without '+'.
    const level_case cases[] = {
        {0, 30, '+', 0, 50, 100}, {1, 30, '+', 25, 50, 75}, {2, 30, '+', 15, 30, 45},
        {3, 30, '+', 0, 30, 45},  {3, 30, 0, 15, 30, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.better);
        one_criterion(0, 100, '2', c.mean, c.better);
        ASSERT_EQ(set_criterion_levels(2, c.mode), 0);
        EXPECT_FLOAT_EQ(viz.crit_table[2].levels[1], c.low);
        EXPECT_FLOAT_EQ(viz.crit_table[2].levels[2], c.middle);
        EXPECT_FLOAT_EQ(viz.crit_table[2].levels[3], c.high);
    }
    // A mode past the last one, 3, is refused.
    EXPECT_EQ(set_criterion_levels(2, 4), -1);
    viz.set_records[0].mean = nullptr;
}

TEST_F(VizSetTest, FlatCriterionWidenedOnItsWorseSide)
{
    // Every vertex has C = 5 (on the grid of one decimal): C is '-', so the range grows upwards.
    write("simplex.chs", "simplex\n3 3 1 3 1 3 9e-6 1e6\nA\nB\nC\n"
                         "-1 0 1\n0 -1 1\n0 0 0\n0 0 -10\n0 0 0\n"
                         "0 10 0\n0 0 10\n5 5 5\n");
    write_description();
    ASSERT_EQ(load_simplex(), 0);
    init_criteria_ranges();
    const crit_display& c = viz.crit_table[2];
    // The range 5 ... 5 keeps its lower end and gains one grid step of 0.1 at the top, since C has
    // one decimal. Without some width the levels and slices would all coincide.
    EXPECT_FLOAT_EQ(c.min_down, 5);
    EXPECT_NEAR(c.max_up, 5.1f, 1e-6);
    // Three levels are asked for by hand so that the fall back to one can be seen: a flat
    // criterion has nothing to step through.
    viz.crit_table[2].kind = kind_three;
    mark_flat_criteria();
    EXPECT_EQ(c.kind, kind_one);
}

// The view settings file of the simplex as the visualizer writes it, with a line end.
std::string view_file(const std::string& eol, const std::string& axes = "1 0 2 ",
                      const std::string& middle = "0", const std::string& level = "30")
{
    // Needs a loaded set, as the file must carry that set's stamp. The stamp ends with its own
    // line end, which is cut off so that eol can take its place.
    std::string stamp = viz.set_records[0].data->stamp;
    stamp.pop_back();
    // Among the lines are the names, the stamp, the axis order, a line whose second number is the
    // palette, the level modes, five levels for each criterion, the kinds and, last, the current
    // point. Each replaceable part spoils one line and leaves the others valid.
    return "simplex&A&B&C&" + eol + stamp + eol + axes + eol + "1 2 1" + eol + "0 1 3 " + eol +
           "0 25 50 75 100 " + eol + "0 " + level + " 50 75 100 " + eol + "0 25 50 75 100 " + eol +
           "3 1 1 " + eol + "0 1 0 " + eol + "1 1 1 " + eol + middle + eol + "0" + eol +
           "10 20 30 " + eol;
}

TEST_F(VizSetTest, ViewSettingsFile)
{
    write_simplex();
    write_description();
    ASSERT_EQ(load_simplex(), 0);
    struct view_case {
        const char* id;
        std::string text;
        int16_t result;
    };
    // The first line "simplex&A&B&C&" with its line end is 15 characters, so substr(15) keeps
    // everything from the stamp on. Cutting 8 characters from the end leaves "10" of the last line
    // "10 20 30 ", two values short. Axis 3 is out of range because the criteria are numbered 0 to
    // 2.
    const view_case cases[] = {
        {"another set", "other&A&B&C&\n" + view_file("\n").substr(15), view_other_set},
        {"older set file", "simplex&A&B&C&\n1/1/1990 0:0:0\n" + view_file("\n").substr(view_file("\n").find("1 0 2")),
         view_old_stamp},
        {"truncated", view_file("\n").substr(0, view_file("\n").size() - 8), view_bad},
        {"axis beyond the criteria", view_file("\n", "1 0 3 "), view_bad},
        {"a criterion on two axes", view_file("\n", "1 1 2 "), view_bad},
        {"huge intermediate slice count", view_file("\n", "1 0 2 ", "1000000000"), view_bad},
        {"NaN level", view_file("\n", "1 0 2 ", "0", "nan"), view_bad},
        {"CR LF line ends", view_file("\r\n"), view_ok},
        {"written as it is", view_file("\n"), view_ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A known order that differs from the file's 1 0 2, so that the checks below can tell an
        // accepted file from a refused one.
        viz.axis_order[0] = 0;
        viz.axis_order[1] = 1;
        viz.view_loaded = 0;
        write("media.dat", c.text);
        EXPECT_EQ(load_view_settings("media.dat"), c.result);
        if (c.result == view_ok) {
            EXPECT_EQ(viz.view_loaded, 1);
            EXPECT_EQ(viz.axis_order[0], 1);
            EXPECT_EQ(viz.palette_number, 2);
            EXPECT_EQ(viz.crit_table[2].level_mode, 3);
            EXPECT_FLOAT_EQ(viz.crit_table[1].levels[1], 30);
            EXPECT_EQ(viz.crit_table[0].kind, 3);
            EXPECT_FLOAT_EQ(viz.set_records[0].current[2], 30);
        } else {
            // A refused file changes nothing, even when the fault comes after a valid axis line,
            // as with the NaN level: the settings must not be taken over line by line.
            EXPECT_EQ(viz.view_loaded, 0);
            EXPECT_EQ(viz.axis_order[0], 0);
        }
    }
    EXPECT_EQ(load_view_settings("no-such-file"), view_no_file);
}

TEST_F(VizSetTest, ViewSettingsOfTenLongNames)
{
    // Line 1 of ten criteria of 9 characters is longer than any fixed line buffer of 80.
    std::string names, desc = "ten\nten model\nheadings\n", facets, points;
    // Four characters for "ten&" and ten for each name with its separator make 104.
    std::string line1 = "ten&";
    for (int i = 0; i < 10; i++) {
        const std::string nm = "criterio" + std::to_string(i);
        names += nm + "\n";
        line1 += nm + "&";
        desc += "c+ " + std::to_string(i + 1) + " " + nm + " (u) .1 1\nx\n";
    }
    desc += "-\nlpm m.dat\n";
    // A single facet with ten zero coefficients and the constant -1: it reads -1 <= 0 and holds
    // everywhere. The set has one vertex, with 1 in every criterion.
    for (int r = 0; r <= 10; r++) facets += r == 10 ? "-1\n" : "0\n";
    for (int c = 0; c < 10; c++) points += "1\n";
    write("ten.chs", "ten\n10 1 1 1 1 1 9e-6 1e6\n" + names + facets + "0\n" + points);
    write("ten.mcd", desc);
    snprintf(viz.set_records[0].name, sizeof viz.set_records[0].name, "ten");
    ASSERT_EQ(load_set(0), 0);
    viz.set_records[0].state = set_loaded;
    // Here the stamp keeps its own line end, so none is added after it. The axes then run 9, 8,
    // ... 0, which makes the first axis 9.
    std::string stamp = viz.set_records[0].data->stamp, text = line1 + "\n" + stamp;
    for (int i = 0; i < 10; i++) text += std::to_string(9 - i) + " ";
    text += "\n0 1 0\n";
    for (int i = 0; i < 10; i++) text += "2 ";
    // The line end comes first in each piece: it closes the line before, and the one after the
    // loop closes the last line of levels.
    for (int i = 0; i < 10; i++) text += "\n0 0 1 1 1";
    text += "\n";
    for (int k = 0; k < 3; k++) {
        for (int i = 0; i < 10; i++) text += "1 ";
        text += "\n";
    }
    text += "0\n0\n1 1 1 1 1 1 1 1 1 1\n";
    write("media.dat", text);
    EXPECT_EQ(load_view_settings("media.dat"), view_ok);
    EXPECT_EQ(viz.axis_order[0], 9);
}

TEST_F(VizSetTest, LayoutsFollowKinds)
{
    struct layout_case {
        const char* id;
        int n;
        std::vector<int16_t> kinds;
        int16_t maps, main, fourth;
    };
    const layout_case cases[] = {
        {"three criteria: one map", 3, {1, 1, 1}, 1, 0, -1},
        {"fourth and fifth of three levels: nine maps", 5, {1, 1, 1, 3, 3}, 9, 4, 3},
        {"only the fifth of three levels moves forward", 5, {1, 1, 1, 1, 3}, 3, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        viz_tables_reset();
        pictures_reset();
        set_record* r = &viz.set_records[0];
        r->state = set_loaded;
        r->n = (int16_t)c.n;
        // The pictures are built from the record's state and criterion count, so both are set
        // before this call; no set file is needed.
        ASSERT_EQ(create_pictures(0), 0);
        for (int i = 0; i < c.n; i++) viz.crit_table[i].kind = c.kinds[i];
        choose_map_layout();
        EXPECT_EQ(viz.map_count, c.maps);
        EXPECT_EQ(viz.main_map, c.main);
        // -1 in the table means that the fourth axis is not checked. In the third case criterion
        // 4, the one with three levels, must take the place of criterion 3.
        if (c.fourth >= 0) {
            EXPECT_EQ(viz.axis_order[3], c.fourth);
        }
        if (c.maps == 9) {
            // Maps are numbered by rows of three, so 0 and 3 stand one above the other and the
            // difference is the distance between rows.
            EXPECT_EQ(viz.pictures[3]->y - viz.pictures[0]->y, 98);
            EXPECT_EQ(viz.pictures[8]->height, 104);
            EXPECT_EQ(viz.pictures[0]->margin_bottom, 4);
        }
        r->n = 0;
        r->state = set_empty;
    }
    // A set of 4 criteria allows 3 maps at most: nine refused.
    viz_tables_reset();
    pictures_reset();
    viz.set_records[0].state = set_loaded;
    viz.set_records[0].n = 4;
    ASSERT_EQ(create_pictures(0), 0);
    // The refusal must also leave the layout as it was, with one map.
    EXPECT_EQ(set_map_layout(9), -1);
    EXPECT_EQ(viz.map_count, 1);
    viz.set_records[0].state = set_empty;
    viz.set_records[0].n = 0;
}

TEST_F(VizSetTest, ValuePixelConversions)
{
    viz.set_records[0].state = set_loaded;
    viz.set_records[0].n = 3;
    ASSERT_EQ(create_pictures(0), 0);
    picture_object* o = viz.pictures[large_map]->objects[obj_index_slices];
    // The view runs from 50 at the top to 0 at the bottom, while pixel rows grow downwards. So the
    // value (0, 50) falls on the corner (x1, y1) and (100, 0) on (x2, y2), and pixel_to_value has
    // to undo exactly this.
    o->x_from = 0;
    o->x_to = 100;
    o->y_top = 50;
    o->y_bottom = 0;
    picture_area a;
    picture_geometry(viz.pictures[large_map], &a);
    int16_t px, py;
    EXPECT_EQ(value_to_pixel(large_map, obj_index_slices, 0, 50, &px, &py), 0);
    EXPECT_EQ(px, a.x1);
    EXPECT_EQ(py, a.y1);
    EXPECT_EQ(value_to_pixel(large_map, obj_index_slices, 100, 0, &px, &py), 0);
    EXPECT_EQ(px, a.x2);
    EXPECT_EQ(py, a.y2);
    float vx, vy;
    pixel_to_value(large_map, obj_index_slices, a.x2, a.y2, &vx, &vy);
    EXPECT_FLOAT_EQ(vx, 100);
    EXPECT_FLOAT_EQ(vy, 0);
    // Far outside the view: flags, and pixels that stop at the 16-bit ends.
    EXPECT_EQ(value_to_pixel(large_map, obj_index_slices, -1e30f, 1e30f, &px, &py), out_left | out_above);
    EXPECT_EQ(px, -32768);
    // Up means smaller pixel rows, so a huge positive y stops at the negative end, just as a huge
    // negative x does.
    EXPECT_EQ(py, -32768);
    viz.set_records[0].state = set_empty;
    viz.set_records[0].n = 0;
}

TEST_F(VizSetTest, FrontierOfTheLargeMap)
{
    write_simplex();
    write_description();
    ASSERT_EQ(load_simplex(), 0);
    ASSERT_EQ(create_pictures(0), 0);
    init_criteria_ranges();
    ASSERT_EQ(prepare_maps(), 0);
    // The large map shows what the main map shows.
    picture_object* big = viz.pictures[large_map]->objects[obj_index_slices];
    *big = *viz.pictures[0]->objects[obj_index_slices];
    EXPECT_EQ(slice_frontier(-1), frontier_bad_slice);
    ASSERT_EQ(slice_frontier(0), frontier_ok);
    ASSERT_GE(viz.frontier.poly.count, 3);
    // A and B are maximised: the frontier is the hypotenuse x + y = 100 - t.
    const float t = viz.slice_lists[0]->points[0][2];
    // The frontier is a run of vertices on a closed polygon and may pass from the last vertex to
    // the first, hence the remainder.
    for (int k = 0; k < viz.frontier.count; k++) {
        const int i = (viz.frontier.first + k) % viz.frontier.poly.count;
        EXPECT_NEAR(viz.frontier.poly.xy[2 * i] + viz.frontier.poly.xy[2 * i + 1], 100 - t, 0.05) << k;
    }
    EXPECT_EQ(slice_frontier(20), frontier_memory);
}

TEST_F(VizSetTest, ChstoolSlices)
{
    write_simplex();
    write_description();
    // An absolute path, since the test works in its own directory.
    const std::string tool = home + "/chstool slices ";
    // Collects standard output in out, leaves the error text in err.txt and returns the exit
    // status. The output is read to its end before pclose waits for the tool.
    auto run = [&](const std::string& args, std::string* out) {
        FILE* p = popen((tool + args + " 2>err.txt").c_str(), "r");
        char buf[512];
        out->clear();
        while (fgets(buf, sizeof buf, p)) *out += buf;
        return WEXITSTATUS(pclose(p));
    };
    std::string out;
    // At 30 the slice is x + y <= 70 with x, y >= 0, a triangle. Its frontier is the edge from
    // vertex 2 (70, 0) round to vertex 0 (0, 70), two vertices in all. 120 lies above the largest
    // t of 100, so that slice is empty, which is not an error.
    ASSERT_EQ(run("simplex.chs --at 30 --at 120 --box -10,110,-10,110", &out), 0);
    EXPECT_EQ(out,
              "slice 30\nat 0 0 30\nvertex 0 70\nvertex 0 0\nvertex 70 0\nfrontier 2 0 2\n"
              "slice 120\nempty\n");
    ASSERT_EQ(run("simplex.chs --axes 312", &out), 0);
    EXPECT_EQ(out.find("slice "), 0u);
    // A set in another directory is read with the description beside it.
    ASSERT_EQ(mkdir("sub", 0777), 0);
    ASSERT_EQ(rename("simplex.chs", "sub/simplex.chs"), 0);
    ASSERT_EQ(rename("simplex.mcd", "sub/simplex.mcd"), 0);
    ASSERT_EQ(run("sub/simplex.chs --at 30 --box -10,110,-10,110", &out), 0);
    EXPECT_EQ(out.find("slice 30\nat 0 0 30\nvertex 0 70\n"), 0u) << out;
    write("sub/bare.chs", "*QUORVALIS#CHS-file#3.1*\nsimplex.mcd\n3\nA\nB\nC\n");
    struct {
        const char* args;
        const char* message;
    } bad[] = {
        {"", "wants SET.chs"},
        {"sub/missing.chs", "cannot open the set file sub/missing.chs"},
        {"sub/bare.chs", "holds no set"},
        {"sub/simplex.chs --axes 11", "--axes"},
        {"sub/simplex.chs --axes 9", "--axes"},
        {"sub/simplex.chs --box 1,0,0,1", "--box"},
        {"sub/simplex.chs --at x", "--at wants a number"},
        {"sub/simplex.chs --what", "unknown option"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.args);
        EXPECT_EQ(run(b.args, &out), 1);
        std::string err;
        FILE* f = fopen("err.txt", "r");
        ASSERT_NE(f, nullptr);
        for (int ch; (ch = fgetc(f)) != EOF;) err += (char)ch;
        fclose(f);
        // one line, as every chstool command words its errors
        EXPECT_EQ(err.find("chstool: slices: "), 0u) << err;
        // The first line end is also the last character, so the message is one complete line.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_NE(err.find(b.message), std::string::npos) << err;
    }
}

}  // namespace

namespace {

TEST_F(VizSetTest, TwoCriteriaOneSliceOfTheWholeSet)
{
    write("pair.chs", "pair\n2 3 1 3 1 3 9e-6 1e6\nA\nB\n-1 0 1\n0 -1 1\n0 0 -10\n0 0 0\n"
                      "0 10 0\n0 0 10\n");
    write("pair.mcd", "pair\npair model\nheadings\nc+ 1 A (u) .1 1\na\nc+ 2 B (u) .1 1\nb\n-\nlpm m.dat\n");
    snprintf(viz.set_records[0].name, sizeof viz.set_records[0].name, "pair");
    ASSERT_EQ(load_set(0), 0);
    viz.set_records[0].state = set_loaded;
    ASSERT_EQ(create_pictures(0), 0);
    // Two criteria fill the two axes and leave none to step through, so there is one map with one
    // slice, and prepare_maps must not change that count.
    EXPECT_EQ(viz.max_layout, 1);
    EXPECT_EQ(viz.slice_lists[0]->count, 1);
    init_criteria_ranges();
    ASSERT_EQ(prepare_maps(), 0);
    EXPECT_EQ(viz.slice_lists[0]->count, 1);
    // The whole triangle in the main map's view.
    const picture_object* o = viz.pictures[0]->objects[obj_index_slices];
    float x_lo, x_hi, y_lo, y_hi;
    object_view(viz.pictures[0], o, &x_lo, &x_hi, &y_lo, &y_hi);
    slice_poly poly = {0, 0};
    // The view takes in the whole triangle x, y >= 0, x + y <= 10, so the box cuts nothing off and
    // exactly its three corners come back.
    EXPECT_EQ(slice_compute(0, o->x_crit, o->y_crit, viz.slice_lists[0]->points[0], x_lo, x_hi, y_lo, y_hi, &poly), 3);
    double area = 0;
    // Twice the signed area, positive for counter-clockwise vertices, so the check against 10 * 10
    // / 2 = 50 covers the direction as well.
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        area += poly.xy[2 * i] * poly.xy[2 * j + 1] - poly.xy[2 * j] * poly.xy[2 * i + 1];
    }
    EXPECT_NEAR(area / 2, 50, 1e-3);
    slice_poly_free(&poly);
}

}  // namespace

namespace {

// Five criteria, the simplex of 0 ... 10 in each, the last two of three levels: nine maps, whose
// slice points take the column level of the fourth criterion and the row level of the fifth
// (rows from the high level at the top).
TEST_F(VizSetTest, NineMapsSlicePoints)
{
    std::string chs = "five\n5 6 1 6 1 6 9e-6 1e6\nA\nB\nC\nD\nE\n", mcd = "five\nfive model\nh\n";
    // Rows 0 to 4 hold the criteria's coefficients and row 5 the constants. Facet j below 5 is
    // -x_j <= 0, and facet 5 is the sum of all five minus 10 <= 0.
    for (int r = 0; r <= 5; r++) {
        for (int j = 0; j < 6; j++) chs += r == 5 ? (j == 5 ? "-10 " : "0 ") : (j == r ? "-1 " : j == 5 ? "1 " : "0 ");
        chs += "\n";
    }
    chs += "0 0 0 0 0 0\n";
    // Vertex 0 is the origin and vertex c + 1 has 10 in criterion c. The descriptions are written
    // in the same pass, in the same order.
    for (int c = 0; c < 5; c++) {
        for (int p = 0; p < 6; p++) chs += p == c + 1 ? "10 " : "0 ";
        chs += "\n";
        mcd += std::string("c+ ") + std::to_string(c + 1) + " " + (char)('A' + c) + " (u) .1 1\nx\n";
    }
    mcd += "-\nlpm m.dat\n";
    write("five.chs", chs);
    write("five.mcd", mcd);
    snprintf(viz.set_records[0].name, sizeof viz.set_records[0].name, "five");
    ASSERT_EQ(load_set(0), 0);
    viz.set_records[0].state = set_loaded;
    ASSERT_EQ(create_pictures(0), 0);
    EXPECT_EQ(viz.max_layout, 9);
    // The kinds have to be set before the layout is chosen, because they decide on nine maps. The
    // ranges come next, and prepare_maps last, as it builds the slice points from the levels.
    viz.crit_table[3].kind = kind_three;
    viz.crit_table[4].kind = kind_three;
    mark_flat_criteria();
    choose_map_layout();
    init_criteria_ranges();
    ASSERT_EQ(viz.map_count, 9);
    ASSERT_EQ(prepare_maps(), 0);
    const float* L3 = viz.crit_table[3].levels;
    const float* L4 = viz.crit_table[4].levels;
    // The levels must differ, or the comparisons below could not tell one column from another.
    EXPECT_LT(L3[1], L3[2]);
    EXPECT_LT(L3[2], L3[3]);
    for (int r = 0; r < 3; r++)
        for (int j = 0; j < 3; j++) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(j));
            const slice_list* l = viz.slice_lists[3 * r + j];
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->count, viz.slice_value_count);
            for (int k = 0; k < l->count; k++) {
                EXPECT_FLOAT_EQ(l->points[k][0], 0);
                EXPECT_FLOAT_EQ(l->points[k][1], 0);
                EXPECT_FLOAT_EQ(l->points[k][2], viz.slice_values[k]);
                EXPECT_FLOAT_EQ(l->points[k][3], L3[j + 1]);
                // Levels 1 to 3 run from low to high, so row 0 takes L4[3] and row 2 takes L4[1].
                // Columns go the other way about, with column 0 on the low level.
                EXPECT_FLOAT_EQ(l->points[k][4], L4[3 - r]);
            }
        }
    // The current point's other criteria follow the main (centre) map.
    EXPECT_FLOAT_EQ(viz.set_records[0].current[3], L3[2]);
    EXPECT_FLOAT_EQ(viz.set_records[0].current[4], L4[2]);
}

}  // namespace

namespace {

TEST_F(VizSetTest, ScaleOfZeroAndSingleCriterion)
{
    // A scale factor of 0 would make every unit infinite: the values are shown as they are.
    write_simplex();
    // Replaces the description with one whose last number for A, the scale, is 0. It is treated as
    // 1: with two decimals the unit is then 0.01 and the upper end stays 100.
    write("simplex.mcd", "simplex\nsimplex model\nheadings\nc+ 1 A (%) .2 0\na\nc+ 2 B (%) .2 1\nb\n"
                         "c- 3 C (u) .1 1\nc\n-\nlpm model.dat\n");
    ASSERT_EQ(load_simplex(), 0);
    init_criteria_ranges();
    EXPECT_FLOAT_EQ(viz.crit_table[0].scale, 1);
    EXPECT_FLOAT_EQ(viz.crit_table[0].unit, 0.01f);
    EXPECT_FLOAT_EQ(viz.crit_table[0].max_up, 100);
    EXPECT_TRUE(isfinite(viz.crit_table[0].levels[2]));
    // One criterion gives no map: refused.
    viz_tables_reset();
    write("one.chs", "one\n1 2 1 2 1 2 9e-6 1e6\nA\n-1 1\n0 -1\n0 0\n0 1\n");
    write("one.mcd", "one\none model\nh\nc+ 1 A (u) .1 1\na\n-\nlpm m.dat\n");
    snprintf(viz.set_records[0].name, sizeof viz.set_records[0].name, "one");
    EXPECT_EQ(load_set(0), load_set_few_criteria);
}

}  // namespace
