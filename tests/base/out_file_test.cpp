// Output files replace their target only when complete, and never replace what is not a file.
#include "base/out_file.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison with expected contents fails
// with a readable value.
std::string read_all(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    // An int, because EOF must stay distinct from the byte 0xFF.
    int ch;
    while ((ch = fgetc(f)) != EOF) s += (char)ch;
    fclose(f);
    return s;
}

struct OutFile : testing::Test {
    std::string dir;
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/kelvo-out-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Counts the names in dir, hidden ones included, by letting the shell compare the count with 0
    // to 9 in turn. With one file the test for 0 fails and the test for 1 exits with 0, giving 1;
    // ten or more give -1.
    int entries()
    {
        std::string cmd = "test $(ls -A '" + dir + "' | wc -l) -eq ";
        for (int n = 0; n < 10; n++)
            if (system((cmd + std::to_string(n)).c_str()) == 0) return n;
        return -1;
    }
};

TEST_F(OutFile, CommitReplacesAbortKeeps)
{
    std::string path = dir + "/lab.prn";
    FILE* f = fopen(path.c_str(), "w");
    fputs("old", f);
    fclose(f);

    out_file of;
    ASSERT_TRUE(out_open(&of, path.c_str(), "w"));
    fputs("half", of.fp);
    EXPECT_EQ(read_all(path), "old");   // the target is untouched while the new text is written
    out_abort(&of);
    EXPECT_EQ(read_all(path), "old");
    EXPECT_EQ(entries(), 1);            // no temporary file left behind

    ASSERT_TRUE(out_open(&of, path.c_str(), "w"));
    fputs("new", of.fp);
    EXPECT_EQ(out_commit(&of), 0);
    EXPECT_EQ(read_all(path), "new");
    EXPECT_EQ(entries(), 1);
}

TEST_F(OutFile, NewFileGetsUsualPermissions)
{
    std::string path = dir + "/fix_file.dat";
    // The mode of a new file depends on the process-wide umask, so it is fixed here and put back
    // after the commit: 0666 without 022 is 0644.
    mode_t old = umask(022);
    out_file of;
    ASSERT_TRUE(out_open(&of, path.c_str(), "w"));
    EXPECT_EQ(out_commit(&of), 0);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(OutFile, WriteErrorKeepsTarget)
{
    // A device that refuses every write: /dev/full is written directly and stays a device.
    out_file of;
    ASSERT_TRUE(out_open(&of, "/dev/full", "w"));
    EXPECT_EQ(of.direct, 1);
    // These 100000 bytes overflow the usual stdio buffer, so writes already fail before the
    // commit, which must still report it.
    for (int i = 0; i < 10000; i++) fputs("0123456789", of.fp);
    EXPECT_EQ(out_commit(&of), -1);
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    ASSERT_TRUE(out_open(&of, "/dev/null", "w"));
    // One byte normally stays buffered until the commit.
    fputs("x", of.fp);
    EXPECT_EQ(out_commit(&of), 0);
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(OutFile, UnwritableDirectoryCreatesNothing)
{
    std::string path = dir + "/no/such/dir/outputr9.chs";
    out_file of;
    EXPECT_FALSE(out_open(&of, path.c_str(), "wb"));
    std::string huge(out_path_size + 10, 'a');
    EXPECT_FALSE(out_open(&of, huge.c_str(), "wb"));
    // The missing parent directories must not be created either.
    EXPECT_EQ(entries(), 0);
}

}  // namespace
