// A student's lab directory, made on first use and refreshed when another version is installed.
#include "dist/lab_dir.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/out_file.h"

const char lab_stamp_name[] = ".kelvo-version";

int lab_default_dir(char* out, int size)
{
    const char* xdg = getenv("XDG_DATA_HOME");
    int n;
    if (xdg && xdg[0] == '/') {
        n = snprintf(out, size, "%s/kelvo/lab", xdg);
    } else {
        const char* home = getenv("HOME");
        if (!home || !home[0]) return -1;
        n = snprintf(out, size, "%s/.local/share/kelvo/lab", home);
    }
    return n > 0 && n < size ? 0 : -1;
}

int lab_make_dir(const char* dir)
{
    char path[lab_path_size];
    size_t len = strlen(dir);
    if (len == 0 || len >= sizeof path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(path, dir, len + 1);
    for (size_t i = 1; i <= len; i++) {
        if (path[i] != '/' && path[i] != 0) continue;
        char keep = path[i];
        path[i] = 0;
        struct stat st;
        if (stat(path, &st) != 0) {
            if (mkdir(path, 0777) != 0 && errno != EEXIST) return -1;
        } else if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        path[i] = keep;
    }
    return 0;
}

// The version named by the stamp of lab_dir into out (empty when there is none).
static void read_stamp(const char* lab_dir, char* out, int size)
{
    char path[lab_path_size];
    out[0] = 0;
    if (snprintf(path, sizeof path, "%s/%s", lab_dir, lab_stamp_name) >= (int)sizeof path) return;
    FILE* f = fopen(path, "r");
    if (!f) return;
    if (!fgets(out, size, f)) out[0] = 0;
    fclose(f);
    out[strcspn(out, "\r\n")] = 0;
}

// Copies the file from into to through a temporary file. Result: 0 or -1 with errno set.
static int copy_file(const char* from, const char* to)
{
    FILE* in = fopen(from, "rb");
    if (!in) return -1;
    out_file of;
    if (!out_open(&of, to, "wb")) {
        int e = errno;
        fclose(in);
        errno = e;
        return -1;
    }
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, of.fp);
    int bad = ferror(in);
    fclose(in);
    if (bad) {
        out_abort(&of);
        errno = EIO;
        return -1;
    }
    return out_commit(&of);
}

// Makes to a link to from (a copy when links are refused), replacing what is there.
static int place(const char* from, const char* to)
{
    char temp[lab_path_size];
    if (snprintf(temp, sizeof temp, "%s.link%ld", to, (long)getpid()) >= (int)sizeof temp) {
        errno = ENAMETOOLONG;
        return -1;
    }
    unlink(temp);
    if (symlink(from, temp) == 0) {
        if (rename(temp, to) == 0) return 0;
        int e = errno;
        unlink(temp);
        errno = e;
        return -1;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return -1;
    return copy_file(from, to);
}

int lab_fill(const char* lab_dir, const char* data_dir, const char* version)
{
    char old_version[128];
    read_stamp(lab_dir, old_version, sizeof old_version);
    int new_version = strcmp(old_version, version) != 0;

    DIR* d = opendir(data_dir);
    if (!d) {
        fprintf(stderr, "kelvo: cannot read the lab's data files in %s: %s\n", data_dir,
                strerror(errno));
        return -1;
    }
    int made = 0;
    int failed = 0;
    struct dirent* e;
    while (!failed && (e = readdir(d)) != 0) {
        if (e->d_name[0] == '.') continue;
        char from[lab_path_size], to[lab_path_size];
        if (snprintf(from, sizeof from, "%s/%s", data_dir, e->d_name) >= (int)sizeof from ||
            snprintf(to, sizeof to, "%s/%s", lab_dir, e->d_name) >= (int)sizeof to) {
            fprintf(stderr, "kelvo: the path of %s is too long\n", e->d_name);
            failed = 1;
            break;
        }
        struct stat st;
        if (stat(from, &st) != 0 || !S_ISREG(st.st_mode)) continue;

        struct stat lst;
        int want = 0;
        if (lstat(to, &lst) != 0) {
            want = 1;
        } else if (S_ISLNK(lst.st_mode)) {
            char target[lab_path_size];
            ssize_t n = readlink(to, target, sizeof target - 1);
            want = n < 0 || (size_t)n != strlen(from) || memcmp(target, from, (size_t)n) != 0;
        } else if (S_ISREG(lst.st_mode)) {
            want = new_version;
        }
        if (!want) continue;
        if (place(from, to) != 0) {
            fprintf(stderr, "kelvo: cannot put %s into the lab directory %s: %s\n", e->d_name,
                    lab_dir, strerror(errno));
            failed = 1;
            break;
        }
        made++;
    }
    closedir(d);
    if (failed) return -1;

    char stamp[lab_path_size];
    if (snprintf(stamp, sizeof stamp, "%s/%s", lab_dir, lab_stamp_name) >= (int)sizeof stamp)
        return -1;
    out_file of;
    if (!out_open(&of, stamp, "w")) {
        fprintf(stderr, "kelvo: cannot write %s: %s\n", stamp, strerror(errno));
        return -1;
    }
    fprintf(of.fp, "%s\n", version);
    if (out_commit(&of) != 0) {
        fprintf(stderr, "kelvo: cannot write %s: %s\n", stamp, strerror(errno));
        return -1;
    }
    return made;
}
