// Opening input files that must be regular files, and bounded line reading.
#include "base/in_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* in_open(const char* path, const char* mode)
{
    // O_NONBLOCK: opening a FIFO that nobody writes returns at once instead of waiting for a
    // writer; the descriptor is then refused as not a regular file.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return 0;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) {
        int e = errno;
        close(fd);
        errno = e;
    }
    return f;
}

int in_not_regular(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

long in_line(FILE* f, char* buf, size_t cap)
{
    if (cap < 2) return in_too_long;
    size_t len = 0;
    int ch = EOF;
    while (len + 1 < cap && (ch = getc(f)) != EOF) {
        buf[len++] = (char)ch;
        if (ch == '\n') break;
    }
    buf[len] = 0;
    if (len + 1 == cap && ch != '\n') {
        // Full without a line break: a line that ends exactly here is still whole.
        int next = getc(f);
        if (next != EOF) {
            ungetc(next, f);
            return in_too_long;
        }
    }
    return (long)len;
}
