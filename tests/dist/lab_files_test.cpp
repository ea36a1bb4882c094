// The lab's directory as teachers and shared drives use it: a second lab in a directory that a
// lab holds is turned away at once without touching a file; the temporary files of a killed run
// are swept at the next start; a file-size limit fails a write as a write; files planted under
// the names the programs read (a FIFO, a link to a device) are refused instead of holding the
// program or filling its memory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/dir_lock.h"
#include "tests/support/run_kit.h"

namespace {

// A build with AddressSanitizer reserves its shadow memory at start, far beyond any address
// space limit: there the limit is left out (the peak of the resident size still shows a
// reading that runs away).
#if defined(__SANITIZE_ADDRESS__)
const bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool sanitized = true;
#else
const bool sanitized = false;
#endif
#else
const bool sanitized = false;
#endif

struct LabFiles : testing::Test {
    std::string root, dir;   // the lab directory inside root, which holds the logs and the script
    void SetUp() override
    {
        root = kit_temp_dir("labfiles");
        ASSERT_FALSE(root.empty());
        dir = root + "/lab";
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        std::string cmd = kit_copy_run_files_cmd(dir, "kelvo gorix4m chstool *.fnt *.drv *.hlp zq*") + " && " +
                          kit_copy_model_cmd(dir);
        ASSERT_EQ(kit_command(cmd), 0) << cmd;
        ASSERT_EQ(mkdir((root + "/shots").c_str(), 0755), 0);
    }
    void TearDown() override { ASSERT_EQ(kit_command("rm -rf '" + root + "'"), 0); }

    long peak_kb = 0;   // the largest resident size of the last run, in KB

