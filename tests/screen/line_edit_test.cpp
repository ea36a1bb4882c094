// The one-line editor over the fake PC: a table of key sequences with the text, the ending key,
// the refusals and the view they leave; the layout switch through real keystrokes; the blinking
// cursor leaves nothing drawn behind.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "../screen/fake_pc.h"
#include "platform/bios.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/line_edit.h"
#include "screen/video.h"

namespace {

uint8_t ega_image[16];   // stands in for a loaded ega.fnt (8 x 14)

// Keys the scripted cursor hands out, and the cursor positions it was shown at.
std::vector<int16_t> script;
size_t next_key;
std::vector<int16_t> cursor_xs;

int16_t scripted_cursor(int16_t x, int16_t, int16_t, int16_t, int16_t)
{
    cursor_xs.push_back(x);
    return next_key < script.size() ? script[next_key++] : (int16_t)key_enter;
}

struct edit_case {
    const char* id;
    const char* text;      // initial buffer contents (before its zero byte)
    int16_t size, cursor, insert, end_mode;
    std::vector<int16_t> keys;
    const char* expected;  // the text before the terminator afterwards
    int16_t end_key;
    size_t refusals;
    int16_t last_cursor_x; // -1: not checked
};

class LineEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        gr_bind_entry(fake::recording_device, 2);
        font_slots[2].image = ega_image;
        kbd_set_modes(0, layout_latin);
    }
    void TearDown() override
    {
        font_slots[2].image = nullptr;
        kbd_set_modes(0, layout_latin);
        fake::reset();
    }
};

TEST_F(LineEditor, KeySequences)
{
    const int16_t L = 500;   // the field's left x; the right x is L + 55: 7 characters visible
    const edit_case cases[] = {
        // The data entry: every character blanked, the digit first, the cursor after it.
        {"entry-field", "5      ", 7, 1, 0, 0, {'2', '0'}, "520   ", key_enter, 0, L + 24},
        {"fill-then-refuse", "5", 7, 1, 0, 0, {'2', '0', '1', '2', '3', '4'}, "520123", key_enter, 1, L + 48},
        {"insert-drops-last", "123456", 7, 0, 1, 0, {'9'}, "912345", key_enter, 0, L + 8},
        {"insert-grows", "13", 7, 1, 1, 0, {'2'}, "123", key_enter, 0, L + 16},
        {"ins-toggles", "13", 7, 1, 0, 0, {key_ins, '2', key_ins, '4'}, "124", key_enter, 0, -1},
        {"backspace-del-refused", "12", 7, 0, 0, 0, {key_backspace, key_end, key_del}, "12", key_enter, 2, L + 16},
        {"backspace-and-del", "123", 7, 2, 0, 0, {key_backspace, key_del}, "1", key_enter, 0, L + 8},
        {"home-end-left-right", "ab", 7, 0, 0, 0,
         {key_home, key_end, key_end, key_right, key_left, key_left, key_left, 'x'}, "xb", key_enter, 4, L + 8},
        {"accepted-ranges", "", 8, 0, 0, 0, {31, 32, 175, 176, 223, 224, 239, 240, 255, 'z'},
         "\x20\xaf\xe0\xef" "z", key_enter, 0, -1},
        {"esc-ignored-mode-0", "1", 7, 1, 0, 0, {key_esc, key_up}, "1", key_enter, 0, -1},
        {"esc-ends-mode-1", "1", 7, 1, 0, 1, {key_up, key_esc}, "1", key_esc, 0, -1},
        {"up-ends-mode-2", "1", 7, 1, 0, 2, {key_down}, "1", key_down, 0, -1},
        {"scrolls-past-right-edge", "", 20, 0, 0, 0, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "abcdefgh",
         key_enter, 0, L + 48},
        {"cursor-past-text-starts-at-end", "abc", 7, 9, 0, 0, {'d'}, "abcd", key_enter, 0, L + 32},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::tones.clear();
        cursor_xs.clear();
        script = c.keys;
        next_key = 0;
        insert_mode = c.insert;
        char buf[32];
        memset(buf, 'Q', sizeof buf);
        strcpy(buf, c.text);
        int16_t end = line_edit(buf, c.size, L, 70, L + 55, c.cursor, ega_image, scripted_cursor, 12, 15, 10,
                                c.end_mode);
        EXPECT_EQ(end, c.end_key);
        EXPECT_EQ(next_key, c.keys.size());
        EXPECT_EQ(std::string(buf), std::string(c.expected));
        // Behind the terminator the buffer holds blanks up to its end, and nothing past it changed.
        for (int i = (int)strlen(buf) + 1; i < c.size; i++) EXPECT_EQ(buf[i], ' ') << "byte " << i;
        if (strlen(c.text) < (size_t)c.size) {
            EXPECT_EQ(buf[c.size], 'Q');
        }
        EXPECT_EQ(fake::tones.size(), c.refusals);
        for (const fake_tone& t : fake::tones) {
            EXPECT_EQ(t.frequency, 468);
            EXPECT_EQ(t.duration, 20);
        }
        if (c.last_cursor_x >= 0) {
            // The position the cursor was last shown at before the ending key.
            ASSERT_FALSE(cursor_xs.empty());
            EXPECT_EQ(cursor_xs.back(), c.last_cursor_x);
        }
    }
}

TEST_F(LineEditor, NothingToEdit)
{
    char buf[8] = "12";
    script.clear();
    EXPECT_EQ(line_edit(nullptr, 7, 0, 0, 55, 0, ega_image, scripted_cursor, 12, 15, 10, 0), 0);
    EXPECT_EQ(line_edit(buf, 1, 0, 0, 55, 0, ega_image, scripted_cursor, 12, 15, 10, 0), 0);
    EXPECT_EQ(line_edit(buf, 7, 10, 0, 16, 0, ega_image, scripted_cursor, 12, 15, 10, 0), 0);
    EXPECT_STREQ(buf, "12");
}

TEST_F(LineEditor, LayoutSwitchAndBlinkingCursor)
{
    // F9, the A key (scan 30), F9, the A key, Enter, through the keyboard translation.
    fake::type(0, 67);
    fake::type('a', 30);
    fake::type(0, 67);
    fake::type('a', 30);
    fake::type(13, 28);
    char buf[8] = "";
    EXPECT_EQ(line_edit(buf, 8, 0, 0, 55, 0, ega_image, blink_cursor, 12, 15, 10, 0), key_enter);
    EXPECT_EQ(std::string(buf), "\xe4" "a");
    EXPECT_EQ(kbd_layout, layout_latin);
    // Each keystroke found the cursor on and took it off again: XOR boxes come in pairs of the
    // cursor's 2-pixel height, and the combining rule is back to plain drawing.
    std::vector<std::array<uint8_t, 200>> boxes;
    int16_t rop = rop_replace;
    for (auto& b : fake::blocks) {
        if (fake::word(b, 0) == grq_rop && fake::word(b, 4) == 1) rop = fake::word(b, 6);
        if (fake::word(b, 0) == grq_boxfill && rop == rop_xor) boxes.push_back(b);
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.size() % 2, 0u);
    EXPECT_EQ(fake::word(boxes[0], 10) - fake::word(boxes[0], 6), 1);
    EXPECT_EQ(fake::word(boxes[0], 10), 13);
    auto rops = fake::with_code(grq_rop);
    EXPECT_EQ(fake::word(rops.back(), 6), rop_replace);
}

}  // namespace
