// gorix_main run many times in one process, as a program that holds the visualizer in its own
// process does: sets and switches that differ from run to run, one run that the platform ends
// early (the key script runs out; the caller's jump point takes it back), one whose set cannot
// be read. Every run must give what a fresh gorix4m process gives with the same files and keys:
// the exit status, standard output, the shots, the tones, the view settings and goal files.
#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>

#include <algorithm>
#include <sstream>

#include "platform/pc.h"
#include "run_util.h"
#include "viz/gorix.h"

namespace {

// The caller's jump point: the platform runs its exit hooks, the last registered first, before
// it would end the process; this hook, registered before the visualizer's own, takes the run
// back to the test instead.
jmp_buf caller;
bool hook_armed = false;

void back_to_caller(void)
{
    hook_armed = false;
    longjmp(caller, 1);
}

enum { platform_ended = 3 };   // the status the platform ends with when the script runs out

struct outcome {
    int status = -99;
    std::string out;
};

std::vector<std::string> words_of(const std::string& args)
{
    std::vector<std::string> words = {"gorix4m"};
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The names and contents of the files of a directory.
std::vector<std::pair<std::string, std::string>> files_of(const std::string& dir)
{
    std::vector<std::pair<std::string, std::string>> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') files.push_back({e->d_name, read_text(dir + "/" + e->d_name)});
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

class Reentry : public InTempDir {
protected:
    std::string child;   // the directory of the fresh processes
    void SetUp() override
    {
        kit_run_dir();
        InTempDir::SetUp();
        if (access((kit_run_dir() + "/gorix4m").c_str(), X_OK) != 0) GTEST_SKIP() << "gorix4m not built";
        child = dir + "/child";
        ASSERT_EQ(mkdir(child.c_str(), 0755), 0);
        copy_program(dir);
        copy_program(child);
        write_simplex(dir, "s3", 3);
        write_simplex(dir, "s5", 5, 10, "+-+-+");
        // The same files with the same times: the view settings file carries the set's time.
        std::string cmd = "cp -p '" + dir + "'/s3.* '" + dir + "'/s5.* '" + child + "'/";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // One run in this process, in dir, with its shots and tones under the name tag.
    outcome inside(const std::string& tag, const std::string& args, const std::string& script)
    {
        outcome o;
        write_text(dir + "/keys.txt", "@gorix4m\n" + script + "\n");
        std::string shots = dir + "/shots_" + tag;
        setenv("KELVO_VIDEO", "headless", 1);
        setenv("KELVO_KEYS", (dir + "/keys.txt").c_str(), 1);
        setenv("KELVO_SHOTS", shots.c_str(), 1);
        setenv("KELVO_SOUND_LOG", (dir + "/sound_" + tag + ".log").c_str(), 1);
        std::string out_path = dir + "/out_" + tag + ".txt";
        fflush(stdout);
        int saved = dup(1);
        int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        dup2(fd, 1);
        close(fd);

        std::vector<std::string> words = words_of(args);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        if (pc_start("gorix4m") == 0) {
            if (!hook_armed) hook_armed = pc_at_exit(back_to_caller) == 0;
            if (setjmp(caller) == 0) o.status = gorix_main((int)words.size(), argv.data());
            else o.status = platform_ended;
            pc_stop();
        }

        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        o.out = read_text(out_path);
        return o;
    }

    // The same run as a fresh process in the child directory.
    outcome fresh(const std::string& tag, const std::string& args, const std::string& script)
    {
        outcome o;
        write_text(child + "/keys.txt", "@gorix4m\n" + script + "\n");
        std::vector<std::string> words = words_of(args);
        words[0] = child + "/gorix4m";
        std::vector<std::string> env = {"KELVO_VIDEO=headless", "KELVO_KEYS=" + child + "/keys.txt",
                                        "KELVO_SHOTS=" + child + "/shots_" + tag,
                                        "KELVO_SOUND_LOG=" + child + "/sound_" + tag + ".log"};
        std::string out_path = child + "/out_" + tag + ".txt";
        o.status = kit_run(child, words, env, out_path, child + "/err_" + tag + ".txt", 60);
        o.out = read_text(out_path);
        return o;
    }
};

TEST_F(Reentry, EveryRunInOneProcessGivesWhatAFreshProcessGives)
{
    struct run_case {
        const char* tag;
        const char* args;
        const char* script;
        int status;   // what the fresh process ends with
    };
    const run_case runs[] = {
        // Five criteria in Russian: axes turned, the matrix, slices, the trade-off line, the
        // other language, a goal written; then Esc.
        {"first", "/s1s5 /mview5.dat /r",
         "shot:a F2 F8 shot:b Enter F3 F3 Right Right Up F6 F9 shot:c F5 y Left F5 y Esc", 0},
        // Another set whose run the platform ends: the script runs out in the middle.
        {"early", "/s1s3 /x /mview3.dat /S2", "F4 Left Left Down shot:d", platform_ended},
        // A set that cannot be read.
        {"unread", "/s1nothere /mview3.dat", "", gorix_exit_no_set},
        // The early run's view settings read back; the goal into a file of its own under /x.
        {"goal", "/s1s3 /p213 /x /mview3.dat /FFgoal.dat", "shot:e F3 Right Right F5 y", 0},
        // The first run again, now from the view settings it wrote.
        {"again", "/s1s5 /mview5.dat /r",
         "shot:a F2 F8 shot:b Enter F3 F3 Right Right Up F6 F9 shot:c F5 y Left F5 y Esc", 0},
    };
    for (const run_case& r : runs) {
        SCOPED_TRACE(r.tag);
        outcome a = inside(r.tag, r.args, r.script);
        outcome b = fresh(r.tag, r.args, r.script);
        EXPECT_EQ(b.status, r.status) << read_text(child + "/err_" + r.tag + ".txt");
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.out, b.out);
        std::string tag = r.tag;
        auto shots_a = files_of(dir + "/shots_" + tag), shots_b = files_of(child + "/shots_" + tag);
        EXPECT_EQ(shots_a.size(), shots_b.size());
        for (size_t i = 0; i < shots_a.size() && i < shots_b.size(); i++) {
            EXPECT_EQ(shots_a[i].first, shots_b[i].first);
            EXPECT_TRUE(shots_a[i].second == shots_b[i].second) << "shot " << shots_a[i].first << " differs";
        }
        EXPECT_EQ(read_text(dir + "/sound_" + tag + ".log"), read_text(child + "/sound_" + tag + ".log"));
        for (const char* name : {"view5.dat", "view3.dat", "fix_file.dat", "goal.dat"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(exists(dir + "/" + name), exists(child + "/" + name));
            EXPECT_EQ(read_text(dir + "/" + name), read_text(child + "/" + name));
        }
    }
    // The runs did what they were meant to: shots, goals and view settings exist.
    EXPECT_TRUE(exists(dir + "/shots_early/gorix4m-end.png"));
    EXPECT_TRUE(exists(dir + "/goal.dat"));
    EXPECT_EQ(goal_lines(dir + "/fix_file.dat").size(), 2u);
    EXPECT_TRUE(exists(dir + "/view3.dat"));
}

}  // namespace
