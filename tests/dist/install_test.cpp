// The lab as a class gets it: installed with cmake --install into a temporary tree and started
// through the launcher from an unrelated directory, headless from a key script.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/dir_lock.h"
#include "tests/support/run_kit.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs argv in dir with env added to a clean environment; its output goes to log.
// Result: the exit status, or -1 when it did not end normally within 60 s.
int run(const std::vector<std::string>& argv, const std::string& dir,
        const std::vector<std::string>& env, const std::string& log)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> a, e;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    int status = 0;
    for (int i = 0; i < 1200; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

struct Installed : testing::Test {
    std::string root, prefix, home, elsewhere;
    void SetUp() override
    {
        root = kit_temp_dir("install");
        ASSERT_FALSE(root.empty());
        prefix = root + "/tree/usr";
        home = root + "/home";
        elsewhere = root + "/elsewhere";
        ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
        std::string cmd = "DESTDIR='" + root + "/tree' cmake --install '" KELVO_BUILD_DIR
                          "' --prefix /usr > '" + root + "/install.log' 2>&1";
        ASSERT_EQ(system(cmd.c_str()), 0) << kit_shell_out("cat '" + root + "/install.log'");
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0); }

    // Every file of the installed tree with its size and modification time.
    std::string tree() { return kit_shell_out("cd '" + root + "/tree' && find . -printf '%p %s %T@\\n' | sort"); }

    int launch(const std::string& keys, const std::vector<std::string>& args = {})
    {
        std::string script = root + "/keys.txt";
        FILE* f = fopen(script.c_str(), "w");
        if (!f) return -2;
        fputs(keys.c_str(), f);
        fclose(f);
        std::vector<std::string> argv = {prefix + "/bin/kelvo"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(argv, elsewhere,
                   {"HOME=" + home, "PATH=/usr/bin:/bin", "KELVO_VIDEO=headless",
                    "KELVO_KEYS=" + script},
                   root + "/run.log");
    }
};

TEST_F(Installed, LayoutManualAndVersion)
{
    for (const char* p : {"/bin/kelvo", "/bin/chstool", "/libexec/kelvo/kelvo",
                          "/share/kelvo/ega.fnt", "/share/kelvo/modelr9.dat",
                          "/share/kelvo/inlabr9.chs", "/share/applications/kelvo.desktop",
                          "/share/icons/hicolor/64x64/apps/kelvo.png",
                          "/share/man/man1/kelvo.1.gz", "/share/man/man1/chstool.1.gz",
                          "/share/doc/kelvo/copyright", "/share/doc/kelvo/README.md",
                          "/share/doc/kelvo/model.md", "/share/doc/kelvo/teacher-guide.md",
                          "/share/doc/kelvo/teacher-guide.en.md"})
        EXPECT_TRUE(exists(prefix + p)) << p;
    // The run directory's results are not part of an installation.
    for (const char* p : {"outputr9.chs", "lab.prn", "fix_file.dat", "media.dat"})
        EXPECT_FALSE(exists(prefix + "/share/kelvo/" + p)) << p;
    EXPECT_EQ(run({prefix + "/bin/kelvo", "--version"}, elsewhere, {}, root + "/v.log"), 0);
    EXPECT_EQ(kit_shell_out("cat '" + root + "/v.log'"), "kelvo " KELVO_VERSION "\n");
    EXPECT_EQ(run({prefix + "/bin/kelvo", "--nonsense"}, elsewhere, {}, root + "/v.log"), 2);
}

TEST_F(Installed, StudentsLabDirectory)
{
    std::string before = tree();
    // Title, the introduction texts, then the main menu's exit item and the closing text.
    const std::string to_the_exit = "Enter Esc Esc Up Enter Enter";
    int status = launch(to_the_exit);
    EXPECT_EQ(status, 0) << kit_shell_out("cat '" + root + "/run.log'");
    std::string lab = home + "/.local/share/kelvo/lab";
    EXPECT_TRUE(exists(lab + "/ega.fnt"));
    EXPECT_TRUE(exists(lab + "/inlabr9.chs"));
    EXPECT_TRUE(exists(lab + "/.kelvo-version"));
    EXPECT_EQ(tree(), before);                                  // the installation is untouched
    EXPECT_EQ(kit_shell_out("ls -A '" + elsewhere + "'"), "");     // and so is the start directory

    // A second start, with a report of the student's own there, keeps it.
    FILE* f = fopen((lab + "/lab.prn").c_str(), "w");
    ASSERT_TRUE(f);
    fputs("my report\r\n", f);
    fclose(f);
    status = launch(to_the_exit);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kit_shell_out("cat '" + lab + "/lab.prn'"), "my report\r\n");

    // The first stages: the land areas as they stand, the attainable set, the visualizer left
    // without a goal. Their files land in the lab directory, nothing in the installation.
    status = launch("@kelvo\nEnter Esc Esc Down Enter Enter Enter\n@gorix4m\nEsc\n");
    EXPECT_EQ(status, 3) << kit_shell_out("cat '" + root + "/run.log'");
    EXPECT_TRUE(exists(lab + "/outputr9.chs"));
    EXPECT_TRUE(exists(lab + "/media.dat"));   // the visualizer ran there too
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(kit_shell_out("ls -A '" + elsewhere + "'"), "");
    std::string check = kit_shell_out("cd '" + lab + "' && '" + prefix + "/bin/chstool' check outputr9.chs; echo $?");
    EXPECT_EQ(check.substr(check.size() - 2), "0\n") << check;

    // --dir chooses another lab directory, made with its parents.
    status = launch(to_the_exit, {"--dir", root + "/class/s01"});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(root + "/class/s01/ega.fnt"));
}

