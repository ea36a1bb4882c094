// kelvo from start to end as a program: run headless from a key script with shots (pixel
// checks at the screens' coordinates), its exit statuses, missing font and driver files, the
// shots directory, and runs in a real window under Xvfb with real events: the ways out, the
// picture after resizes and full screen, the farewell.
#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_kit.h"
#include "tests/xvfb_server.h"

extern char** environ;

namespace {

// "." unless KELVO_RUN_DIR names it: a headless run starts ./kelvo inside the copy it runs in.
std::string run_dir()
{
    const char* d = getenv("KELVO_RUN_DIR");
    return d ? d : ".";
}

void remove_dir(const std::string& dir)
{
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
}

// The directories temp_dir made; those a test left behind (it stopped at a failed assertion)
// are removed when the test program ends.
std::vector<std::string> made_dirs;

std::string temp_dir(const char* what)
{
    std::string d = kit_temp_dir(what);
    if (d.empty()) return "";
    if (made_dirs.empty())
        atexit([] {
            for (const std::string& d : made_dirs)
                if (access(d.c_str(), F_OK) == 0 && system(("rm -rf '" + d + "'").c_str()) != 0) {}
        });
    made_dirs.push_back(d);
    return d;
}

// A new directory holding what kelvo reads: the programs, fonts, drivers, texts and pictures
// of the run directory and the shipped model files from the build's pristine copy (those in the
// run directory may have been rewritten by a user), leaving out one file.
std::string copy_without(const char* left_out)
{
    std::string dir = temp_dir("copy");
    std::string cmd = kit_copy_run_files_cmd(dir, "kelvo gorix4m *.fnt *.drv kelvo_r*.txt *.hlp zq*") + " && " +
                      kit_copy_model_cmd(dir);
    if (*left_out) cmd += " && rm -f '" + dir + "/" + left_out + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    return dir;
}

// One headless run of kelvo with a key script, in a fresh copy of its files (or in dir).
struct headless_run {
    std::string work, shots, copy;
    int status = -2;
    // shots_under: where the shots go (under the run's own directory unless absolute), left to
    // kelvo to make; without it a shots directory is made beforehand.
    headless_run(const std::string& script, const std::string& dir = "",
                 const std::string& shots_under = "")
    {
        work = temp_dir("run");
        shots = shots_under.empty() ? work + "/shots"
                : shots_under[0] == '/' ? shots_under : work + "/" + shots_under;
        if (shots_under.empty()) mkdir(shots.c_str(), 0755);
        kit_write_file(work + "/keys.txt", script);
        if (dir.empty()) copy = copy_without("");
        status = kit_run(dir.empty() ? copy : dir, {run_dir() + "/kelvo"},
                         {"KELVO_VIDEO=headless", "KELVO_KEYS=" + work + "/keys.txt", "KELVO_SHOTS=" + shots,
                          "PATH=/usr/bin:/bin"},
                         "/dev/null", work + "/stderr.txt", 30);
    }
    ~headless_run()
    {
        remove_dir(work);
        if (!copy.empty()) remove_dir(copy);
    }
    kit_shot get(const char* name)
    {
        kit_shot s;
        EXPECT_TRUE(kit_read_shot(shots + "/" + name + ".png", &s) && !s.pal.empty()) << name;
        return s;
    }
    bool has(const char* name) { return access((shots + "/" + name + ".png").c_str(), F_OK) == 0; }
    std::string err()
    {
        std::string text;
        FILE* f = fopen((work + "/stderr.txt").c_str(), "r");
        int c;
        while (f && (c = getc(f)) != EOF) text.push_back((char)c);
        if (f) fclose(f);
        return text;
    }
};

// The headless runs work in a copy of the program's files; their own temporary directory
// holds only the script, the shots and the standard error.
class Kelvo : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access((run_dir() + "/kelvo").c_str(), X_OK) != 0) GTEST_SKIP() << "kelvo not built";
    }
};

// Every script leaves the title with a key and each of the two introduction texts with Esc;
// the exit item is followed by a key for the closing text.

// Main menu rows are 14 pixels high from y = 120; the area spans x 200 .. 440.
int row_y(int item)
{
    return 120 + 14 * item + 7;
}