    // Runs program (in dir) with args, headless from the key script; limits for the file size
    // and the address space in bytes (0: none). Result: the exit status, -1 when it was killed
    // after 60 s or ended by a signal (*signal_no then its number).
    int run(const std::string& program, const std::vector<std::string>& args, const std::string& script,
            long fsize = 0, long as = 0, int* signal_no = nullptr)
    {
        kit_write_file(root + "/keys.txt", script);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            if (fsize) {
                struct rlimit l = {(rlim_t)fsize, (rlim_t)fsize};
                setrlimit(RLIMIT_FSIZE, &l);
            }
            if (as && !sanitized) {
                struct rlimit l = {(rlim_t)as, (rlim_t)as};
                setrlimit(RLIMIT_AS, &l);
            }
            int out = open((root + "/out.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open((root + "/err.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            setenv("KELVO_VIDEO", "headless", 1);
            setenv("KELVO_KEYS", (root + "/keys.txt").c_str(), 1);
            setenv("KELVO_SHOTS", (root + "/shots").c_str(), 1);
            std::vector<char*> a;
            a.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& s : args) a.push_back(const_cast<char*>(s.c_str()));
            a.push_back(nullptr);
            execv(("./" + program).c_str(), a.data());
            _exit(127);
        }
        int st = 0;
        struct rusage use;
        peak_kb = 0;
        for (int i = 0; i < 1200; i++) {
            if (wait4(pid, &st, WNOHANG, &use) == pid) {
                peak_kb = use.ru_maxrss;
                if (signal_no) *signal_no = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            usleep(50000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return -1;
    }
    std::string err() { return kit_read_file(root + "/err.log"); }
    // Every entry of the lab directory with its size and time.
    std::string listing() { return kit_shell_out("cd '" + dir + "' && find . -printf '%p %s %T@\\n' | sort"); }
    std::string temporaries() { return kit_shell_out("cd '" + dir + "' && ls -A | grep '\\.tmp' || true"); }
    void age(const std::string& name, int seconds)
    {
        struct timespec t[2];
        clock_gettime(CLOCK_REALTIME, &t[0]);
        t[0].tv_sec -= seconds;
        t[1] = t[0];
        ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/" + name).c_str(), t, 0), 0);
    }
};

// More than either program needs: a reading that runs away goes far beyond it.
const long memory_kb = 100 * 1024;

// Goes to item 1, keeps the areas, computes the set and leaves the visualizer without a goal.
const char set_and_visualizer[] = "@kelvo\nEnter Down Enter Enter Enter\n@gorix4m\nEsc\n";

TEST_F(LabFiles, SecondLabIsTurnedAwayAndKilledRunsTemporariesSwept)
{
    kit_write_file(dir + "/outputr9.chs.tmpAb12Cd", "a killed run's half set");
    age("outputr9.chs.tmpAb12Cd", 60);
    // A lab that holds the directory.
    pid_t holder = kit_hold_lock(dir);
    ASSERT_GT(holder, 0);
    std::string before = listing();

    EXPECT_EQ(run("kelvo", {}, "shot:busy Enter\n"), 1) << err();
    EXPECT_NE(err().find("is in use by another kelvo (process " + std::to_string(holder)), std::string::npos)
        << err();
    EXPECT_EQ(listing(), before);   // not a file touched, the killed run's included
    kit_shot s;
    ASSERT_TRUE(kit_read_shot(root + "/shots/busy.png", &s));
    EXPECT_TRUE(s.all(100, 90, 540, 95, 12));   // the warning box
    // The English lab says it in English: the box's lines differ from the Russian ones.
    setenv("KELVO_LANG", "en", 1);
    EXPECT_EQ(run("kelvo", {}, "shot:busy_en Enter\n"), 1) << err();
    unsetenv("KELVO_LANG");
    kit_shot en;
    ASSERT_TRUE(kit_read_shot(root + "/shots/busy_en.png", &en));
    for (int y : {130, 180}) {
        int differ = 0;
        for (int row = y; row < y + 14; row++)
            for (int x = 120; x < 530; x++) differ += s.at(x, row) != en.at(x, row);
        EXPECT_GT(differ, 0) << "the line at y " << y << " is the Russian one in English";
    }

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(run("kelvo", {}, "Enter\n"), 3) << err();   // the title, then the script is used up
    EXPECT_EQ(temporaries(), "");
}

TEST_F(LabFiles, FileSizeLimitFailsTheSetsWriteAsAWrite)
{
    int sig = 0;
    // The set file (1.4 KB) goes beyond the limit; the report, the goal and the view settings
    // are smaller.
    int status = run("kelvo", {}, set_and_visualizer, 1024, 0, &sig);
    EXPECT_EQ(sig, 0) << "ended by signal " << sig;
    // The lab went on to the script's end, where its end shot is beyond the limit too: status 2
    // with that write's reason.
    EXPECT_EQ(status, 2) << err();
    EXPECT_NE(err().find("kelvo-end.png: File too large"), std::string::npos) << err();
    EXPECT_EQ(temporaries(), "");
    // (The box that says so cannot be shot: the shot would be beyond the limit too.)
    struct stat st;
    EXPECT_NE(stat((dir + "/outputr9.chs").c_str(), &st), 0);
}

TEST_F(LabFiles, PlantedTemplateIsRefusedNotWaitedFor)
{
    struct Case {
        const char* what;
        const char* plant;   // shell command run in the directory
    } cases[] = {{"fifo", "rm outputr9.mc0 && mkfifo outputr9.mc0"},
                 {"device", "rm outputr9.mc0 && ln -s /dev/zero outputr9.mc0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(kit_command("rm -f '" + root + "'/shots/* && cd '" + dir + "' && " + c.plant), 0);
        // The address space is limited only to keep the machine safe should the reading run away.
        EXPECT_EQ(run("kelvo", {}, "@kelvo\nEnter Down Enter Enter shot:refused Enter\n", 0, 1L << 30), 3) << err();
        EXPECT_LT(peak_kb, memory_kb);
        kit_shot s;
        ASSERT_TRUE(kit_read_shot(root + "/shots/refused.png", &s));
        EXPECT_TRUE(s.all(120, 80, 500, 84, 12));   // the goal run's warning box
    }
}

TEST_F(LabFiles, VisualizerRefusesADeviceAsItsViewSettings)
{
    ASSERT_EQ(kit_command("cd '" + dir + "' && ./chstool approx inlabr9.chs outputr9.chs >/dev/null"), 0);
    int sig = 0;
    EXPECT_EQ(run("gorix4m", {"/s1outputr9", "/p123", "/m/dev/zero"}, "@gorix4m\nshot:map Esc\n", 0, 1L << 30, &sig),
              0) << err() << " signal " << sig;
    EXPECT_LT(peak_kb, memory_kb);
    struct stat st;
    EXPECT_EQ(stat((root + "/shots/map.png").c_str(), &st), 0);
}

}  // namespace
