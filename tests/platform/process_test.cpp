// The platform seen from outside, through the probe program: the console conversion, the exit
// statuses of headless runs (no script, bad script, used-up script), a scripted run, no
// window, and one run in a real window under Xvfb with real key events.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_util.h"
#include "tests/xvfb_server.h"

namespace {

struct run_result {
    int status;       // exit status, or -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the probe through the shell with the given environment words before it.
run_result run_probe(const std::string& env, const std::string& args) {
    std::string dir = temp_dir();
    std::string cmd = "cd " + dir + " && timeout 60 env " + env + " " + PROBE + " " + args + " 2>" + dir + "/err.txt";
    FILE* p = popen(cmd.c_str(), "r");
    run_result r{-1, "", ""};
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = kit_read_file(dir + "/err.txt");
    return r;
}

TEST(Console, CodePage866BecomesUtf8OnlyForAUtf8Locale) {
    run_result utf = run_probe("KELVO_VIDEO=headless LC_ALL=C.UTF-8", "console");
    EXPECT_EQ(utf.status, 0);
    EXPECT_EQ(utf.out, "\xd0\x94\xd0\xb0 \xd0\x9f\xd1\x80\xd0\xbe\xd0\xb1\xd0\xb0\n");  // "Да Проба"
    run_result raw = run_probe("KELVO_VIDEO=headless LC_ALL=C LANG=C", "console");
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.out, "\x84\xa0 \x8f\xe0\xae\xa1\xa0\n");
}

TEST(Headless, ExitStatusesAndScriptedKeys) {
    std::string dir = temp_dir();
    write_file(dir + "/good.keys", "a\n@platform_probe\nShift+Esc Num+8  # keypad\n@kelvo\nb\n");
    write_file(dir + "/bad.keys", "a\n\nCtrl+Nothing\n");
    struct {
        const char* id;
        std::string env;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"no script", "", 3, "ready\n", "KELVO_KEYS"},
        {"bad script", "KELVO_KEYS=" + dir + "/bad.keys", 2, "", "line 3"},
        {"missing script", "KELVO_KEYS=" + dir + "/none.keys", 2, "", "cannot open"},
        {"script", "KELVO_KEYS=" + dir + "/good.keys", 0, "ready\n97 30 0\n27 1 2\n56 72 32\n", ""},
        {"used up", "KELVO_KEYS=" + dir + "/good.keys", 3, "ready\n97 30 0\n27 1 2\n56 72 32\n",
         "key script has ended"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string n = std::string(c.id) == "used up" ? "4" : "3";
        run_result r = run_probe("KELVO_VIDEO=headless KELVO_SHOTS=" + dir + " " + c.env, "keys " + n);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    struct stat st;
    EXPECT_EQ(stat((dir + "/platform_probe-end.png").c_str(), &st), 0);
}

TEST(Window, NoDisplayNamesTheHeadlessMode) {
    // Left to itself, SDL falls back to an offscreen driver when there is no display: that must
    // count as no window too, or the program waits for keys nobody can type.
    const char* envs[] = {
        "-u DISPLAY -u WAYLAND_DISPLAY -u KELVO_VIDEO SDL_VIDEODRIVER=x11",
        "-u DISPLAY -u WAYLAND_DISPLAY -u KELVO_VIDEO -u SDL_VIDEODRIVER",
    };
    for (const char* env : envs) {
        SCOPED_TRACE(env);
        run_result r = run_probe(env, "keys 1");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("KELVO_VIDEO=headless"), std::string::npos) << r.err;
    }
}

bool have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

TEST(Window, RealKeysUnderXvfb) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& d = xvfb.display;
    std::string dir = temp_dir();
    // Bounded, as run_probe is: keys that never arrive fail the test instead of hanging it.
    std::string cmd = "cd " + dir + " && timeout 60 env -u KELVO_VIDEO -u KELVO_KEYS DISPLAY=" + d +
                      " SDL_AUDIODRIVER=dummy " + PROBE + " keys 9 2>" + dir + "/err.txt";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256];
    std::string out;
    if (fgets(line, sizeof line, p)) out += line;
    EXPECT_EQ(out, "ready\n");
    std::string keys = "env DISPLAY=" + d +
                       " sh -c 'w=$(xdotool search --sync --name platform_probe | head -1); "
                       "xdotool windowfocus --sync $w; sleep 0.3; "
                       "xdotool key --delay 80 a shift+a F1 ctrl+Return Up 94 shift+94 shift+comma shift+period'";
    EXPECT_EQ(system(keys.c_str()), 0);
    while (fgets(line, sizeof line, p)) out += line;
    int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << kit_read_file(dir + "/err.txt");
    // Characters and scan codes as the BIOS gives them; the shift bits as typed. Keycode 94 is
    // the 102-key keyboard's extra key, "<" and ">" in the server's layout: they come as the US
    // keyboard's Shift+"," and Shift+".".
    std::string want[] = {"97 30 ", "65 30 ", "0 59 ", "10 28 ", "0 72 ", "60 51 ", "62 52 ", "60 51 ", "62 52 "};
    size_t pos = out.find('\n') + 1;
    for (auto& w : want) {
        SCOPED_TRACE(w);
        size_t end = out.find('\n', pos);
        ASSERT_NE(end, std::string::npos) << out;
        EXPECT_EQ(out.compare(pos, w.size(), w), 0) << out.substr(pos, end - pos);
        pos = end + 1;
    }
}

