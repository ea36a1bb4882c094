// What the tests that run the programs share (see run_kit.h).
#include "run_kit.h"

#include "base/dir_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

std::string kit_run_dir()
{
    // Kept for the life of the process, so a later change of directory does not alter the answer.
    static std::string dir;
    if (dir.empty()) {
        const char* d = getenv("KELVO_RUN_DIR");
        char buf[4096];
        dir = d ? d : getcwd(buf, sizeof buf) ? buf : ".";
    }
    return dir;
}

std::string kit_temp_dir(const char* what)
{
    std::string t = std::string("/tmp/kelvo-") + what + "-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable copy that ends in a zero byte.
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

std::string kit_read_file(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "";
    // Blocks are appended by their length, so zero bytes in binary files survive.
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

void kit_write_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    // A fatal assertion leaves only this function; the calling test runs on unless it checks for
    // the failure itself.
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::vector<std::string> kit_lines_of(const std::string& text, const char* eol)
{
    std::vector<std::string> out;
    size_t start = 0, e;
    // Empty lines inside the text are kept, but a final eol adds none: "a\n\nb\n" gives "a", ""
    // and "b". Splitting CR LF text at "\n" leaves the CR on each line.
    while ((e = text.find(eol, start)) != std::string::npos) {
        out.push_back(text.substr(start, e - start));
        start = e + strlen(eol);
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

std::string kit_shell_out(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The exit status is dropped, so a command that fails silently looks like one with nothing to
    // print.
    pclose(p);
    return out;
}

std::vector<double> kit_chstool_decision(const std::string& dir, const std::string& goal)
{
    // The cd happens in the shell, so the test's own directory stays put. The program path is
    // resolved after that cd and therefore has to be absolute; goal is pasted unquoted and must
    // not contain blanks.
    std::string out = kit_shell_out("cd '" + dir + "' && '" + kit_run_dir() + "/chstool' goal outputr9.chs --goal " +
                                    goal + " --rhs 15=45 --rhs 19=10");
    std::vector<double> x(34, 0.0);
    for (const std::string& line : kit_lines_of(out, "\n")) {
        int j;
        double v;
        // A line "x 5 0.25" sets x[5] to 0.25; other lines and indexes outside 1 to 33 are
        // ignored.
        if (sscanf(line.c_str(), "x %d %lg", &j, &v) == 2 && j >= 1 && j <= 33) x[j] = v;
    }
    return x;
}

std::string kit_copy_run_files_cmd(const std::string& dir, const char* patterns)
{
    // The patterns stay outside the quotes so that the shell expands them. One that matches
    // nothing is left as it is, and the -e test skips it; a failed copy ends the command with
    // status 1.
    return "cd '" + kit_run_dir() + "' && for f in " + patterns + "; do [ ! -e \"$f\" ] || cp \"$f\" '" + dir +
           "'/ || exit 1; done";
}

std::string kit_copy_model_cmd(const std::string& dir)
{
    return "cd '" KELVO_DATA_DIR "' && cp inlabr9.chs outputr9.mcd outputr9.mc0 modelr9.dat '" + dir + "'/";
}

int kit_start_in_window(const std::string& dir, const std::string& program, const std::string& display,
                        const std::string& err_path,
                        const std::vector<std::pair<std::string, std::string>>& env)
{
    pid_t pid = fork();
    if (pid == 0) {
        // Exit status 100 means the directory could not be entered and 101 that the program did
        // not start. _exit keeps the child from flushing output buffers copied from the test
        // process.
        if (chdir(dir.c_str()) != 0) _exit(100);
        kit_window_child_env(display);
        // Set after the window defaults, so a caller can override them or put back a variable they
        // remove.
        for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
        int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        execl(program.c_str(), "kelvo", (char*)nullptr);
        _exit(101);
    }
    return pid;
}

int kit_command(const std::string& cmd)
{
    int rc = system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool kit_have_xvfb()
{
    return kit_command("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0;
}

void kit_window_child_env(const std::string& display)
{
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("KELVO_VIDEO");
    unsetenv("KELVO_KEYS");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Polls 20 times a second, so 3 seconds allow 60 checks of 50 ms.
int kit_wait_end(int pid, int seconds)
{
    int status = 0;
    for (int i = 0; i < seconds * 20; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    // Reaps the killed child, so that no zombie stays behind; SIGKILL cannot be caught, so this
    // wait ends.
    waitpid(pid, &status, 0);
    return -1;
}

int kit_run(const std::string& dir, const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& out_path, const std::string& err_path, int timeout_s)
{
    // These arrays only borrow the characters of args and env, and both need a closing null
    // pointer for posix_spawn.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn has no chdir action in this libc: the child's working directory is set by
    // changing ours around the spawn.
    char old[4096];
    // The working directory belongs to the whole process, so no other thread may rely on it during
    // the spawn. Relative program and output paths are resolved from dir.
    if (!getcwd(old, sizeof old) || chdir(dir.c_str()) != 0) return -1;
    pid_t pid;
    int rc = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data());
    // Going back comes before the check of rc, so a failed spawn also leaves the test in its old
    // directory.
    if (chdir(old) != 0) return -1;
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    return kit_wait_end(pid, timeout_s);
}

bool kit_read_shot(const std::string& path, kit_shot* s)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back here, so this must be
    // set before the first read.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Packing spreads pixels of 1, 2 or 4 bits to one byte each, which the row copy below and
    // kit_shot::at count on.
    png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
    s->w = (int)png_get_image_width(png, info);
    s->h = (int)png_get_image_height(png, info);
    png_bytepp rows = png_get_rows(png, info);
    png_colorp colours = nullptr;
    int n = 0;
    // Cleared first, so a reused shot does not keep the palette of an earlier image.
    s->pal.clear();
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_PLTE(png, info, &colours, &n) == PNG_INFO_PLTE)
        for (int i = 0; i < n; i++) s->pal.insert(s->pal.end(), {colours[i].red, colours[i].green, colours[i].blue});
    s->px.resize((size_t)s->w * s->h);
    // The rows belong to libpng and go away with the read structure, so they are copied before it
    // is destroyed.
    for (int y = 0; y < s->h; y++) memcpy(&s->px[(size_t)y * s->w], rows[y], s->w);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}

// The child reports over a pipe whether it got the lock, and the parent blocks on that byte, so
// the lock is already held when a process id is returned.
int kit_hold_lock(const std::string& dir)
{
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        lock_holder h;
        char ok = lock_take(dir.c_str(), &h) == lock_taken ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        // pause returns after a handled signal, hence the loop; the child holds the lock until it
        // is killed.
        for (;;) pause();
    }
    char ok = 0;
    if (pid < 0 || read(ready[0], &ok, 1) != 1 || ok != 'y') {
        // A child that failed to get the lock still reports "n" and then sleeps, so it has to be
        // killed and reaped here.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    close(ready[0]);
    close(ready[1]);
    return pid;
}