TEST_F(Kelvo, TitleScreenAndMainMenu)
{
    headless_run r("@kelvo\nshot:title Enter Esc Esc shot:menu Up Enter Space\n");
    EXPECT_EQ(r.status, 0);
    kit_shot t = r.get("title");
    ASSERT_EQ(t.w, 640);
    ASSERT_EQ(t.h, 350);
    EXPECT_EQ(t.at(5, 5), 7);             // the grey title area 0..639 x 0..325
    EXPECT_EQ(t.at(639, 325), 7);
    EXPECT_EQ(t.at(320, 327), 0);         // below it the cleared screen
    EXPECT_EQ(t.at(80, 10), 2);           // the green bars
    EXPECT_EQ(t.at(540, 30), 2);
    EXPECT_EQ(t.at(79, 10), 7);
    EXPECT_EQ(t.at(100, 295), 2);
    EXPECT_TRUE(t.any(150, 40, 500, 80, 9));    // the light blue title lines
    EXPECT_TRUE(t.any(150, 265, 500, 278, 0));  // " Лабораторная работа " in black
    EXPECT_EQ(t.at(5, 345), 1);           // the help bar 3..636 x 330..347
    EXPECT_EQ(t.at(1, 340), 9);           // its frame two pixels outside
    EXPECT_TRUE(t.any(8, 332, 300, 345, 14));

    kit_shot m = r.get("menu");
    EXPECT_EQ(m.at(10, 10), 12);          // the light red background
    EXPECT_EQ(m.at(430, row_y(0)), 0);    // item 0 highlighted
    EXPECT_TRUE(m.any(200, 120, 440, 133, 15));
    EXPECT_EQ(m.at(430, row_y(1)), 7);
    EXPECT_TRUE(m.any(200, 134, 440, 147, 0));   // item 1 enabled: black text
    EXPECT_TRUE(m.any(200, 148, 440, 161, 8));   // items 2 and 3 disabled: dark grey
    EXPECT_FALSE(m.any(200, 148, 440, 175, 0));
    EXPECT_EQ(m.at(198, 150), 0);         // outlines 2 and 4 pixels outside
    EXPECT_EQ(m.at(196, 150), 0);
    EXPECT_EQ(m.at(197, 150), 7);         // between them the 6-pixel band
    EXPECT_EQ(m.at(194, 150), 7);
    EXPECT_EQ(m.at(193, 150), 12);
    EXPECT_EQ(m.at(320, 195), 7);
    EXPECT_TRUE(m.any(8, 332, 400, 345, 14));
    EXPECT_FALSE(r.has("kelvo-end"));
}

TEST_F(Kelvo, DownFromItemOneReachesTheExit)
{
    headless_run r("@kelvo\nEnter Esc Esc Down shot:one Down shot:four Down shot:zero Up Enter Space\n");
    EXPECT_EQ(r.status, 0);
    struct { const char* shot; int item; } cases[] = {{"one", 1}, {"four", 4}, {"zero", 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.shot);
        kit_shot s = r.get(c.shot);
        for (int item = 0; item < 5; item++)
            EXPECT_EQ(s.at(430, row_y(item)), item == c.item ? 0 : 7) << "item " << item;
    }
}

TEST_F(Kelvo, EscDoesNothingInTheMainMenu)
{
    headless_run r("@kelvo\nEnter Esc Esc shot:before Esc Esc shot:after Down Down Enter Space\n");
    EXPECT_EQ(r.status, 0);
    kit_shot a = r.get("before"), b = r.get("after");
    EXPECT_EQ(a.px, b.px);
}

TEST_F(Kelvo, DataEntryItemOpensTheAnalysisItem)
{
    // Item 1 runs the data entry (Enter keeps the areas), the attainable-set run and, without a
    // visualizer, the goal run's warning and the results; afterwards item 2 is open and current,
    // item 3 not. In a copy: the run writes and deletes files where it runs.
    std::string dir = copy_without("gorix4m");
    headless_run r("@kelvo\nEnter Esc Esc Down Enter Enter Esc Esc Esc Esc Esc shot:after Down Enter Space\n", dir);
    EXPECT_EQ(r.status, 0);
    kit_shot s = r.get("after");
    EXPECT_EQ(s.at(430, row_y(2)), 0);
    EXPECT_EQ(s.at(430, row_y(1)), 7);
    EXPECT_TRUE(s.any(200, 162, 440, 175, 8));   // item 3 still disabled
    EXPECT_FALSE(s.any(200, 162, 440, 175, 0));
    remove_dir(dir);
}