// A teacher's lab directory: a text of the teacher's own is kept and used, and said once; a
// second lab started there while the first holds it is turned away before anything is filled
// in; the installed chstool draws maps anywhere.
TEST_F(Installed, TeachersDirectoryAndTools)
{
    std::string d = root + "/class";
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    FILE* f = fopen((d + "/kelvo_r6.txt").c_str(), "w");
    ASSERT_TRUE(f);
    fputs("TEACHER'S TEXT\n", f);
    fclose(f);
    const std::string to_the_exit = "Enter Esc Esc Up Enter Enter";
    EXPECT_EQ(launch(to_the_exit, {"--dir", d}), 0);
    std::string log = kit_read_file(root + "/run.log");
    EXPECT_NE(log.find(d + "/kelvo_r6.txt is not the lab's installed"), std::string::npos) << log;
    EXPECT_EQ(kit_read_file(d + "/kelvo_r6.txt"), "TEACHER'S TEXT\n");
    struct stat st;
    ASSERT_EQ(lstat((d + "/kelvo_r6.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(launch(to_the_exit, {"--dir", d}), 0);
    EXPECT_EQ(kit_read_file(root + "/run.log").find("kelvo_r6.txt"), std::string::npos);   // said once

    // Another lab holds the directory; one of its links is gone meanwhile.
    ASSERT_EQ(unlink((d + "/zq0001").c_str()), 0);
    pid_t holder = kit_hold_lock(d);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(launch("Enter", {"--dir", d}), 1);
    EXPECT_NE(kit_read_file(root + "/run.log").find("is in use by another kelvo (process " + std::to_string(holder)),
              std::string::npos) << kit_read_file(root + "/run.log");
    EXPECT_NE(lstat((d + "/zq0001").c_str(), &st), 0);   // nothing filled in
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    // chstool map from a directory without fonts, on a set of other areas.
    std::string cmd = "cd '" + elsewhere + "' && cp '" + prefix + "/share/kelvo/'{inlabr9.chs,modelr9.dat,outputr9.mc0,"
                      "outputr9.mcd} . && '" + prefix + "/bin/chstool' approx inlabr9.chs outputr9.chs --rhs 15=45 "
                      ">/dev/null && '" + prefix + "/bin/chstool' map outputr9.chs map.png && echo drawn";
    EXPECT_EQ(kit_shell_out("bash -c \"" + cmd + "\" 2>&1"), "drawn\n");
    EXPECT_EQ(kit_shell_out("'" + prefix + "/bin/chstool' --version"), "chstool " KELVO_VERSION "\n");
}

// A key script and a shots directory named relative to where kelvo was started are
// found there, though the lab runs in the lab directory; and an option without its value is a
// wrong command line that names the option.
TEST_F(Installed, RelativeScriptAndShotsFromTheStartDirectory)
{
    FILE* f = fopen((elsewhere + "/keys.txt").c_str(), "w");
    ASSERT_TRUE(f);
    fputs("shot:title Enter Esc Esc Up Enter Enter\n", f);
    fclose(f);
    int status = run({prefix + "/bin/kelvo"}, elsewhere,
                     {"HOME=" + home, "PATH=/usr/bin:/bin", "KELVO_VIDEO=headless",
                      "KELVO_KEYS=keys.txt", "KELVO_SHOTS=shots"},
                     root + "/run.log");
    EXPECT_EQ(status, 0) << kit_shell_out("cat '" + root + "/run.log'");
    EXPECT_TRUE(exists(elsewhere + "/shots/title.png"));
    struct option_case {
        std::vector<std::string> args;
        int status;
        const char* said;   // on standard error, or nullptr
    } cases[] = {
        {{"--dir"}, 2, "--dir wants a directory"},
        {{"--student"}, 2, "--student wants a name"},
        {{"--student="}, 2, "--student wants a name"},
        {{"--lang"}, 2, "--lang wants ru or en"},
        {{"--student=Anna Smith", "--help"}, 0, nullptr},   // the = form as --dir= and --lang= have it
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> argv = {prefix + "/bin/kelvo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(argv, elsewhere, {"HOME=" + home}, root + "/d.log"), c.status);
        if (c.said) {
            EXPECT_NE(kit_shell_out("cat '" + root + "/d.log'").find(c.said), std::string::npos);
        }
    }
}

}  // namespace
