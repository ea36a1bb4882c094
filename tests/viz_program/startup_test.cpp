// The command line of gorix4m: every switch with its edge cases as one table of command lines
// and the settings they give, the refused names, and the view settings file written and read
// back (before and after /m, only for the same set and time stamp).
#include <string.h>
#include <sys/time.h>

#include <sstream>

#include "fixture.h"
#include "viz/picture.h"
#include "viz/map_status.h"
#include "viz/startup.h"
#include "viz/viz_set.h"

namespace {

const int16_t default_palette2[12] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};

class Switches : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        viz_set_interactive = 0;
        write_simplex(dir, "s3", 3);
        write_simplex(dir, "s5", 5);
        reset();
    }
    void TearDown() override
    {
        reset();
        InTempDir::TearDown();
    }
    void reset()
    {
        viz_tables_reset();
        startup_reset();
        ui_russian = 0;
        memcpy(palettes[2], default_palette2, sizeof default_palette2);
    }
    // The arguments of the last parse: the program keeps pointers into its command line (the
    // view settings path), which lives as long as the program.
    std::vector<std::string> words;
    int16_t parse(const std::string& line)
    {
        std::istringstream in(line);
        words = {"gorix4m"};
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        return parse_switches((int)words.size(), argv.data());
    }
};

std::string joined(const int16_t* v, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

TEST_F(Switches, CommandLinesGiveTheirSettings)
{
    struct Case {
        const char* line;
        int16_t result;
        const char* axes;      // axis order, positions 0 .. 2
        const char* modes;     // level modes of the three criteria
        const char* kinds;
        int16_t palette;
        const char* palette2;  // "" for the default colours
        int loaded;            // state of record 0 is set_loaded
    } cases[] = {
        {"/s1s3 /p123 /x /mview.dat /r", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s13x", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 0},
        {"/s0x", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 0},
        {"/s1s3 /p312", switches_ok, "2,0,1", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /p1x3", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        // A digit moves its criterion: the order stays a permutation.
        {"/s1s3 /p2", switches_ok, "1,0,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /p9", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /p4", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /p211", switches_ok, "1,0,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /t13", switches_ok, "0,1,2", "2,2,2", "1,3,1", 1, "", 1},
        {"/s1s3 /t2", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /t3333", switches_ok, "0,1,2", "2,2,2", "3,3,3", 1, "", 1},
        {"/s1s3 /cr7", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /cr-1", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /cr0", switches_ok, "0,1,2", "0,0,0", "1,1,1", 1, "", 1},
        {"/s1s3 /cr3", switches_ok, "0,1,2", "3,3,3", "1,1,1", 1, "", 1},
        {"/s1s3 /C0123456789AB", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "0,1,2,3,4,5,6,7,8,9,10,11", 1},
        {"/s1s3 /C0123456789ab", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "0,1,2,3,4,5,6,7,8,9,15,15", 1},
        {"/s1s3 /CF0", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "15,0,3,4,5,6,9,10,11,12,13,14", 1},
        {"/s1s3 /S2", switches_ok, "0,1,2", "2,2,2", "1,1,1", 2, "", 1},
        {"/s1s3 /S", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 1},
        {"/s1s3 /S0", switches_ok, "0,1,2", "2,2,2", "1,1,1", 0, "", 1},
        // Switches are case-sensitive: /P and /T are no switches, /s2 fills record 1 only.
        {"/s2s3 /P312 /T3", switches_ok, "0,1,2", "2,2,2", "1,1,1", 1, "", 0},
        {"/s1missing", switches_set_unreadable, "0,1,2", "2,2,2", "1,1,1", 1, "", 0},
        {"/s1abcdefghijklm", switches_too_long, "0,1,2", "2,2,2", "1,1,1", 1, "", 0},
        {"/s1s3 /FFabcdefghijklmnopqr", switches_too_long, "0,1,2", "2,2,2", "1,1,1", 1, "", 0},
        {"/s1s3 /FF", switches_too_long, "0,1,2", "2,2,2", "1,1,1", 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset();
        EXPECT_EQ(parse(c.line), c.result);
        EXPECT_EQ(joined(axis_order, 3), c.axes);
        int16_t modes[3], kinds[3];
        for (int i = 0; i < 3; i++) {
            modes[i] = crit_table[i].level_mode;
            kinds[i] = crit_table[i].kind;
        }
        EXPECT_EQ(joined(modes, 3), c.modes);
        EXPECT_EQ(joined(kinds, 3), c.kinds);
        EXPECT_EQ(palette_number, c.palette);
        EXPECT_EQ(joined(palettes[2], 12), *c.palette2 ? c.palette2 : joined(default_palette2, 12));
        EXPECT_EQ(set_records[0].state == set_loaded, c.loaded == 1);
    }
    reset();
    EXPECT_EQ(parse("/s1s3 /x /r /FFabcdefghijklmnopq"), switches_ok);
    EXPECT_EQ(exit_after_goal, 1);
    EXPECT_EQ(ui_russian, 1);
    EXPECT_STREQ(goal_file_name, "abcdefghijklmnopq");
    EXPECT_EQ(set_records[1].state, set_empty);
    reset();
    EXPECT_EQ(parse("/s1missing"), switches_set_unreadable);
    EXPECT_EQ(set_records[0].state, set_not_found);
    EXPECT_EQ(parse(""), switches_none);
}

TEST_F(Switches, SetDependentSwitchesUseTheSetLoadedLast)
{
    // /p and /t read as many characters as the last loaded set has criteria.
    EXPECT_EQ(parse("/s2s3 /s1s5 /p54321 /t33333"), switches_ok);
    EXPECT_EQ(joined(axis_order, 5), "4,3,2,1,0");
    for (int i = 0; i < 5; i++) EXPECT_EQ(crit_table[i].kind, kind_three) << i;
    reset();
    EXPECT_EQ(parse("/s1s5 /s2s3 /p321 /p54"), switches_ok);
    EXPECT_EQ(joined(axis_order, 5), "2,1,0,3,4");
}

TEST_F(Switches, VertexFileReplacesTheVerticesOfRecordZero)
{
    write_text("v.txt", "6\n1 2 3\n4 5 6\n");
    write_text("short.txt", "6\n1 2 3\n4\n");
    EXPECT_EQ(parse("/s1s3 /VFshort.txt /VFmissing.txt"), switches_ok);
    EXPECT_EQ(set_records[0].data->point_count, 4);   // an incomplete file changes nothing
    EXPECT_EQ(parse("/s1s3 /VFv.txt"), switches_ok);
    const set_data* d = set_records[0].data;
    ASSERT_EQ(d->point_count, 2);
    EXPECT_FLOAT_EQ(d->points[0 * 2 + 1], 4);   // criterion 0 of vertex 1
    EXPECT_FLOAT_EQ(d->points[2 * 2 + 0], 3);   // criterion 2 of vertex 0
}

// The view settings file: its exact text, and what it brings back at the next start.
TEST_F(Switches, ViewSettingsWrittenAndReadBack)
{
    EXPECT_EQ(save_view_settings("none.dat"), -1);   // no set loaded: nothing is written
    EXPECT_FALSE(exists("none.dat"));

    ASSERT_EQ(parse("/s1s3 /p231 /t131 /S2"), switches_ok);
    ASSERT_EQ(init_criteria_ranges(), 0);
    set_records[0].current[0] = 1.5f;
    main_map = 0;
    ASSERT_EQ(save_view_settings("view.dat"), 0);
    std::string text = read_text("view.dat");
    std::string stamp = set_records[0].data->stamp;
    stamp.insert(stamp.size() - 1, "\r");
    EXPECT_EQ(text.compare(0, 11, "s3&A&B&C&\r\n"), 0) << text;
    EXPECT_EQ(text.compare(11, stamp.size(), stamp), 0) << text;
    std::string rest = text.substr(11 + stamp.size());
    EXPECT_EQ(rest.substr(0, rest.find('\n') + 1), "1 2 0 \r\n");
    // Every line ends with CR LF; none with a bare LF.
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n') {
            EXPECT_EQ(text[i - 1], '\r') << "line break at " << i;
        }
    }

    struct Case {
        const char* line;
        const char* axes;
    } cases[] = {
        {"/s1s3 /p312 /mview.dat", "1,2,0"},   // the file's order overrides an earlier /p
        {"/s1s3 /mview.dat /p312", "2,0,1"},   // a later /p wins
        {"/s1s5 /mview.dat", "0,1,2"},         // another set: nothing loaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset();
        ASSERT_EQ(parse(c.line), switches_ok);
        EXPECT_EQ(joined(axis_order, 3), c.axes);
    }
    reset();
    ASSERT_EQ(parse("/s1s3 /mview.dat"), switches_ok);
    EXPECT_EQ(palette_number, 2);
    EXPECT_EQ(crit_table[1].kind, kind_three);
    EXPECT_FLOAT_EQ(set_records[0].current[0], 1.5f);
    EXPECT_STREQ(view_settings_path, "view.dat");

    // A newer set file of the same name: its time stamp no longer matches.
    struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(utimes("s3.chs", later), 0);
    reset();
    ASSERT_EQ(parse("/s1s3 /mview.dat"), switches_ok);
    EXPECT_EQ(joined(axis_order, 3), "0,1,2");
    EXPECT_EQ(palette_number, 1);
}

}  // namespace
