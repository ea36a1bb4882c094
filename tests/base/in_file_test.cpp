// Input files: what is not a regular file is refused at once, and lines longer than their
// format allows stop the reading instead of filling the memory.
#include "base/in_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

TEST(InFile, OpensOnlyRegularFilesAndNeverWaits)
{
    char tmpl[] = "/tmp/kelvo-in-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string dir = tmpl;
    std::string fifo = dir + "/outputr9.mc0", file = dir + "/file", link = dir + "/link";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);   // nobody writes it: a plain open would wait
    FILE* f = fopen(file.c_str(), "w");
    fputs("text\n", f);
    fclose(f);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    struct Case {
        std::string path;
        bool opens;
        int err;
    } cases[] = {{fifo, false, EINVAL}, {"/dev/zero", false, EINVAL}, {dir, false, EINVAL},
                 {dir + "/none", false, ENOENT}, {file, true, 0}, {link, true, 0}};
    for (const Case& c : cases) {
        errno = 0;
        FILE* in = in_open(c.path.c_str(), "rb");
        EXPECT_EQ(in != nullptr, c.opens) << c.path;
        if (in) {
            char buf[16];
            EXPECT_EQ(in_line(in, buf, sizeof buf), 5);
            fclose(in);
        } else {
            EXPECT_EQ(errno, c.err) << c.path;
        }
        EXPECT_EQ(in_not_regular(c.path.c_str()), !c.opens && c.err == EINVAL) << c.path;
    }
    ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(InFile, LinesStopAtTheirLimit)
{
    struct Case {
        std::string text;
        size_t cap;
        long first;          // in_line's first result
        std::string line;    // what it read then
    } cases[] = {
        {"abc\ndef\n", 8, 4, "abc\n"},
        {"abcdefg\n", 9, 8, "abcdefg\n"},     // exactly the room with its break
        {"abcdefgh\n", 9, in_too_long, "abcdefgh"},
        {"abcdefgh", 9, 8, "abcdefgh"},       // a last line without its break that just fits
        {"abcdefghi", 9, in_too_long, "abcdefgh"},
        {std::string("a\0b\n", 4), 8, 4, std::string("a\0b\n", 4)},
        {"", 8, in_end, ""},
    };
    for (const Case& c : cases) {
        FILE* f = fmemopen((void*)c.text.data(), c.text.size() ? c.text.size() : 1, "r");
        if (c.text.empty()) fgetc(f);
        char buf[64];
        long r = in_line(f, buf, c.cap);
        EXPECT_EQ(r, c.first) << c.text;
        EXPECT_EQ(std::string(buf, r > 0 ? (size_t)r : strlen(buf)), c.line) << c.text;
        fclose(f);
    }
    // An endless source is read no further than the limit.
    FILE* zero = fopen("/dev/zero", "rb");
    char buf[81];
    EXPECT_EQ(in_line(zero, buf, sizeof buf), in_too_long);
    fclose(zero);
}

}  // namespace
