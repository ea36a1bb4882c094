// Running gorix4m headless from a key script in a directory of its own, and reading its shots.
#ifndef KELVO_TESTS_VIZ_PROGRAM_RUN_UTIL_H
#define KELVO_TESTS_VIZ_PROGRAM_RUN_UTIL_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include <sstream>

#include "fixture.h"
#include "tests/support/run_kit.h"

extern char** environ;

// Copies what gorix4m reads into dir: the programs, fonts, drivers, help and pictures of the run
// directory and the model files of the build's pristine copy (a user may have rewritten those
// of the run directory).
inline void copy_program(const std::string& dir)
{
    std::string cmd = "cd '" + kit_run_dir() + "' && cp gorix4m chstool *.fnt *.drv *.hlp zq000* '" + dir + "'/ && " +
                      kit_copy_model_cmd(dir);
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

// One run of gorix4m in dir with the arguments (separated by blanks) and a key script.
struct gorix_run {
    std::string dir;
    int status = -2;
    std::string out;   // standard output
    gorix_run(const std::string& d, const std::string& args, const std::string& script) : dir(d)
    {
        std::string shots = dir + "/shots";
        mkdir(shots.c_str(), 0755);
        write_text(dir + "/keys.txt", script);
        remove((dir + "/sound.log").c_str());
        std::vector<std::string> words = {dir + "/gorix4m"};
        std::istringstream in(args);
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<std::string> env = {"KELVO_VIDEO=headless", "KELVO_KEYS=" + dir + "/keys.txt",
                                        "KELVO_SHOTS=" + shots, "KELVO_SOUND_LOG=" + dir + "/sound.log"};
        std::string out_path = dir + "/stdout.txt";
        status = kit_run(dir, words, env, out_path, dir + "/stderr.txt", 60);
        out = kit_read_file(out_path);
    }
    kit_shot get(const char* name) const
    {
        kit_shot s;
        EXPECT_TRUE(kit_read_shot(dir + "/shots/" + name + ".png", &s)) << name;
        return s;
    }
    std::string sounds() const { return read_text(dir + "/sound.log"); }
};

// The numbers of the goal file's lines.
inline std::vector<std::vector<double>> goal_lines(const std::string& path)
{
    std::vector<std::vector<double>> lines;
    std::istringstream in(read_text(path));
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::vector<double> v;
        for (double x; l >> x;) v.push_back(x);
        lines.push_back(v);
    }
    return lines;
}

#endif
