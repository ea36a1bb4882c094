// Code page 866 conversions: the texts the screens draw and the files hold.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "base/cp866.h"

// Checks the conversions between UTF-8 and code page 866: the literal form, which returns a kept
// string, and the buffer forms, which return a length or -1. Expected bytes are written as
// escapes, so they do not depend on the source encoding.
TEST(Cp866, LiteralsBecomeCodePageBytes)
{
    struct {
        const char* id;
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"ascii", "Enter 5.0", "Enter 5.0"},
        {"capitals", "АЯЁ", "\x80\x9F\xF0"},
        {"small", "апрёя", "\xA0\xAF\xE0\xF1\xEF"},
        {"arrows", "↑↓", "\x18\x19"},
        {"box and degree", "─°", "\xC4\xF8"},
        {"no such letter", "é", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(cp866(c.utf8), c.bytes);
    }
}

TEST(Cp866, LiteralIsConvertedOnceAndKept)
{
    // Static storage gives both calls the same address.
    static const char text[] = "Выход";
    const char* a = cp866(text);
    EXPECT_EQ(cp866(text), a);
    EXPECT_EQ(strlen(a), 5u);
}

TEST(Cp866, RoundTripAndBufferLimits)
{
    char bytes[256];
    for (int b = 0; b < 256; b++) bytes[b] = (char)b;
    char utf8[1024];
    // Bytes below 0x20 are left out, since byte 0 would end the string. The other 224 need at most
    // 3 UTF-8 bytes each, 672 in all.
    ASSERT_GT(cp866_to_utf8(bytes + 0x20, 256 - 0x20, utf8, sizeof utf8), 0);
    char back[256];
    ASSERT_EQ(cp866_from_utf8(utf8, back, sizeof back), 256 - 0x20);
    EXPECT_EQ(memcmp(back, bytes + 0x20, 256 - 0x20), 0);

    // Too small a buffer: -1, and still a terminated prefix.
    char small[4];
    EXPECT_EQ(cp866_from_utf8("Доход", small, sizeof small), -1);
    EXPECT_EQ(strlen(small), 3u);
    // Each letter takes two UTF-8 bytes, so after the first and the terminator one byte is left
    // and the second letter is dropped whole.
    EXPECT_EQ(cp866_to_utf8("\x84\xAE", 2, small, sizeof small), -1);
    EXPECT_EQ(std::string(small), "Д");
}