// Closing the window while the program works (drawing between the writes of a file) ends it
// only at its next wait for input: the file is whole, and the status is still 0.
TEST(Window, CloseWaitsForTheNextWaitForInput) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& d = xvfb.display;
    std::string dir = temp_dir();
    std::string cmd = "cd " + dir + " && timeout 60 env -u KELVO_VIDEO -u KELVO_KEYS DISPLAY=" + d +
                      " SDL_AUDIODRIVER=dummy " + PROBE + " work " + dir + "/out.txt 150 2>" + dir +
                      "/err.txt";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256];
    std::string out;
    if (fgets(line, sizeof line, p)) out += line;
    EXPECT_EQ(out, "ready\n");
    // The work takes three seconds; the close comes at its start.
    std::string close = "env DISPLAY=" + d + " sh -c 'w=$(xdotool search --sync --name platform_probe | head -1); " +
                        XCLOSE + " $w'";
    EXPECT_EQ(system(close.c_str()), 0);
    while (fgets(line, sizeof line, p)) out += line;
    int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << kit_read_file(dir + "/err.txt");
    EXPECT_EQ(out, "ready\nwritten\n");
    std::string text = kit_read_file(dir + "/out.txt");
    EXPECT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() >= 4 ? text.size() - 4 : 0), "end\n") << text.size() << " bytes";
    remove_dir(dir);
}

}  // namespace

