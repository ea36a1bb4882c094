// The student's lab directory: made on first use, data files linked, results never touched.
#include "dist/lab_dir.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/run_kit.h"

namespace {

void put(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_TRUE(f) << path;
    fputs(text.c_str(), f);
    fclose(f);
}

std::string get(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return "<missing>";
    char buf[256] = {0};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    return std::string(buf, n);
}

struct LabDir : testing::Test {
    std::string root, data, lab;
    void SetUp() override
    {
        root = kit_temp_dir("labdir");
        ASSERT_FALSE(root.empty());
        data = root + "/share";
        lab = root + "/home/.local/share/kelvo/lab";
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        put(data + "/ega.fnt", "font v1");
        put(data + "/outputr9.mcd", "description v1");
    }
    void TearDown() override
    {
        ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
    }
};

TEST_F(LabDir, DefaultDirectoryFollowsXdg)
{
    char out[lab_path_size];
    setenv("HOME", "/home/student", 1);
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(lab_default_dir(out, sizeof out), 0);
    EXPECT_STREQ(out, "/home/student/.local/share/kelvo/lab");
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    ASSERT_EQ(lab_default_dir(out, sizeof out), 0);
    EXPECT_STREQ(out, "/srv/data/kelvo/lab");
    setenv("XDG_DATA_HOME", "relative", 1);   // not absolute: ignored, as the standard says
    ASSERT_EQ(lab_default_dir(out, sizeof out), 0);
    EXPECT_STREQ(out, "/home/student/.local/share/kelvo/lab");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(lab_default_dir(out, sizeof out), -1);
}

TEST_F(LabDir, FirstUseThenUpgradeKeepsResults)
{
    ASSERT_EQ(lab_make_dir(lab.c_str()), 0);
    EXPECT_EQ(lab_fill(lab.c_str(), data.c_str(), "1.0"), 2);
    EXPECT_EQ(get(lab + "/ega.fnt"), "font v1");
    struct stat st;
    ASSERT_EQ(lstat((lab + "/ega.fnt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // The student's results, and the lab's own rewrite of the description (a regular file now).
    put(lab + "/lab.prn", "my report");
    put(lab + "/outputr9.chs", "my set");
    ASSERT_EQ(unlink((lab + "/outputr9.mcd").c_str()), 0);
    put(lab + "/outputr9.mcd", "description with my scale");

    // Started again with the same version: nothing is made, nothing is replaced.
    EXPECT_EQ(lab_fill(lab.c_str(), data.c_str(), "1.0"), 0);
    EXPECT_EQ(get(lab + "/outputr9.mcd"), "description with my scale");

    // A student deleted a data file: it comes back.
    ASSERT_EQ(unlink((lab + "/ega.fnt").c_str()), 0);
    EXPECT_EQ(lab_fill(lab.c_str(), data.c_str(), "1.0"), 1);
    EXPECT_EQ(get(lab + "/ega.fnt"), "font v1");

    // A newer version: data files are replaced, results are not.
    put(data + "/outputr9.mcd", "description v2");
    EXPECT_EQ(lab_fill(lab.c_str(), data.c_str(), "1.1"), 1);
    EXPECT_EQ(get(lab + "/outputr9.mcd"), "description v2");
    EXPECT_EQ(get(lab + "/lab.prn"), "my report");
    EXPECT_EQ(get(lab + "/outputr9.chs"), "my set");
    EXPECT_EQ(get(lab + "/" + lab_stamp_name), "1.1\n");
}

// What lab_fill says on standard error while it runs.
std::string fill_said(const std::string& lab, const std::string& data, const char* version, int* made)
{
    std::string log = lab + "/../fill.log";
    fflush(stderr);
    int saved = dup(2);
    FILE* f = fopen(log.c_str(), "w");
    dup2(fileno(f), 2);
    *made = lab_fill(lab.c_str(), data.c_str(), version);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    fclose(f);
    return kit_read_file(log);
}

TEST_F(LabDir, OnlyWhatTheLauncherPlacedIsReplaced)
{
    ASSERT_EQ(lab_make_dir(lab.c_str()), 0);
    put(data + "/kelvo_r6.txt", "installed text");
    put(data + "/zq0001", "installed picture");
    put(data + "/cga.fnt", "installed font");
    // A teacher's own text and a link of the teacher's own; a link an older installation left;
    // a copy identical to the installed file.
    put(lab + "/kelvo_r6.txt", "TEACHER'S TEXT");
    put(root + "/mine", "teacher's picture");
    ASSERT_EQ(symlink((root + "/mine").c_str(), (lab + "/zq0001").c_str()), 0);
    ASSERT_EQ(symlink("/opt/old/share/kelvo/ega.fnt", (lab + "/ega.fnt").c_str()), 0);
    put(lab + "/cga.fnt", "installed font");

    int made = 0;
    std::string said = fill_said(lab, data, "1.0", &made);
    EXPECT_EQ(made, 3) << said;   // ega.fnt, cga.fnt, outputr9.mcd
    EXPECT_EQ(get(lab + "/kelvo_r6.txt"), "TEACHER'S TEXT");
    EXPECT_EQ(get(lab + "/zq0001"), "teacher's picture");
    EXPECT_EQ(get(lab + "/ega.fnt"), "font v1");
    struct stat st;
    ASSERT_EQ(lstat((lab + "/cga.fnt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    for (const char* kept : {"kelvo_r6.txt", "zq0001"})
        EXPECT_NE(said.find(lab + "/" + kept + " is not the lab's installed"), std::string::npos) << said;

    // Once reported, quiet; a new version keeps them too.
    said = fill_said(lab, data, "1.0", &made);
    EXPECT_EQ(said, "");
    said = fill_said(lab, data, "1.1", &made);
    EXPECT_EQ(said, "");
    EXPECT_EQ(get(lab + "/kelvo_r6.txt"), "TEACHER'S TEXT");
    EXPECT_EQ(get(lab + "/zq0001"), "teacher's picture");

    // The teacher takes the text away: the installed one comes back.
    ASSERT_EQ(unlink((lab + "/kelvo_r6.txt").c_str()), 0);
    EXPECT_EQ(lab_fill(lab.c_str(), data.c_str(), "1.1"), 1);
    EXPECT_EQ(get(lab + "/kelvo_r6.txt"), "installed text");
}

TEST_F(LabDir, StampThatIsNoFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(lab_make_dir(lab.c_str()), 0);
    ASSERT_EQ(mkfifo((lab + "/" + lab_stamp_name).c_str(), 0644), 0);
    int made = 0;
    std::string said = fill_said(lab, data, "1.0", &made);
    EXPECT_EQ(made, -1);
    EXPECT_NE(said.find("is not a regular file"), std::string::npos) << said;
}

TEST_F(LabDir, FailuresAreReported)
{
    put(root + "/file", "x");
    EXPECT_EQ(lab_make_dir((root + "/file/lab").c_str()), -1);   // a file in the way
    ASSERT_EQ(lab_make_dir(lab.c_str()), 0);
    EXPECT_EQ(lab_fill(lab.c_str(), (root + "/no-data").c_str(), "1.0"), -1);
    if (geteuid() != 0) {   // root writes anywhere
        ASSERT_EQ(chmod(lab.c_str(), 0555), 0);
        EXPECT_EQ(lab_fill(lab.c_str(), data.c_str(), "1.0"), -1);
        chmod(lab.c_str(), 0755);
    }
}

}  // namespace
