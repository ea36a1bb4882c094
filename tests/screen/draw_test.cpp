// The drawing helpers as requests: boxes and frames, texts and parts of texts, the longest text.
#include <gtest/gtest.h>

#include <string>

#include "fake_pc.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"

namespace {

// The drawing helpers run against a recording device, and the tests decode the 200-byte blocks
// they send: the request code is at offset 0, a count at offset 2 and the arguments follow from
// offset 4. The fixture empties the shared recording and binds the device before a test, then
// resets again so that nothing stays bound afterwards. The last two tests stand outside the
// fixture because they check a return value or printed text, not blocks.
class Draw : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        gr_bind_entry(fake::recording_device, 2);
    }
    void TearDown() override { fake::reset(); }
    // The texts sent with code 17, in order.
    static std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        // The length comes from the count word, so the text is cut exactly there and no
        // terminating zero is needed.
        for (auto& b : fake::with_code(17)) out.emplace_back((const char*)b.data() + 4, fake::word(b, 2));
        return out;
    }
};

TEST_F(Draw, BoxesAndFrames)
{
    fill_box(1, 2, 3, 4, 9);
    frame_box(10, 20, 30, 40, 0, 5);
    frame_box(10, 20, 30, 40, 1, 6);
    auto& b = fake::blocks;
    // The fill sends a colour and a box (b[0], b[1]), the first frame a colour and one outline
    // (b[2], b[3]), and the second a colour and two outlines (b[4] to b[6]).
    ASSERT_EQ(b.size(), 7u);
    EXPECT_EQ(fake::word(b[0], 0), 5);
    EXPECT_EQ(fake::word(b[0], 6), 9);
    EXPECT_EQ(fake::word(b[1], 0), 11);
    EXPECT_EQ(fake::word(b[2], 6), 5);
    EXPECT_EQ(fake::word(b[3], 0), 10);
    // The outline lies 2 pixels outside the given box: 10, 20, 30, 40 becomes 8, 18, 32, 42.
    EXPECT_EQ(fake::word(b[3], 4), 8);
    EXPECT_EQ(fake::word(b[3], 6), 18);
    EXPECT_EQ(fake::word(b[3], 8), 32);
    EXPECT_EQ(fake::word(b[3], 10), 42);
    EXPECT_EQ(fake::word(b[5], 4), 8);
    EXPECT_EQ(fake::word(b[6], 0), 10);
    // The second outline lies 4 pixels outside, so 10 becomes 6 and 40 becomes 44.
    EXPECT_EQ(fake::word(b[6], 4), 6);
    EXPECT_EQ(fake::word(b[6], 6), 16);
    EXPECT_EQ(fake::word(b[6], 8), 34);
    EXPECT_EQ(fake::word(b[6], 10), 44);
}

struct part_case {
    const char* id;
    const char* text;
    int start, len;
    const char* drawn;   // null: nothing drawn
};

TEST_F(Draw, TextParts)
{
    static std::string long_text(300, 'z');
    const part_case cases[] = {
        {"tail", "abcde", 3, 10, "de"},
        {"middle", "abcde", 1, 2, "bc"},
        {"whole", "abcde", 0, 5, "abcde"},
        {"start-at-end", "abcde", 5, 1, nullptr},
        {"negative-start", "abcde", -1, 3, nullptr},
        {"zero-length", "abcde", 0, 0, nullptr},
        {"empty", "", 0, 3, nullptr},
        {"null", nullptr, 0, 3, nullptr},
        {"capped", long_text.c_str(), 0, 200, nullptr},
    };
    for (const part_case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::blocks.clear();
        text_part_at(7, 8, c.text, (int16_t)c.start, (int16_t)c.len);
        auto t = texts();
        if (std::string(c.id) == "capped") {
            // 200 of the 300 characters are asked for, but 147 are drawn.
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0], std::string(147, 'z'));
        } else if (c.drawn) {
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0], c.drawn);
            auto moves = fake::with_code(6);
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(fake::word(moves[0], 6), 7);
            EXPECT_EQ(fake::word(moves[0], 8), 8);
        } else {
            // Not even a move request may be sent when there is nothing to draw.
            EXPECT_TRUE(fake::blocks.empty());
        }
    }
}

TEST_F(Draw, TextsAndCharacters)
{
    text_at_nonempty(1, 1, "");
    text_at_nonempty(1, 1, nullptr);
    EXPECT_TRUE(fake::blocks.empty());
    text_at_nonempty(3, 4, "hi");
    char_at(5, 6, 'Q');
    auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], "hi");
    EXPECT_EQ(t[1], "Q");
    auto moves = fake::with_code(6);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(fake::word(moves[1], 6), 5);
    EXPECT_EQ(fake::word(moves[1], 8), 6);
}

TEST(LongestText, OverSomeStrings)
{
    const char* s[] = {"ab", nullptr, "abcdef", ""};
    EXPECT_EQ(longest_text(s, 4), 6);
    // The count limits the search: with 1 only "ab" is seen, although a longer string follows.
    EXPECT_EQ(longest_text(s, 1), 2);
    EXPECT_EQ(longest_text(s, 0), 0);
}

TEST(PressAnyKey, WritesTheMessageAndReturnsTheKey)
{
    fake::reset();
    fake::type(13, 28);
    testing::internal::CaptureStdout();
    int16_t k = press_any_key("oops");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\noops  Press any key ...");
    // The result is the negated scan code 28, not the character 13.
    EXPECT_EQ(k, -28);
}

}  // namespace
