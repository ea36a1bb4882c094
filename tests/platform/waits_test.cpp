// The moments a headless program waits for input: which polls let a scripted token through,
// shots at a wait, the virtual clock, mouse actions, and the end of the script.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "platform/bios.h"
#include "platform/kbd.h"
#include "platform/mousedrv.h"
#include "platform/pc.h"
#include "platform/pc_core.h"
#include "platform/speaker.h"
#include "screen/keyboard.h"
#include "test_util.h"

namespace {

std::string shots;

class Waits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shots = temp_dir();
        setenv("KELVO_VIDEO", "headless", 1);
        setenv("KELVO_SHOTS", shots.c_str(), 1);
        setenv("KELVO_SOUND_LOG", (shots + "/sound.log").c_str(), 1);
        unsetenv("KELVO_KEYS");
        ASSERT_EQ(pc_start("probe"), 0);
    }
    void script(const char* text) {
        char err[200];
        ASSERT_EQ(pc_script_text(text, err, sizeof err), 0) << err;
        kbd_clear();
        pc_poll_found();
    }
};

int polls_until_key(int limit) {
    for (int i = 1; i <= limit; i++)
        if (bios_key_ready()) return i;
    return 0;
}

TEST_F(Waits, OnePollTakesNothingRepeatedPollsTakeTheToken) {
    script("a b");
    EXPECT_EQ(bios_key_ready(), 0);  // a key_flush: one poll
    EXPECT_EQ(kbd_waiting(), 0);
    pc_poll_found();
    EXPECT_EQ(polls_until_key(100), (int)pc_wait_polls);
    uint8_t ch, scan;
    bios_key_read(&ch, &scan);
    EXPECT_EQ(ch, 'a');
    EXPECT_EQ(scan, 30);
    // A key read that finds the buffer empty is a wait at once.
    bios_key_read(&ch, &scan);
    EXPECT_EQ(ch, 'b');
}

// A flush right after a loop that polled without drawing (say, for a button's release) is no
// wait: the token stays for the read that follows.
TEST_F(Waits, KeyFlushNeverTakesAToken) {
    script("a b");
    for (int i = 0; i < pc_wait_polls - 1; i++) ASSERT_EQ(bios_key_ready(), 0);
    key_flush();
    key_flush();
    EXPECT_EQ(key_read(), 'a');
    EXPECT_EQ(key_read(), 'b');
}

TEST_F(Waits, DrawingBetweenChecksResetsTheCount) {
    script("x");
    for (int round = 0; round < 5; round++) {
        for (int i = 0; i < pc_wait_polls - 1; i++) ASSERT_EQ(bios_key_ready(), 0);
        color(3);  // a drawing step between two checks
    }
    EXPECT_EQ(kbd_waiting(), 0);
    // Mouse queries count as polls too.
    mouse_regs r = {3, 0, 0, 0, nullptr};
    for (int i = 0; i < pc_wait_polls - 1; i++) mouse_int33(&r);
    EXPECT_EQ(bios_key_ready(), 1);
}

TEST_F(Waits, ShiftStateComesWithTheKey) {
    script("Shift+Esc Num+8 Ctrl+A");
    const int want[][3] = {{27, 1, kbd_left_shift}, {'8', 72, kbd_num_lock}, {1, 30, kbd_ctrl}};
    for (auto& w : want) {
        uint8_t ch, scan;
        bios_key_read(&ch, &scan);
        EXPECT_EQ(ch, w[0]);
        EXPECT_EQ(scan, w[1]);
        EXPECT_EQ(bios_shift_state() & w[2], w[2]);
    }
}

TEST_F(Waits, ShotsAndSleepsAtAWait) {
    script("shot:at-wait sleep:1000 q");
    color(5);
    box(0, 0, 9, 9, 1);
    uint32_t before = bios_ticks();
    uint8_t ch, scan;
    bios_key_read(&ch, &scan);
    EXPECT_EQ(ch, 'q');
    uint32_t after = bios_ticks();
    EXPECT_GE(after - before, 18u);
    EXPECT_LE(after - before, 20u);
    int w, h;
    std::vector<uint8_t> pal, px;
    ASSERT_TRUE(read_indexed_png(shots + "/at-wait.png", &w, &h, &pal, &px));
    EXPECT_EQ(px[0], 5);
}

TEST_F(Waits, ClicksAndDragsThroughTheMouseDriver) {
    script("click:100,50 drag:10,20,30,40");
    mouse_regs r = {0, 0, 0, 0, nullptr};
    mouse_int33(&r);
    EXPECT_EQ(r.ax, -1);  // the script uses the mouse: present
    // A loop asking for presses gets the click.
    int presses = 0;
    for (int i = 0; i < 50 && !presses; i++) {
        r = {5, 0, 0, 0, nullptr};
        mouse_int33(&r);
        presses = r.bx;
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 50);
    // Position queries see the click still pressed once, then released; then the drag pressed
    // at its first point, at its second, and released there.
    std::vector<std::vector<int>> seen;
    for (int i = 0; i < 100 && seen.size() < 5; i++) {
        r = {3, 0, 0, 0, nullptr};
        mouse_int33(&r);
        std::vector<int> now = {r.bx, r.cx, r.dx};
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    const std::vector<std::vector<int>> want = {
        {1, 100, 50}, {0, 100, 50}, {1, 10, 20}, {1, 30, 40}, {0, 30, 40}};
    EXPECT_EQ(seen, want);
}

TEST_F(Waits, TonesAreLoggedAndTakeOnlyTheProgramsTime) {
    uint64_t before = pc_clock_us();
    speaker_tone(440, 20);
    speaker_tone(10, 100);  // below 19 Hz: the pause only
    speaker_tone(3000, 50);
    EXPECT_EQ(kit_read_file(shots + "/sound.log"), "440 20\n10 100\n3000 50\n");
    uint64_t passed = pc_clock_us() - before;
    EXPECT_GE(passed, 170000u);
    EXPECT_LT(passed, 171000u);
}

TEST_F(Waits, TheEndOfTheScriptEndsTheProgram) {
    script("z");
    color(9);
    box(0, 0, 639, 349, 1);
    uint8_t ch, scan;
    bios_key_read(&ch, &scan);
    EXPECT_EXIT(bios_key_read(&ch, &scan), ::testing::ExitedWithCode(3), "key script has ended");
    int w, h;
    std::vector<uint8_t> pal, px;
    ASSERT_TRUE(read_indexed_png(shots + "/probe-end.png", &w, &h, &pal, &px));
    EXPECT_EQ(px[640 * 349 + 639], 9);
    // Polling that goes on after the end ends the same way.
    script("");
    EXPECT_EXIT(while (!bios_key_ready()) {}, ::testing::ExitedWithCode(3), "key script has ended");
}

}  // namespace