TEST(Window, ToneIsASquareWaveOfItsFrequencyAndLength) {
    if (!have("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& d = xvfb.display;
    // SDL's disk driver writes the samples the window's audio plays: 16-bit mono at 44100 Hz.
    std::string dir = temp_dir();
    run_result r = run_probe("-u KELVO_VIDEO -u KELVO_KEYS DISPLAY=" + d +
                                 " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + dir + "/tone.raw",
                             "tone 440 300");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string raw = kit_read_file(dir + "/tone.raw");
    size_t n = raw.size() / 2, sounding = 0, flips = 0;
    int last = 0;
    for (size_t i = 0; i < n; i++) {
        int v = (int16_t)((uint8_t)raw[2 * i] | ((uint8_t)raw[2 * i + 1] << 8));
        if (v == 0) continue;
        sounding++;
        if (last != 0 && (v > 0) != (last > 0)) flips++;
        last = v;
    }
    ASSERT_GT(sounding, 0u) << "no sound reached the audio device";
    double seconds = sounding / 44100.0;
    EXPECT_NEAR(seconds, 0.300, 0.06);
    EXPECT_NEAR(flips / 2.0 / seconds, 440.0, 440.0 * 0.03);
}


// Without a sound card the sound library's own complaints stay off standard error; the program
// says once that it has no sound, and a program it starts (which inherits the environment) does
// not say it again.
TEST(Window, NoSoundIsSaidOnceInOneLine) {
    if (!have("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    // An ALSA configuration without any device, as on a machine without a sound card.
    std::string dir = temp_dir();
    kit_write_file(dir + "/asound.conf", "# no devices\n");
    std::string env = "-u KELVO_VIDEO -u KELVO_KEYS -u KELVO_NO_SOUND_SAID DISPLAY=" + xvfb.display +
                      " SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + dir + "/asound.conf";
    run_result r = run_probe(env, "tone 440 100");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("platform_probe: no sound (", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    r = run_probe(env + " KELVO_NO_SOUND_SAID=1", "tone 440 100");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

namespace {

// The window's picture as a screenshot sees it: whether the probe's yellow frame, screen
// rectangle (10, 10)-(629, 339), lies where the 4:3 picture of a window of the grabbed size puts
// it. Two points on each of its four sides.
bool frame_drawn_to_size(const std::string& grab, int* w, int* h) {
    FILE* f = fopen(grab.c_str(), "rb");
    if (!f) return false;
    int max = 0;
    bool ok = fscanf(f, "P6 %d %d %d", w, h, &max) == 3 && max == 255 && fgetc(f) != EOF;
    std::vector<uint8_t> px(ok ? (size_t)*w * *h * 3 : 0);
    ok = ok && fread(px.data(), 1, px.size(), f) == px.size();
    fclose(f);
    if (!ok) return false;
    int rw = *w, rh = *w * 3 / 4;
    if (*w * 3 > *h * 4) rh = *h, rw = *h * 4 / 3;
    int rx = (*w - rw) / 2, ry = (*h - rh) / 2;
    auto yellow = [&](int sx, int sy) {
        // the screen pixel's middle, and its neighbours within one window pixel
        int cx = rx + (int)((sx + 0.5) * rw / 640), cy = ry + (int)((sy + 0.5) * rh / 350);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= *w || y >= *h) continue;
                const uint8_t* p = &px[((size_t)y * *w + x) * 3];
                // yellow, blended with the black beside it by the window's smooth scaling
                if (p[0] > 120 && p[1] > 120 && p[2] < p[0] / 2) return true;
            }
        return false;
    };
    const int pts[][2] = {{10, 100}, {10, 300}, {629, 100}, {629, 300}, {100, 10}, {500, 10}, {100, 339}, {500, 339}};
    for (const auto& p : pts)
        if (!yellow(p[0], p[1])) return false;
    return true;
}

}  // namespace

// The window a program is handed by the one that started it (handover): its place, or full
// screen without a window manager, and the picture drawn at the window's real size; full
// screen left with Alt+Enter goes back to the place handed over.
TEST(Window, HandedPlaceAndFullScreenAreTakenAtTheirRealSize) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1280x1024x24")) << "Xvfb did not start";
    const std::string x = "DISPLAY=" + xvfb.display + " xdotool ";
    struct Case {
        const char* given;
        const char* geometry;          // xdotool's position and geometry lines once shown
        const char* after_alt_enter;   // the same after Alt+Enter
    } cases[] = {
        {"100,50,640,480,0", "Position: 100,50 (screen: 0)\n  Geometry: 640x480", "Geometry: 1280x1024"},
        {"100,50,640,480,1", "Position: 0,0 (screen: 0)\n  Geometry: 1280x1024",
         "Position: 100,50 (screen: 0)\n  Geometry: 640x480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string dir = temp_dir();
        std::string cmd = "cd " + dir + " && timeout 60 env -u KELVO_VIDEO -u KELVO_KEYS DISPLAY=" + xvfb.display +
                          " SDL_AUDIODRIVER=dummy KELVO_WINDOW=" + c.given + " " + PROBE + " keys 1 >/dev/null 2>err.txt &";
        ASSERT_EQ(system(cmd.c_str()), 0);
        // Asked again until it answers: a search fails outright when a window it looks at goes away.
        std::string id = kit_shell_out("timeout 20 sh -c 'until " + x + "search --sync --onlyvisible --name platform_probe "
                                       "2>/dev/null; do sleep 0.5; done' | head -1");
        id = id.substr(0, id.find('\n'));
        ASSERT_FALSE(id.empty());
        for (int step = 0; step < 2; step++) {
            if (step == 1) kit_command(x + "windowfocus --sync " + id + "; " + x + "key alt+Return");
            usleep(700000);
            std::string geometry = kit_shell_out(x + "getwindowgeometry " + id);
            EXPECT_NE(geometry.find(step ? c.after_alt_enter : c.geometry), std::string::npos) << step << ": " << geometry;
            std::string grab = dir + "/grab.ppm";
            ASSERT_EQ(kit_command("DISPLAY=" + xvfb.display + " " + XGRAB + " " + id + " " + grab), 0);
            int w = 0, h = 0;
            EXPECT_TRUE(frame_drawn_to_size(grab, &w, &h)) << step << ": the picture is not drawn for " << w << " x " << h;
        }
        kit_command(x + "windowfocus --sync " + id + "; " + x + "key a");
        // The next case's window must not be mistaken for this one.
        for (int i = 0; i < 100 && kit_command(x + "search --onlyvisible --name platform_probe >/dev/null 2>&1") == 0; i++)
            usleep(100000);
        remove_dir(dir);
    }
}
