// Time differences, file loading into the font slots, font metrics and selection, and the
// screen limits taken at start-up.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include "fake_pc.h"
#include "platform/farptr.h"
#include "screen/video.h"

namespace {

// The expected value is the time from start to now, each field already brought into its range.
struct diff_case {
    const char* id;
    clock_time start, now, expected;
};

// A borrow passes from hundredths up to hours. In "minute", 20 - 50 borrows and gives 70, then 10
// - 30 - 1 borrows and gives 39, then 16 - 15 - 1 gives 0. A now earlier than start counts as the
// next day, so one hundredth back gives 23:59:59.99.
TEST(ClockDiff, BorrowsFieldByField)
{
    const diff_case cases[] = {
        {"midnight", {23, 59, 59, 90}, {0, 0, 0, 10}, {0, 0, 0, 20}},
        {"minute", {10, 15, 30, 50}, {10, 16, 10, 20}, {0, 0, 39, 70}},
        {"same", {8, 0, 0, 0}, {8, 0, 0, 0}, {0, 0, 0, 0}},
        {"hours", {1, 30, 0, 0}, {3, 10, 5, 1}, {1, 40, 5, 1}},
        {"day-round", {12, 0, 0, 1}, {12, 0, 0, 0}, {23, 59, 59, 99}},
    };
    for (const diff_case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts at -1 so that a field left unwritten cannot pass for an expected 0.
        clock_time out = {-1, -1, -1, -1};
        clock_diff(&c.start, &c.now, &out);
        EXPECT_EQ(out.hours, c.expected.hours);
        EXPECT_EQ(out.minutes, c.expected.minutes);
        EXPECT_EQ(out.seconds, c.expected.seconds);
        EXPECT_EQ(out.hundredths, c.expected.hundredths);
    }
}

TEST(ClockRead, TakesTheTimeOfDay)
{
    // Four different values, so that two swapped fields would show.
    fake::time_of_day[0] = 13;
    fake::time_of_day[1] = 7;
    fake::time_of_day[2] = 42;
    fake::time_of_day[3] = 99;
    clock_time t;
    clock_read(&t);
    EXPECT_EQ(t.hours, 13);
    EXPECT_EQ(t.minutes, 7);
    EXPECT_EQ(t.seconds, 42);
    EXPECT_EQ(t.hundredths, 99);
}

class Fonts : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        fake::reset();
        // A writable array, because mkdtemp puts the final name in place of the X's.
        char tmpl[] = "/tmp/kelvo-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // The slots are global. Without this a later test would find the previous test's fonts,
        // and the check that slot 2 is empty would fail.
        for (int i = 0; i < font_slot_count; i++) font_slots[i].image = nullptr;
        std::string cmd = "rm -rf " + dir;
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::string write(const char* name, size_t size)
    {
        std::string path = dir + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        // Each byte holds the low 8 bits of its own offset, so a test can tell that contents
        // arrived in place: byte 100 must read 100.
        for (size_t i = 0; i < size; i++) fputc((int)(i & 0xFF), f);
        fclose(f);
        return path;
    }
};

TEST_F(Fonts, SlotsHeightsAndSelection)
{
    // The sizes are 256 characters of one byte per row: 256 x 14 = 3584 and 256 x 8 = 2048.
    uint8_t* ega = load_file(write("ega.fnt", 3584).c_str());
    uint8_t* ver = load_file(write("CGA_VER.FNT", 2048).c_str());
    uint8_t* other = load_file(write("picture.bin", 10).c_str());
    ASSERT_NE(ega, nullptr);
    ASSERT_NE(ver, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ega[100], 100);
    EXPECT_EQ(font_height(ega), 14);
    EXPECT_EQ(font_height(ver), 8);
    // An image that is no loaded font still gets a height, 8, rather than an error.
    EXPECT_EQ(font_height(other), 8);
    EXPECT_EQ(font_width(ega), 8);

    // Bound before the two ignored selections, so that anything they sent would be recorded and
    // the empty check means something.
    gr_bind_entry(fake::recording_device, 2);
    select_font(other);
    select_font(nullptr);
    EXPECT_TRUE(fake::blocks.empty());
    select_font(ega);
    auto sent = fake::with_code(grq_font);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(fake::word(sent[0], 8), 14);
    EXPECT_EQ(fake::word(sent[0], 10), 0);
    // The request carries the image's address as two 16-bit words, which must join back into the
    // very pointer that was loaded.
    void* image = far_join((uint16_t)fake::word(sent[0], 4), (uint16_t)fake::word(sent[0], 6));
    EXPECT_EQ(image, ega);
    free(other);
}

TEST_F(Fonts, LoadFileRefusesWhatItCannotRead)
{
    EXPECT_EQ(load_file((dir + "/missing.fnt").c_str()), nullptr);
    EXPECT_EQ(load_file(nullptr), nullptr);
    EXPECT_EQ(load_file(dir.c_str()), nullptr);   // a directory reads as nothing
    // One byte above the limit: 65535, the largest 16-bit length, still loads below.
    EXPECT_EQ(load_file(write("big.fnt", 65536).c_str()), nullptr);
    uint8_t* largest = load_file(write("largest.bin", 65535).c_str());
    EXPECT_NE(largest, nullptr);
    free(largest);
    EXPECT_EQ(font_slots[2].image, nullptr);
}

TEST(ScreenLimits, TakenFromTheDriverAndKeptWithoutOne)
{
    fake::reset();
    // Set by hand because another test may have changed these globals; with no driver they must
    // keep the defaults.
    screen_width = default_screen_width;
    screen_height = default_screen_height;
    screen_take_limits();   // no driver: nothing answers
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(screen_height, 350);
    gr_bind_entry(fake::recording_device, 2);
    fake::info_reply[0] = 720;
    fake::info_reply[1] = 348;
    screen_take_limits();
    EXPECT_EQ(screen_width, 720);
    EXPECT_EQ(screen_height, 348);
    EXPECT_EQ(screen_mode.sysfonth, 14);
    // Puts 640 x 350 back for later tests. It has to come before the reset, while the recording
    // driver is still bound to answer.
    fake::info_reply[0] = 640;
    fake::info_reply[1] = 350;
    screen_take_limits();
    fake::reset();
}

}  // namespace
