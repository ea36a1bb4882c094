// Starting another program of the system beside this one and waiting for it, with the window
// handed over while it runs. Used by the lab's goal run.
#include "platform/child.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/handover.h"

extern char** environ;

// Whether path is a program this one may run: child_ok, child_missing or child_not_executable.
static int runnable(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return child_missing;
    return access(path, X_OK) == 0 ? child_ok : child_not_executable;
}

int child_beside(const char* name, char* path, size_t cap)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return child_missing;
    self[n] = 0;
    char* slash = strrchr(self, '/');
    if (!slash) return child_missing;
    *slash = 0;
    int len = snprintf(path, cap, "%s/%s", self, name);
    if (len < 0 || (size_t)len >= cap) return child_missing;
    return runnable(path);
}

// The geometry the child wrote when it closed its window, read without waiting.
static int read_back(int fd, window_place* place)
{
    char text[handover_text_size];
    size_t got = 0;
    for (;;) {
        ssize_t n = read(fd, text + got, sizeof text - 1 - got);
        if (n > 0) {
            got += (size_t)n;
            if (got < sizeof text - 1) continue;
        } else if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    text[got] = 0;
    return handover_parse(text, place);
}

int child_run(const char* path, char* const argv[], int* status)
{
    *status = 0;
    int r0 = runnable(path);
    if (r0 != child_ok) return r0;

    window_place place;
    int handed = window_hand_over(&place);
    int back[2] = {-1, -1};
    if (handed) {
        char text[handover_text_size];
        handover_format(&place, text);
        setenv(handover_env, text, 1);
        // The read end stays here; the write end goes to the child alone.
        if (pipe2(back, O_CLOEXEC) == 0) {
            fcntl(back[0], F_SETFL, O_NONBLOCK);
            int w = fcntl(back[1], F_DUPFD, 3);
            close(back[1]);
            back[1] = w;
            char fd_text[16];
            snprintf(fd_text, sizeof fd_text, "%d", back[1]);
            setenv(handover_fd_env, fd_text, 1);
        }
    }
    // The child must not inherit unwritten output and print it a second time.
    fflush(NULL);
    pid_t pid;
    int rc = posix_spawn(&pid, path, NULL, NULL, argv, environ);
    if (handed) {
        unsetenv(handover_env);
        unsetenv(handover_fd_env);
        if (back[1] >= 0) close(back[1]);
    }
    int result = child_ok;
    if (rc == EACCES) {
        result = child_not_executable;   // a mount without execution, say
    } else if (rc != 0) {
        result = child_no_start;
    } else {
        int ws = 0;
        pid_t r;
        do r = waitpid(pid, &ws, 0);
        while (r < 0 && errno == EINTR);
        if (r != pid) {
            result = child_no_start;
        } else if (WIFEXITED(ws)) {
            *status = WEXITSTATUS(ws);
        } else {
            result = child_crashed;
            *status = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
        }
    }
    if (handed) {
        window_place now;
        if (back[0] >= 0 && read_back(back[0], &now)) place = now;
        window_take_back(&place);
    }
    if (back[0] >= 0) close(back[0]);
    return result;
}

void handover_format(const window_place* place, char* text)
{
    snprintf(text, handover_text_size, "%d,%d,%d,%d,%d", place->x, place->y, place->w, place->h,
             place->full ? 1 : 0);
}

int handover_parse(const char* text, window_place* place)
{
    if (!text) return 0;
    window_place p;
    char tail;
    if (sscanf(text, "%d,%d,%d,%d,%d%c", &p.x, &p.y, &p.w, &p.h, &p.full, &tail) != 5) return 0;
    if (p.w <= 0 || p.h <= 0 || p.w > 32767 || p.h > 32767 || (p.full != 0 && p.full != 1))
        return 0;
    *place = p;
    return 1;
}
