// The lock of a lab directory and the sweep of temporary files left by killed runs.
#include "base/dir_lock.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

const char lock_file_name[] = ".kelvo-lock";

enum {
    lock_path_size = 4096,
    temp_tail = 6,        // the characters mkstemp puts after ".tmp"
    lock_text_size = 128,
};

static int lock_fd = -1;
static struct timespec lock_taken_at = {0, 0};

// What the lock file says about its holder ("PID HOST\n").
static void read_holder(int fd, lock_holder* h)
{
    char text[lock_text_size];
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return;
    text[n] = 0;
    char* end;
    long pid = strtol(text, &end, 10);
    if (end == text || pid <= 0) return;
    h->pid = pid;
    while (*end == ' ') end++;
    size_t len = strcspn(end, "\r\n");
    if (len >= sizeof h->host) len = sizeof h->host - 1;
    memcpy(h->host, end, len);
    h->host[len] = 0;
}

int lock_take(const char* dir, lock_holder* holder)
{
    holder->pid = 0;
    holder->host[0] = 0;
    char path[lock_path_size];
    if (snprintf(path, sizeof path, "%s/%s", dir, lock_file_name) >= (int)sizeof path) {
        errno = ENAMETOOLONG;
        return lock_failed;
    }
    // No O_CREAT | O_TRUNC on a file someone else may hold; a link planted under the name is
    // not followed.
    int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    int lock_type = F_WRLCK;
    if (fd < 0 && errno == EACCES) {
        // The lock file of another user on a shared drive, which this one may only read: a
        // shared lock on it still keeps out every lab that would take it for itself.
        fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        lock_type = F_RDLCK;
    }
    if (fd < 0) return lock_failed;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return lock_failed;
    }
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    fl.l_type = (short)lock_type;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &fl) != 0) {
        int e = errno;
        if (e != EACCES && e != EAGAIN) {
            close(fd);
            errno = e;
            return lock_failed;
        }
        // The system names the holder; the file adds its host, unless it was written by an earlier
        // lab (the holder took the lock for reading only and could not write it).
        read_holder(fd, holder);
        struct flock q;
        memset(&q, 0, sizeof q);
        q.l_type = F_WRLCK;
        q.l_whence = SEEK_SET;
        long live = fcntl(fd, F_GETLK, &q) == 0 && q.l_type != F_UNLCK ? (long)q.l_pid : 0;
        if (live > 0 && live != holder->pid) {
            holder->pid = live;
            holder->host[0] = 0;
        }
        close(fd);
        return lock_busy;
    }
    // Held: say who holds it. Only the descriptor of this process's first take is kept (closing
    // any descriptor of the file would drop the lock).
    char text[lock_text_size], host[lock_host_size];
    if (gethostname(host, sizeof host) != 0) host[0] = 0;
    host[sizeof host - 1] = 0;
    int n = snprintf(text, sizeof text, "%ld %s\n", (long)getpid(), host);
    if (lock_type == F_WRLCK && (ftruncate(fd, 0) != 0 || pwrite(fd, text, (size_t)n, 0) != n)) {
        // The lock holds all the same; a second lab then cannot name the holder.
    }
    if (fstat(fd, &st) == 0) lock_taken_at = st.st_mtim;
    if (lock_fd < 0) {
        lock_fd = fd;
    } else {
        // Already held by this process (a launcher's descriptor kept over exec): keep both, as
        // closing either would give the lock up.
    }
    return lock_taken;
}

time_t lock_time(void) { return lock_taken_at.tv_sec; }

int lock_keep_on_exec(void)
{
    return lock_fd >= 0 ? fcntl(lock_fd, F_SETFD, 0) : -1;
}

// Whether a is earlier than b.
static int earlier(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether name is NAME.tmpXXXXXX as mkstemp makes it.
static int temporary_name(const char* name)
{
    size_t len = strlen(name);
    if (len <= 4 + temp_tail) return 0;
    const char* tail = name + len - temp_tail;
    if (memcmp(tail - 4, ".tmp", 4) != 0) return 0;
    for (int i = 0; i < temp_tail; i++) {
        char c = tail[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 0;
    }
    return 1;
}

int lock_sweep_temporaries(const char* dir)
{
    if (!lock_taken_at.tv_sec) return 0;
    DIR* d = opendir(dir);
    if (!d) return 0;
    int removed = 0;
    struct dirent* e;
    while ((e = readdir(d)) != 0) {
        if (!temporary_name(e->d_name)) continue;
        char path[lock_path_size];
        if (snprintf(path, sizeof path, "%s/%s", dir, e->d_name) >= (int)sizeof path) continue;
        struct stat st;
        if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || !earlier(st.st_mtim, lock_taken_at)) continue;
        if (unlink(path) == 0) removed++;
    }
    closedir(d);
    return removed;
}