TEST_F(Kelvo, ScriptUsedUpEndsWithStatusThree)
{
    headless_run r("@kelvo\nEnter Esc Esc\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.has("kelvo-end"));
    kit_shot s = r.get("kelvo-end");
    EXPECT_EQ(s.at(10, 10), 12);
}

TEST_F(Kelvo, MissingFontEndsWithStatusOne)
{
    std::string dir = copy_without("ega.fnt");
    headless_run r("@kelvo\nEnter Up Enter\n", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.has("kelvo-end"));
    // One line naming the file and where it was looked for.
    std::string err = r.err();
    EXPECT_EQ(err.find("kelvo: cannot load the font ega.fnt from the current directory " + dir), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    remove_dir(dir);
}

TEST_F(Kelvo, ShotsDirectoryIsMadeOrTheRunFails)
{
    struct Case {
        const char* id;
        const char* shots;   // under the run's own directory, or absolute
        int status;
        const char* said;    // the start of standard error
    } cases[] = {
        {"missing", "new/shots", 0, ""},
        {"impossible", "/dev/null/shots", 2, "kelvo: cannot write the shot /dev/null/shots/title.png: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        headless_run r("@kelvo\nshot:title Enter Esc Esc Up Enter Space\n", "", c.shots);
        EXPECT_EQ(r.status, c.status);
        std::string err = r.err();
        EXPECT_EQ(err.compare(0, strlen(c.said), c.said), 0) << err;
        if (c.status == 0) {
            EXPECT_TRUE(r.has("title"));
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(Kelvo, MissingDriverRunsOnWithAnEmptyScreen)
{
    std::string dir = copy_without("ega.drv");
    headless_run r("@kelvo\nshot:title Enter Esc Esc shot:menu Down Down Enter Space\n", dir);
    EXPECT_EQ(r.status, 0);
    // The picture kit draws without the graphics driver, so the title picture still shows (and,
    // with no driver to clear the screen, stays); everything else is empty.
    for (const char* name : {"title", "menu"}) {
        SCOPED_TRACE(name);
        kit_shot s = r.get(name);
        bool empty = true;
        for (int y = 0; y < s.h; y++)
            for (int x = 0; x < s.w; x++) {
                bool in_picture = x >= 160 && x < 480 && y >= 85 && y < 255;
                empty = empty && (in_picture || s.at(x, y) == 0);
            }
        EXPECT_TRUE(empty);
    }
    remove_dir(dir);
}

// ---- a real window under Xvfb

// Starts kelvo in a window on display, in dir, its standard error into err_path.
pid_t start_in_window(const std::string& display, const std::string& dir, const std::string& err_path)
{
    return kit_start_in_window(dir, run_dir() + "/kelvo", display, err_path);
}

TEST_F(Kelvo, RealWindowUnderXvfb)
{
    if (!kit_have_xvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& display = xvfb.display;

    std::string env = "DISPLAY=" + display + " ", x = env + "xdotool ";
    std::string win = "$(" + x + "search --onlyvisible --name kelvo | head -1)";
    // Both ways out end the program with status 0: the exit item, and closing the window.
    struct {
        const char* id;
        std::string action;
    } cases[] = {
        {"keys to the exit item", x + "key --window " + win + " --delay 300 Return Escape Escape Down Down Return Escape"},
        {"window closed", env + XCLOSE + " " + win},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string work = temp_dir("window");
        // kelvo runs in the background while the keys are sent.
        std::string files = copy_without("");
        pid_t kelvo = start_in_window(display, files, work + "/stderr.txt");
        ASSERT_GE(kelvo, 0);
        // The window shows once the graphics mode is set: the title screen waits for a key.
        int found =
            kit_command(env + "timeout 20 xdotool search --sync --onlyvisible --name kelvo >/dev/null 2>&1");
        EXPECT_EQ(found, 0) << "no kelvo window";
        if (found == 0) {
            kit_command(x + "windowactivate --sync " + win + " >/dev/null 2>&1; sleep 0.5");
            kit_command(c.action);
        }
        EXPECT_EQ(kit_wait_end(kelvo, 10), 0)
            << "kelvo did not end with status 0: " << kit_read_file(work + "/stderr.txt");
        remove_dir(work);
        remove_dir(files);
    }
}

// An X screenshot (xgrab's PPM): R, G, B per pixel.
struct rgb_image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[((size_t)y * w + x) * 3]; }
};

bool read_ppm(const std::string& path, rgb_image* img)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    int max = 0;
    bool ok = fscanf(f, "P6 %d %d %d", &img->w, &img->h, &max) == 3 && max == 255 && fgetc(f) != EOF;
    if (ok) {
        img->px.resize((size_t)img->w * img->h * 3);
        ok = fread(img->px.data(), 1, img->px.size(), f) == img->px.size();
    }
    fclose(f);
    return ok;
}

// How much of a screenshot of the window shows the screen s as the window scales it: the 4:3
// picture centred in the window. Judged at a grid of points whose neighbourhood in s has one
// colour (so that the smoothing of the scaling does not count). Result: the share of such points
// that show that colour; *checked their number.
double share_shown(const rgb_image& win, const kit_shot& s, int* checked)
{
    int rw, rh;
    if (win.w * 3 > win.h * 4) {
        rh = win.h;
        rw = win.h * 4 / 3;
    } else {
        rw = win.w;
        rh = win.w * 3 / 4;
    }
    const int rx = (win.w - rw) / 2, ry = (win.h - rh) / 2;
    int good = 0;
    *checked = 0;
    for (int gy = 0; gy < 40; gy++)
        for (int gx = 0; gx < 40; gx++) {
            int wx = rx + (2 * gx + 1) * rw / 80, wy = ry + (2 * gy + 1) * rh / 80;
            int sx = (wx - rx) * s.w / rw, sy = (wy - ry) * s.h / rh;
            bool uniform = sx >= 3 && sy >= 3 && sx < s.w - 3 && sy < s.h - 3;
            for (int dy = -3; uniform && dy <= 3; dy++)
                for (int dx = -3; uniform && dx <= 3; dx++) uniform = s.at(sx + dx, sy + dy) == s.at(sx, sy);
            if (!uniform) continue;
            ++*checked;
            const uint8_t* p = win.at(wx, wy);
            const uint8_t* want = &s.pal[3 * s.at(sx, sy)];
            bool same = true;
            for (int c = 0; c < 3; c++) same = same && abs(p[c] - want[c]) <= 24;
            good += same;
        }
    return *checked ? (double)good / *checked : 0.0;
}

TEST_F(Kelvo, WindowShowsTheScreenAfterResizesAndFullScreen)
{
    if (!kit_have_xvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    headless_run reference("@kelvo\nshot:title Enter Esc Esc Up Enter Space\n");
    ASSERT_EQ(reference.status, 0);
    kit_shot title = reference.get("title");
    ASSERT_EQ(title.pal.size(), 48u);

    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& display = xvfb.display;
    std::string work = temp_dir("window");
    std::string files = copy_without("");
    pid_t kelvo = start_in_window(display, files, work + "/stderr.txt");
    ASSERT_GT(kelvo, 0);
    std::string x = "DISPLAY=" + display + " xdotool ";
    std::string id = kit_shell_out(x + "search --sync --onlyvisible --name kelvo 2>/dev/null | head -1");
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty()) << "no kelvo window";
    // The whole window on the screen, where the screenshot can see it.
    kit_command(x + "windowmove " + id + " 0 0; sleep 0.5");
    // The title screen waits for a key all along: only the window system's events can redraw.
    // Without a window manager a window may land partly off the screen: it is moved back.
    const std::string home = "; " + x + "windowmove " + id + " 0 0";
    struct {
        const char* id;
        std::string action;
    } cases[] = {
        {"wide", x + "windowsize " + id + " 1000 400" + home},
        {"tall", x + "windowsize " + id + " 600 700" + home},
        {"full screen", x + "key --window " + id + " alt+Return"},
        {"back", x + "key --window " + id + " alt+Return; sleep 0.5" + home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        kit_command(c.action + "; sleep 0.7");
        std::string grab = work + "/grab.ppm";
        ASSERT_EQ(kit_command("DISPLAY=" + display + " " + XGRAB + " " + id + " " + grab), 0);
        rgb_image win;
        ASSERT_TRUE(read_ppm(grab, &win));
        int checked = 0;
        double share = share_shown(win, title, &checked);
        EXPECT_GT(checked, 400) << win.w << " x " << win.h;
        EXPECT_GT(share, 0.97) << win.w << " x " << win.h << ": " << checked << " points checked";
        if (std::string(c.id) == "full screen") {
            EXPECT_EQ(win.w, 1024);
            EXPECT_EQ(win.h, 768);
        }
    }
    kit_command("DISPLAY=" + display + " " + XCLOSE + " " + id);
    EXPECT_EQ(kit_wait_end(kelvo, 10), 0) << kit_read_file(work + "/stderr.txt");
    remove_dir(work);
    remove_dir(files);
}

// The farewell box in a window: seen with its text while the wipe runs, wiped step by step
// (several stages of it on the screen), and the program ends with status 0.
TEST_F(Kelvo, FarewellIsSeenInTheWindow)
{
    if (!kit_have_xvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& display = xvfb.display;
    std::string work = temp_dir("window");
    std::string files = copy_without("");
    pid_t kelvo = start_in_window(display, files, work + "/stderr.txt");
    ASSERT_GT(kelvo, 0);
    std::string x = "DISPLAY=" + display + " xdotool ";
    std::string id = kit_shell_out(x + "search --sync --onlyvisible --name kelvo 2>/dev/null | head -1");
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty()) << "no kelvo window";
    kit_command(x + "windowmove " + id + " 0 0; sleep 0.3");
    // Title, the introduction texts, main menu, down to the exit item, the closing text; grabs
    // follow while the farewell runs.
    kit_command(x + "key --window " + id + " --delay 150 Return Escape Escape Down Down Return Escape");
    std::string grab = work + "/grab.ppm";
    int with_text = 0;
    std::vector<int> stages;   // rows wiped from the top at the box's centre, per grab
    int status = -2;
    for (int i = 0; i < 200 && status == -2; i++) {
        int st;
        if (waitpid(kelvo, &st, WNOHANG) == kelvo) {
            status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            break;
        }
        if (kit_command("DISPLAY=" + display + " " + XGRAB + " " + id + " " + grab + " 2>/dev/null") != 0) continue;
        rgb_image win;
        if (!read_ppm(grab, &win) || win.w != 800 || win.h != 600) continue;
        // Screen pixel (sx, sy) in the 800 x 600 window.
        auto px = [&](int sx, int sy) { return win.at(sx * 800 / 640, sy * 600 / 350 + 1); };
        auto green = [&](const uint8_t* p) { return p[0] < 40 && p[1] > 130 && p[2] < 40; };
        auto black = [&](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
        if (!green(px(325, 185))) continue;   // the box's middle row: not the farewell, or done
        int wiped = 0;
        while (wiped < 60 && black(px(325, 121 + wiped))) wiped++;
        stages.push_back(wiped);
        int white = 0;
        for (int sx = 225; sx < 425; sx++)
            for (int sy = 161; sy < 173; sy++) {
                const uint8_t* p = px(sx, sy);
                white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        with_text += white > 20;
    }
    if (status == -2) status = kit_wait_end(kelvo, 10);
    EXPECT_EQ(status, 0) << kit_read_file(work + "/stderr.txt");
    EXPECT_GT(with_text, 0) << "the farewell text was never on the screen";
    std::sort(stages.begin(), stages.end());
    stages.erase(std::unique(stages.begin(), stages.end()), stages.end());
    EXPECT_GE(stages.size(), 2u) << "the wipe was not seen in steps";
    remove_dir(work);
    remove_dir(files);
}

}  // namespace
