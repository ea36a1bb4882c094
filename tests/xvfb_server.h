// An Xvfb server of a test's own for the runs in a real window. Xvfb picks a free display itself
// (-displayfd), so tests running side by side, or other X servers on the machine, never share
// one; a display number made up by the test could name another test's server, whose windows the
// test would then see and send keys to. The server ends with the test, also when an assertion
// stops it early, and the windows on it go with it.
#ifndef KELVO_TESTS_XVFB_SERVER_H
#define KELVO_TESTS_XVFB_SERVER_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

struct xvfb_server {
    std::string display;   // ":N" once the server is up, else empty
    pid_t pid = 0;

    xvfb_server() = default;
    xvfb_server(const xvfb_server&) = delete;
    xvfb_server& operator=(const xvfb_server&) = delete;
    ~xvfb_server()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// Seconds a server may take to come up; generous for a loaded machine.
const int xvfb_start_seconds = 60;

// Starts Xvfb with one screen of the given geometry ("1024x768x24") and waits until it accepts
// clients. Result: true with x->display and x->pid set; false when it did not come up (x->pid 0).
inline bool xvfb_start(xvfb_server* x, const char* geometry)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry, "-nolisten", "tcp",
               (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    x->pid = pid;
    // The server writes its display number once it listens; end of file means it gave up.
    std::string number;
    time_t until = time(nullptr) + xvfb_start_seconds;
    while (time(nullptr) < until) {
        struct pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        x->pid = 0;
        return false;
    }
    x->display = ":" + number;
    return true;
}

#endif
