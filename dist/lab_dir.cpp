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

#include <string>
#include <vector>

#include "base/in_file.h"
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

// What the stamp of a lab directory records: the version whose data files it holds, and per
// data file name whether the launcher put a copy there (where links were refused) or found a
// file it did not place and kept it. Line 1 the version, then "copy NAME" or "kept NAME" lines.
struct stamp_record {
    char version[128];
    std::vector<std::string> copies;   // names the launcher copied
    std::vector<std::string> kept;     // names of files it found, kept and reported
};

enum { stamp_line_max = 512 };   // longest stamp line: a keyword and a file name

// Reads the stamp of lab_dir (empty when there is none or it cannot be read).
static void read_stamp(const char* lab_dir, stamp_record* r)
{
    char path[lab_path_size];
    r->version[0] = 0;
    if (snprintf(path, sizeof path, "%s/%s", lab_dir, lab_stamp_name) >= (int)sizeof path) return;
    FILE* f = in_open(path, "r");
    if (!f) return;
    char line[stamp_line_max];
    for (int first = 1; in_line(f, line, sizeof line) > 0; first = 0) {
        line[strcspn(line, "\r\n")] = 0;
        if (first) {
            line[sizeof r->version - 1] = 0;
            memcpy(r->version, line, strlen(line) + 1);
        }
        else if (!strncmp(line, "copy ", 5)) r->copies.push_back(line + 5);
        else if (!strncmp(line, "kept ", 5)) r->kept.push_back(line + 5);
    }
    fclose(f);
}

static int listed(const std::vector<std::string>& names, const char* name)
{
    for (const std::string& n : names)
        if (n == name) return 1;
    return 0;
}

// Whether the files a and b hold the same bytes (a copy made by an older launcher that kept no
// record, or a teacher's file that is the installed one: replacing it loses nothing).
static int same_content(const char* a, const char* b)
{
    FILE* fa = in_open(a, "rb");
    FILE* fb = fa ? in_open(b, "rb") : 0;
    int same = fa && fb;
    while (same) {
        int ca = getc(fa), cb = getc(fb);
        if (ca != cb) same = 0;
        if (ca == EOF || cb == EOF) break;
    }
    if (fa) fclose(fa);
    if (fb) fclose(fb);
    return same;
}

// Files the lab itself writes again from its data (the goal run's description): a regular file
// of that name is the lab's, not a teacher's, and is replaced by a new version's.
static const char* const derived_names[] = {"outputr9.mcd"};

static int derived(const char* name)
{
    for (const char* d : derived_names)
        if (!strcmp(d, name)) return 1;
    return 0;
}

// Whether the link at to, which does not lead to the installed file from, is one the launcher
// made: it leads to a file of the same name in an installation's data directory (an older or
// moved installation, or one taken away).
static int own_link(const char* to, const char* name)
{
    char target[lab_path_size];
    ssize_t n = readlink(to, target, sizeof target - 1);
    if (n < 0) return 0;
    target[n] = 0;
    static const char data_tail[] = "/share/kelvo/";
    size_t tl = strlen(target), nl = strlen(name), dl = sizeof data_tail - 1;
    return tl >= nl + dl && !strcmp(target + tl - nl, name) &&
           !strncmp(target + tl - nl - dl, data_tail, dl);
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

// Makes to a link to from (a copy when links are refused, then *copied is 1), replacing what
// is there.
static int place(const char* from, const char* to, int* copied)
{
    *copied = 0;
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
    *copied = 1;
    return copy_file(from, to);
}

int lab_fill(const char* lab_dir, const char* data_dir, const char* version)
{
    char stamp[lab_path_size];
    if (snprintf(stamp, sizeof stamp, "%s/%s", lab_dir, lab_stamp_name) >= (int)sizeof stamp) {
        fprintf(stderr, "kelvo: the path of %s is too long\n", lab_stamp_name);
        return -1;
    }
    // A FIFO or a device under the stamp's name would hold the launcher or be written into.
    if (in_not_regular(stamp)) {
        fprintf(stderr, "kelvo: %s is not a regular file; remove it to use the lab directory %s\n",
                stamp, lab_dir);
        return -1;
    }
    stamp_record old;
    read_stamp(lab_dir, &old);
    int new_version = strcmp(old.version, version) != 0;
    stamp_record now;
    snprintf(now.version, sizeof now.version, "%s", version);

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

        // Only what the launcher placed itself is replaced: its links, its recorded copies and
        // the lab's own rewrites; a file a teacher put there is the one the lab is to use.
        struct stat lst;
        int want = 0, foreign = 0;
        if (lstat(to, &lst) != 0) {
            want = 1;
        } else if (S_ISLNK(lst.st_mode)) {
            char target[lab_path_size];
            ssize_t n = readlink(to, target, sizeof target - 1);
            int current = n >= 0 && (size_t)n == strlen(from) && memcmp(target, from, (size_t)n) == 0;
            if (!current && own_link(to, e->d_name)) want = 1;
            else if (!current) foreign = 1;
        } else if (S_ISREG(lst.st_mode)) {
            int ours = listed(old.copies, e->d_name) || derived(e->d_name) || same_content(from, to);
            if (ours) want = new_version;
            else foreign = 1;
            if (ours && !want && listed(old.copies, e->d_name)) now.copies.push_back(e->d_name);
        }
        if (foreign) {
            if (!listed(old.kept, e->d_name))
                fprintf(stderr, "kelvo: %s is not the lab's installed %s: the lab uses it as it is "
                                "(remove it to get the installed one back)\n", to, e->d_name);
            now.kept.push_back(e->d_name);
        }
        if (!want) continue;
        int copied = 0;
        if (place(from, to, &copied) != 0) {
            fprintf(stderr, "kelvo: cannot put %s into the lab directory %s: %s\n", e->d_name,
                    lab_dir, strerror(errno));
            failed = 1;
            break;
        }
        if (copied) now.copies.push_back(e->d_name);
        made++;
    }
    closedir(d);
    if (failed) return -1;

    out_file of;
    if (!out_open(&of, stamp, "w")) {
        fprintf(stderr, "kelvo: cannot write %s: %s\n", stamp, strerror(errno));
        return -1;
    }
    fprintf(of.fp, "%s\n", version);
    for (const std::string& n : now.copies) fprintf(of.fp, "copy %s\n", n.c_str());
    for (const std::string& n : now.kept) fprintf(of.fp, "kept %s\n", n.c_str());
    if (out_commit(&of) != 0) {
        fprintf(stderr, "kelvo: cannot write %s: %s\n", stamp, strerror(errno));
        return -1;
    }
    return made;
}
