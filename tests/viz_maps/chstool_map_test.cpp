// chstool map: its pictures decode to the pixels the visualizer's drawing puts on the screen for
// the same view, and bad command lines are refused with a message.
#include <sys/wait.h>

#include <algorithm>

#include "maps_fixture.h"
#include "../platform/test_util.h"

namespace {

// Runs chstool with the arguments; the exit status, standard error in *err.
int chstool(const std::string& args, std::string* err = nullptr)
{
    std::string cmd = std::string(CHSTOOL) + " " + args + " 2>chstool.err";
    int st = system(cmd.c_str());
    if (err) *err = kit_read_file("chstool.err");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class ChstoolMap : public MapTest {};

TEST_F(ChstoolMap, PictureIsTheDrawnView)
{
    set_plan four = simplex_set();
    four.crit.push_back({"D", '-', '1', 10, "u", "Fourth criterion"});
    for (auto& f : four.facets) f.insert(f.begin() + 3, 0.0f);
    four.facets.push_back({0, 0, 0, -1, 0});
    four.facets[3][3] = 1;   // A + B + T + D <= 1
    for (auto& p : four.points) p.push_back(0);
    four.points.push_back({0, 0, 0, 1});
    write_set("four", four);
    struct Case {
        const char* id;
        const char* set;
        std::string args;
        const char* axes;
        int layout;
        std::vector<float> at;
        int palette;
    } cases[] = {
        {"large", "four", "", nullptr, view_large, {}, -1},
        {"axes-palette", "four", "--axes 213 --palette 0", "213", view_large, {}, 0},
        {"one-map-at", "four", "--layout 1 --at 0.1 --at 0.4", nullptr, 1, {0.1f, 0.4f}, -1},
        {"at-any-order", "four", "--at 0.4 --at 0.05 --at 0.2", nullptr, view_large, {0.05f, 0.2f, 0.4f}, -1},
        {"three-maps", "four", "--layout 3 --axes 4123 --palette 2", "4123", 3, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(chstool(std::string("map ") + c.set + ".chs out.png --raw " + c.args), 0);
        int w = 0, h = 0;
        std::vector<uint8_t> palette, pixels;
        ASSERT_TRUE(read_indexed_png("out.png", &w, &h, &palette, &pixels));
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 350);

        pictures_reset();
        viz_tables_reset();
        set_record* r = &viz.set_records[0];
        snprintf(r->name, sizeof r->name, "%s", c.set);
        r->state = set_loading;
        ASSERT_EQ(load_set(0), 0);
        r->state = set_loaded;
        viz.viz_crit_count = r->n;
        if (c.axes)
            for (int i = 0; c.axes[i]; i++) viz.axis_order[i] = (int16_t)(c.axes[i] - '1');
        if (c.palette >= 0) viz.palette_number = (int16_t)c.palette;
        ASSERT_EQ(map_view_prepare(c.layout, c.at.data(), (int)c.at.size()), map_view_ok);
        map_view_draw(c.layout);
        int differ = 0;
        for (int y = 0; y < 350; y++)
            for (int x = 0; x < 640; x++) differ += pixels[(size_t)y * 640 + x] != ega_screen.pixels[y][x];
        EXPECT_EQ(differ, 0);
        // something of a map is there: the slices in several colours
        std::set<int> colours(pixels.begin(), pixels.end());
        EXPECT_GE(colours.size(), 6u);
    }
}

TEST_F(ChstoolMap, ShippedRegionalSet)
{
    // The model files of the build's pristine copy: a user may have rewritten those of the run
    // directory.
    ASSERT_EQ(system(("cd '" KELVO_DATA_DIR "' && cp inlabr9.chs outputr9.mc0 outputr9.mcd modelr9.dat '" + dir + "'").c_str()),
              0);
    ASSERT_EQ(chstool("approx inlabr9.chs outputr9.chs >/dev/null"), 0);
    // from another directory, as a teacher would call it
    ASSERT_EQ(mkdir("pics", 0777), 0);
    ASSERT_EQ(chdir("pics"), 0);
    ASSERT_EQ(chstool("map ../outputr9.chs large.png --raw"), 0);
    ASSERT_EQ(chdir(".."), 0);
    int w = 0, h = 0;
    std::vector<uint8_t> palette, pixels;
    ASSERT_TRUE(read_indexed_png("pics/large.png", &w, &h, &palette, &pixels));
    // the eleven legend cells in the colours of palette 1
    const int16_t* pal = palette_colours(1);
    for (int i = 0; i < 11; i++) EXPECT_EQ(pixels[339 * 640 + 140 + 45 * i], pal[i]) << i;
    // the morbidity is minimised: its largest value is drawn first, the smallest last, so the
    // plot's lower left corner shows slice 0
    EXPECT_EQ(pixels[309 * 640 + 144], pal[0]);
}

#ifdef GORIX4M
// The lab's first view of the shipped set: chstool map gives the screen of gorix4m's large map
// and legend, all but the marker.
TEST_F(ChstoolMap, SameAsTheVisualizersScreen)
{
    ASSERT_EQ(system(("cd '" + home + "' && cp *.fnt *.drv zq* *.hlp '" + dir + "' && cd '" KELVO_DATA_DIR
                      "' && cp inlabr9.chs outputr9.mc0 outputr9.mcd modelr9.dat '" + dir + "'").c_str()),
              0);
    ASSERT_EQ(chstool("approx inlabr9.chs outputr9.chs >/dev/null"), 0);
    ASSERT_EQ(chstool("map outputr9.chs map.png --raw"), 0);
    write_file("keys.txt", "@gorix4m\nshot:start\n");
    std::string cmd = std::string("KELVO_VIDEO=headless KELVO_KEYS=keys.txt KELVO_SHOTS=. ") + GORIX4M +
                      " /s1outputr9 /p123 /x /mmedia.dat /r >/dev/null 2>&1";
    system(cmd.c_str());   // ends with status 3 when the script is used up
    int w = 0, h = 0;
    std::vector<uint8_t> palette, shot, map;
    ASSERT_TRUE(read_indexed_png("start.png", &w, &h, &palette, &shot));
    ASSERT_TRUE(read_indexed_png("map.png", &w, &h, &palette, &map));
    // the large map below the status line's outline, and the legend row
    int x0 = 640, y0 = 350, x1 = -1, y1 = -1;
    for (int y = 19; y < 350; y++) {
        if (y > 328 && y < 339) continue;   // the slice mark's row
        for (int x = 125; x < 640; x++)
            if (shot[(size_t)y * 640 + x] != map[(size_t)y * 640 + x]) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    }
    // only the marker's 16 x 16 sprite may differ
    EXPECT_LT(x1 - x0, 16);
    EXPECT_LT(y1 - y0, 16);
}
#endif

TEST_F(ChstoolMap, RefusedCommandLines)
{
    write_set("hand", simplex_set());
    write_set("nodesc", simplex_set());
    ASSERT_EQ(remove("nodesc.mcd"), 0);
    write_set("two", set_plan{{{"A", '+', '0', 1, "u", "A"}, {"B", '+', '0', 1, "u", "B"}},
                              {{-1, 0, 0}, {0, -1, 0}, {1, 1, -1}},
                              {{0, 0}, {1, 0}, {0, 1}}});
    struct Case {
        const char* id;
        std::string args;
        const char* message;
    } cases[] = {
        {"nothing", "map", "wants SET.chs and OUT.png"},
        {"no-picture", "map hand.chs", "wants SET.chs and OUT.png"},
        {"not-chs", "map hand.set out.png", "NAME.chs"},
        {"long-name", "map abcdefghijklm.chs out.png", "NAME.chs"},
        {"missing", "map nosuch.chs out.png", "cannot open the set file nosuch.chs"},
        {"no-description", "map nodesc.chs out.png", "cannot open the model description nodesc.mcd"},
        {"axes-twice", "map hand.chs out.png --axes 11", "at most once"},
        {"axes-outside", "map hand.chs out.png --axes 14", "at most once"},
        {"axes-long", "map hand.chs out.png --axes 1234", "digits"},
        {"axes-short", "map hand.chs out.png --axes 2", "digits"},
        {"layout-small", "map hand.chs out.png --layout 3", "4 criteria"},
        {"layout-bad", "map hand.chs out.png --layout 2", "--layout"},
        {"palette", "map hand.chs out.png --palette 3", "--palette"},
        {"at-word", "map hand.chs out.png --at x", "--at"},
        {"at-two", "map two.chs out.png --at 1", "3 criteria"},
        {"option", "map hand.chs out.png --size 3", "unknown option"},
        {"unwritable", "map hand.chs nodir/out.png", "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string err;
        EXPECT_EQ(chstool(c.args, &err), 1);
        // one line, as every chstool command words its errors
        EXPECT_EQ(err.find("chstool: map: "), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_NE(access("out.png", F_OK), 0);
}

}  // namespace
