// What the tests that run kelvo, gorix4m and chstool as programs share: the run directory,
// temporary directories, whole files, child runs with a timeout, command output and shots.
#ifndef KELVO_TESTS_SUPPORT_RUN_KIT_H
#define KELVO_TESTS_SUPPORT_RUN_KIT_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

// The run directory: KELVO_RUN_DIR, or the current directory at the first call (made before a
// test case changes directory).
std::string kit_run_dir();

// A new empty directory /tmp/kelvo-<what>-XXXXXX; "" when it cannot be made.
std::string kit_temp_dir(const char* what);

// The whole content of a file ("" when it cannot be read).
std::string kit_read_file(const std::string& path);

// Writes text as the whole file; a test failure when the file cannot be opened.
void kit_write_file(const std::string& path, const std::string& text);

// The lines of text ended by eol; a last line without eol counts too.
std::vector<std::string> kit_lines_of(const std::string& text, const char* eol);

// Everything cmd writes on standard output.
std::string kit_shell_out(const std::string& cmd);

// The decision chstool goal computes in dir for outputr9.chs, the goal "G1,G2,G3" and the areas
// 45 / 10 of the tests' passes: x[1] ... x[33] (x[0] unused, 0 where nothing was printed).
std::vector<double> kit_chstool_decision(const std::string& dir, const std::string& goal);

// A shell command copying the files of the run directory that the patterns (separated by
// blanks) name into dir; a pattern naming nothing is passed over.
std::string kit_copy_run_files_cmd(const std::string& dir, const char* patterns);

// A shell command copying the shipped model files into dir from the build's pristine copy (a
// user may have rewritten those of the run directory).
std::string kit_copy_model_cmd(const std::string& dir);

// Whether Xvfb and xdotool are installed, for the runs in a real window.
bool kit_have_xvfb();

// In a forked child before it starts a program: a real window on display instead of the
// headless screen and key script of the test run, and no sound device.
void kit_window_child_env(const std::string& display);

// Starts program (argument 0 "kelvo") in dir in a real window on display, with the extra
// environment variables env (name, value) and standard error into err_path. Result: the child's
// process id, or -1 when it could not be forked.
int kit_start_in_window(const std::string& dir, const std::string& program, const std::string& display,
                        const std::string& err_path,
                        const std::vector<std::pair<std::string, std::string>>& env = {});

// Runs cmd with the shell. Result: its exit status, or -1 when it did not end normally.
int kit_command(const std::string& cmd);

// Waits at most seconds for the child pid to end, killing it then. Result: its exit status, or
// -1 when it was killed or did not end normally.
int kit_wait_end(int pid, int seconds);

// Starts a process that takes the lab directory lock of dir, as a running lab holds it, and
// waits until it is killed. Result: its process id once it holds the lock, or -1.
int kit_hold_lock(const std::string& dir);

// Runs args[0] with args in dir with exactly env, standard output and error into the files, and
// waits at most timeout_s seconds. Result: the exit status, or -1 when it could not start, had
// to be killed or did not end normally.
int kit_run(const std::string& dir, const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& out_path, const std::string& err_path, int timeout_s);

// A headless screen shot: palette indexes row by row and the palette's R, G, B triples.
struct kit_shot {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::vector<uint8_t> pal;
    int at(int x, int y) const { return px[(size_t)y * w + x]; }
    // Whether some pixel of the rectangle has colour c.
    bool any(int x1, int y1, int x2, int y2, int c) const { return count(x1, y1, x2, y2, c) > 0; }
    // Whether every pixel of the rectangle has colour c.
    bool all(int x1, int y1, int x2, int y2, int c) const
    {
        return count(x1, y1, x2, y2, c) == (x2 - x1 + 1) * (y2 - y1 + 1);
    }
    // How many pixels of the rectangle have colour c.
    int count(int x1, int y1, int x2, int y2, int c) const
    {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) n += at(x, y) == c;
        return n;
    }
};

// Reads a PNG shot into s (the palette only when it has one). Result false when the file
// cannot be read as a PNG.
bool kit_read_shot(const std::string& path, kit_shot* s);

#endif
