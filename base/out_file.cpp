// Output files written through a temporary file and renamed over their target.
#include "base/out_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes a file under a temporary name and moves it over its target at the end. out_open records
// in the out_file what is open, and the caller writes to the stream and then ends with out_commit
// or out_abort. Both use fp, direct and temp to decide what to close, rename or remove, and clear
// fp and temp afterwards.
FILE* out_open(out_file* of, const char* path, const char* mode)
{
    of->fp = 0;
    of->direct = 0;
    of->temp[0] = 0;
    size_t len = strlen(path);
    if (len == 0 || len >= sizeof of->path) {
        errno = len ? ENAMETOOLONG : ENOENT;
        return 0;
    }
    memcpy(of->path, path, len + 1);

    struct stat st;
    int exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a FIFO: writing it is what the caller asked for; replacing it is not.
        of->direct = 1;
        of->fp = fopen(path, mode);
        return of->fp;
    }

    static const char suffix[] = ".tmpXXXXXX";
    // sizeof suffix counts the terminator, 11 bytes in all, so the longest path accepted here is
    // 4085 characters.
    if (len + sizeof suffix > sizeof of->temp) {
        errno = ENAMETOOLONG;
        return 0;
    }
    memcpy(of->temp, path, len);
    memcpy(of->temp + len, suffix, sizeof suffix);
    int fd = mkstemp(of->temp);
    if (fd < 0) {
        of->temp[0] = 0;
        return 0;
    }
    // mkstemp makes the file private; a result file gets the permissions fopen would give it.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once.
    umask(mask);
    // An existing target passes its mode on; a new file under mask 022 gets 0644.
    mode_t perm = exists ? (st.st_mode & 07777) : (0666 & ~mask);
    fchmod(fd, perm);
    of->fp = fdopen(fd, mode);
    if (!of->fp) {
        int e = errno;
        close(fd);
        unlink(of->temp);
        of->temp[0] = 0;
        errno = e;
    }
    return of->fp;
}

int out_commit(out_file* of)
{
    if (!of->fp) {
        errno = EBADF;
        return -1;
    }
    // The stream only remembers that some write failed, not why, hence the general EIO.
    int failed = ferror(of->fp) != 0;
    int e = failed ? EIO : 0;
    if (fflush(of->fp) != 0 && !failed) {
        failed = 1;
        e = errno;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content. EINVAL means the file does not support syncing and is not counted as a
    // failure.
    if (!of->direct && !failed && fsync(fileno(of->fp)) != 0 && errno != EINVAL) {
        failed = 1;
        e = errno;
    }
    if (fclose(of->fp) != 0 && !failed) {
        failed = 1;
        e = errno;
    }
    of->fp = 0;
    if (of->direct) {
        if (failed) errno = e;
        return failed ? -1 : 0;
    }
    if (!failed && rename(of->temp, of->path) != 0) {
        failed = 1;
        e = errno;
    }
    if (failed) {
        // unlink may change errno, so the first error is restored after it.
        unlink(of->temp);
        errno = e;
    }
    of->temp[0] = 0;
    return failed ? -1 : 0;
}

void out_abort(out_file* of)
{
    if (of->fp) fclose(of->fp);
    of->fp = 0;
    if (!of->direct && of->temp[0]) unlink(of->temp);
    of->temp[0] = 0;
}
