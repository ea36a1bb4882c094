// The installed launcher's --lang and --student: the language reaches the lab, the name is kept
// in the lab directory for the protocol, and a wrong language is a usage error.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/run_kit.h"

namespace {

struct Launcher : testing::Test {
    std::string root, bin;
    void SetUp() override
    {
        root = kit_temp_dir("launcher-lang");
        ASSERT_FALSE(root.empty());
        bin = root + "/tree/usr/bin/kelvo";
        std::string cmd = "DESTDIR='" + root + "/tree' cmake --install '" KELVO_BUILD_DIR "' --prefix /usr > '" +
                          root + "/install.log' 2>&1";
        ASSERT_EQ(system(cmd.c_str()), 0) << kit_read_file(root + "/install.log");
        ASSERT_EQ(mkdir((root + "/home").c_str(), 0755), 0);
    }
    void TearDown() override { kit_command("rm -rf '" + root + "'"); }

    // The launcher with args and a key script; standard input is not a terminal, so no name is
    // asked for.
    int launch(const std::vector<std::string>& args, const std::string& keys)
    {
        kit_write_file(root + "/keys.txt", keys);
        std::vector<std::string> argv = {bin};
        argv.insert(argv.end(), args.begin(), args.end());
        return kit_run(root, argv,
                       {"HOME=" + root + "/home", "PATH=/usr/bin:/bin", "KELVO_VIDEO=headless",
                        "KELVO_KEYS=" + root + "/keys.txt", "KELVO_SHOTS=" + root + "/shots"},
                       root + "/out.txt", root + "/err.txt", 60);
    }
};

TEST_F(Launcher, LanguageAndStudentReachTheLab)
{
    const std::string lab = root + "/class/s01";
    // The title, then the main menu, shot, and out through the exit item and the closing text.
    const std::string keys = "Enter shot:intro Esc Esc shot:menu Up Enter Enter";
    ASSERT_EQ(launch({"--dir", lab, "--lang", "en", "--student", "Anna Smith"}, keys), 0)
        << kit_read_file(root + "/err.txt");
    EXPECT_EQ(kit_read_file(lab + "/student.txt"), "Anna Smith\n");
    kit_shot en, ru, en_intro, ru_intro;
    ASSERT_TRUE(kit_read_shot(root + "/shots/menu.png", &en));
    ASSERT_TRUE(kit_read_shot(root + "/shots/intro.png", &en_intro));
    // The English course unit is installed: the introduction's white window is shown (a
    // missing text leaves the background and goes on to the menu).
    EXPECT_GT(en_intro.count(40, 30, 600, 310, 15), 100000) << "no English introduction shown";
    // Without --lang: Russian; the name kept from before stays.
    ASSERT_EQ(launch({"--dir", lab}, keys), 0) << kit_read_file(root + "/err.txt");
    EXPECT_EQ(kit_read_file(lab + "/student.txt"), "Anna Smith\n");
    ASSERT_TRUE(kit_read_shot(root + "/shots/menu.png", &ru));
    ASSERT_TRUE(kit_read_shot(root + "/shots/intro.png", &ru_intro));
    ASSERT_EQ(en.px.size(), ru.px.size());
    EXPECT_NE(en.px, ru.px) << "the English main menu looks like the Russian one";
    EXPECT_NE(en_intro.px, ru_intro.px) << "the English introduction looks like the Russian one";
}

TEST_F(Launcher, WrongLanguageIsAUsageError)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--lang", "de"}, std::vector<std::string>{"--lang=fr"},
          std::vector<std::string>{"--student"}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(launch(args, ""), 2);
        EXPECT_NE(kit_read_file(root + "/err.txt").find("usage: kelvo"), std::string::npos);
    }
}

}  // namespace
