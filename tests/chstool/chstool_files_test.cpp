// chstool's files as a teacher meets them: the map picture is written through a temporary file
// of its own (nothing planted beside the target is written through), in the 4:3 shape of the
// screen unless the raw screen is asked for, labelled with the lab's income scale for the set's
// own areas; a file-size limit makes a write fail as a write; --version answers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/run_kit.h"

namespace {

struct ChstoolFiles : testing::Test {
    std::string dir, tool;
    void SetUp() override
    {
        dir = kit_temp_dir("chsfiles");
        ASSERT_FALSE(dir.empty());
        tool = kit_run_dir() + "/chstool";
        // The shipped model from the build's pristine copy.
        ASSERT_EQ(kit_command(kit_copy_model_cmd(dir)), 0);
    }
    void TearDown() override { ASSERT_EQ(kit_command("rm -rf '" + dir + "'"), 0); }
    // chstool with args in dir; the exit status, -1 when it did not end normally.
    int run(const std::string& args, std::string* err = nullptr)
    {
        int st = kit_command("cd '" + dir + "' && '" + tool + "' " + args + " >/dev/null 2>err.txt");
        if (err) *err = kit_read_file(dir + "/err.txt");
        return st;
    }
    // Width and height of a PNG file (0, 0 when it is none).
    std::pair<int, int> png_size(const std::string& name)
    {
        std::string d = kit_read_file(dir + "/" + name);
        if (d.size() < 24 || d.compare(1, 3, "PNG") != 0) return {0, 0};
        auto be = [&](size_t at) {
            return (int)((uint8_t)d[at] << 24 | (uint8_t)d[at + 1] << 16 | (uint8_t)d[at + 2] << 8 | (uint8_t)d[at + 3]);
        };
        return {be(16), be(20)};
    }
    std::vector<std::string> temporaries()
    {
        std::vector<std::string> found;
        std::string ls = kit_shell_out("ls -A '" + dir + "'");
        for (const std::string& name : kit_lines_of(ls, "\n"))
            if (name.find(".tmp") != std::string::npos || name.find(".part") != std::string::npos)
                found.push_back(name);
        return found;
    }
};

TEST_F(ChstoolFiles, MapIsFourToThreeUnlessRawAndVersionAnswers)
{
    ASSERT_EQ(run("approx inlabr9.chs outputr9.chs"), 0);
    struct Case {
        const char* args;
        int w, h;
    } cases[] = {{"map outputr9.chs a.png", 640, 480}, {"map outputr9.chs b.png --raw", 640, 350}};
    for (const Case& c : cases) {
        std::string err;
        ASSERT_EQ(run(c.args, &err), 0) << c.args << ": " << err;
        std::string name = c.args + 17;
        name = name.substr(0, name.find(' '));
        EXPECT_EQ(png_size(name), std::make_pair(c.w, c.h)) << c.args;
    }
    EXPECT_EQ(kit_shell_out("'" + tool + "' --version"), "chstool " KELVO_VERSION "\n");
}

// The old picture's temporary name was OUT.part<PID>: a link planted there for the coming
// process was written through.
TEST_F(ChstoolFiles, MapWritesNothingThroughAPlantedLink)
{
    ASSERT_EQ(run("approx inlabr9.chs outputr9.chs"), 0);
    std::string victim = dir + "/victim.txt";
    kit_write_file(victim, "teacher's notes\n");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
        char c;
        close(go[1]);
        if (read(go[0], &c, 1) != 1) _exit(120);
        if (chdir(dir.c_str()) != 0) _exit(121);
        execl(tool.c_str(), "chstool", "map", "outputr9.chs", "map.png", (char*)nullptr);
        _exit(122);
    }
    close(go[0]);
    std::string planted = dir + "/map.png.part" + std::to_string(pid);
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    EXPECT_EQ(kit_wait_end(pid, 60), 0);
    EXPECT_EQ(kit_read_file(victim), "teacher's notes\n");
    EXPECT_EQ(png_size("map.png"), std::make_pair(640, 480));
}

// Income reads in per cent of the set's own largest income, as the lab's goal run gives it to
// the visualizer: the axis ends at 100 for the areas 45 / 10 as for the shipped 30 / 10.
TEST_F(ChstoolFiles, MapLabelsIncomeWithTheScaleOfTheSetsOwnAreas)
{
    ASSERT_EQ(run("approx inlabr9.chs outputr9.chs"), 0);
    ASSERT_EQ(run("map outputr9.chs shipped.png --raw"), 0);
    ASSERT_EQ(run("approx inlabr9.chs outputr9.chs --rhs 15=45 --rhs 19=10"), 0);
    ASSERT_EQ(run("map outputr9.chs wider.png --raw"), 0);
    kit_shot a, b;
    ASSERT_TRUE(kit_read_shot(dir + "/shipped.png", &a));
    ASSERT_TRUE(kit_read_shot(dir + "/wider.png", &b));
    // The right end of the income axis: its label "100".
    int differ = 0, ink = 0;
    for (int y = 316; y <= 330; y++)
        for (int x = 570; x < 640; x++) {
            differ += a.at(x, y) != b.at(x, y);
            ink += a.at(x, y) == 0;
        }
    EXPECT_GT(ink, 10);   // the label is there
    EXPECT_EQ(differ, 0);
}

// Under a file-size limit the write fails as a write: status 1 with the reason, the old output
// kept, no temporary file left.
TEST_F(ChstoolFiles, FileSizeLimitFailsTheWriteAndLeavesNoTemporary)
{
    kit_write_file(dir + "/outputr9.chs", "old");
    struct Case {
        const char* args;
        const char* out;
    } cases[] = {{"approx inlabr9.chs outputr9.chs", "outputr9.chs"}, {"map big.chs map.png", "map.png"}};
    ASSERT_EQ(run("approx inlabr9.chs big.chs"), 0);
    kit_write_file(dir + "/map.png", "old");
    for (const Case& c : cases) {
        pid_t pid = fork();
        if (pid == 0) {
            struct rlimit lim = {1024, 1024};   // bytes: less than a set file or a picture
            setrlimit(RLIMIT_FSIZE, &lim);
            if (chdir(dir.c_str()) != 0) _exit(121);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string cmd = "exec '" + tool + "' " + c.args;
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
            _exit(122);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        EXPECT_TRUE(WIFEXITED(st)) << c.args << ": ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1) << c.args;
        EXPECT_TRUE(kit_read_file(dir + "/" + c.out) == "old") << c.args << ": the old output was not kept";
        EXPECT_EQ(temporaries(), std::vector<std::string>()) << c.args;
    }
}

}  // namespace
