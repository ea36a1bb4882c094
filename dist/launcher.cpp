// kelvo as installed: makes the student's lab directory on first use, puts the lab's data files
// there and starts the lab in it. The lab itself and its visualizer live in a directory of their
// own beside the installation's bin directory, where they find each other without PATH.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/dir_lock.h"
#include "dist/lab_dir.h"

#ifndef KELVO_VERSION
#define KELVO_VERSION "0"
#endif
#ifndef KELVO_LIBEXEC_FROM_BIN       // the lab's program directory, relative to bin
#define KELVO_LIBEXEC_FROM_BIN "../libexec/kelvo"
#endif
#ifndef KELVO_DATA_FROM_BIN          // the read-only data files, relative to bin
#define KELVO_DATA_FROM_BIN "../share/kelvo"
#endif

static const char usage_text[] =
    "usage: kelvo [--dir DIR] [--lang ru|en] [--student NAME]\n"
    "Starts the kelvo lab on multi-criteria decision making in a window.\n"
    "The lab runs in the student's lab directory, made on first use, where it keeps its results\n"
    "(the attainable set outputr9.chs, the goal file fix_file.dat, the view settings media.dat and\n"
    "the report lab.prn with its UTF-8 copy lab.txt); the lab's data files are linked there. A\n"
    "file of a data file's name that was not put there by kelvo (a teacher's own text) is kept\n"
    "and used. One lab at a time works in a directory; a second one there is turned away.\n"
    "  --dir DIR   use DIR as the lab directory (for example on a class's shared drive);\n"
    "              default $XDG_DATA_HOME/kelvo/lab, or ~/.local/share/kelvo/lab\n"
    "  --lang ru|en    the lab's language: Russian (default) or English\n"
    "  --student NAME  the name the protocol protocol.txt records, kept in the lab directory\n"
    "              (student.txt); asked for on first use when kelvo runs in a terminal\n"
    "  --help      show this text and end\n"
    "  --version   show the version and end\n"
    "Exit status: the lab's own (0 after its exit item), 1 when the lab directory cannot be made\n"
    "or the lab cannot be started, 2 for a wrong command line.\n";

// The directory of this program, resolved through /proc/self/exe.
static int own_dir(char* out, size_t size)
{
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0 || (size_t)n >= size - 1) return -1;
    out[n] = 0;
    char* slash = strrchr(out, '/');
    if (!slash) return -1;
    *slash = 0;
    return 0;
}

// The lab runs in the lab directory, but the key script, the shots directory and the sound log
// named in the environment are the caller's, named from where kelvo was started: relative ones
// are made absolute before the lab directory is entered.
static void anchor_caller_paths(void)
{
    static const char* const names[] = {"KELVO_KEYS", "KELVO_SHOTS", "KELVO_SOUND_LOG"};
    char cwd[lab_path_size], path[2 * lab_path_size];
    if (!getcwd(cwd, sizeof cwd)) return;
    for (const char* name : names) {
        const char* v = getenv(name);
        if (!v || !*v || v[0] == '/') continue;
        if (snprintf(path, sizeof path, "%s/%s", cwd, v) < (int)sizeof path) setenv(name, path, 1);
    }
}

// The student's name for the protocol, kept in student.txt of the lab directory (the current
// directory): name when given, else asked for once on a terminal. A failure only leaves the
// protocol without a name.
static void keep_student(const char* name)
{
    static const char file[] = "student.txt";
    char line[256];
    if (!name) {
        if (access(file, F_OK) == 0 || !isatty(0) || !isatty(1)) return;
        printf("Your name for the lab's protocol (Enter to leave it out): ");
        fflush(stdout);
        if (!fgets(line, sizeof line, stdin)) return;
        line[strcspn(line, "\r\n")] = 0;
        if (!line[0]) return;
        name = line;
    }
    FILE* f = fopen(file, "w");
    if (!f) {
        fprintf(stderr, "kelvo: cannot keep the student's name in %s: %s\n", file, strerror(errno));
        return;
    }
    fprintf(f, "%s\n", name);
    fclose(f);
}

int main(int argc, char** argv)
{
    const char* dir_arg = 0;
    const char* student = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(usage_text, stdout);
            return 0;
        } else if (!strcmp(a, "--version")) {
            printf("kelvo %s\n", KELVO_VERSION);
            return 0;
        } else if (!strcmp(a, "--dir") && i + 1 < argc && argv[i + 1][0]) {
            dir_arg = argv[++i];
        } else if (!strncmp(a, "--dir=", 6) && a[6]) {
            dir_arg = a + 6;
        } else if ((!strcmp(a, "--lang") && i + 1 < argc) || !strncmp(a, "--lang=", 7)) {
            const char* lang = a[6] == '=' ? a + 7 : argv[++i];
            if (strcmp(lang, "ru") && strcmp(lang, "en")) {
                fprintf(stderr, "kelvo: --lang wants ru or en, not '%s'\n%s", lang, usage_text);
                return 2;
            }
            setenv("KELVO_LANG", lang, 1);   // the lab and its visualizer take it from there
        } else if (!strcmp(a, "--student") && i + 1 < argc && argv[i + 1][0]) {
            student = argv[++i];
        } else if (!strncmp(a, "--student=", 10) && a[10]) {
            student = a + 10;
        } else if (!strcmp(a, "--dir") || !strcmp(a, "--dir=")) {
            fprintf(stderr, "kelvo: --dir wants a directory\n%s", usage_text);
            return 2;
        } else if (!strcmp(a, "--student") || !strcmp(a, "--student=")) {
            fprintf(stderr, "kelvo: --student wants a name\n%s", usage_text);
            return 2;
        } else if (!strcmp(a, "--lang")) {
            fprintf(stderr, "kelvo: --lang wants ru or en\n%s", usage_text);
            return 2;
        } else {
            fprintf(stderr, "kelvo: unexpected argument '%s'\n%s", a, usage_text);
            return 2;
        }
    }

    char bin[lab_path_size];
    if (own_dir(bin, sizeof bin) != 0) {
        fprintf(stderr, "kelvo: cannot find the directory of the kelvo program\n");
        return 1;
    }
    char lab_prog[lab_path_size], data_dir[lab_path_size], lab_dir[lab_path_size];
    if (snprintf(lab_prog, sizeof lab_prog, "%s/%s/kelvo", bin, KELVO_LIBEXEC_FROM_BIN) >=
            (int)sizeof lab_prog ||
        snprintf(data_dir, sizeof data_dir, "%s/%s", bin, KELVO_DATA_FROM_BIN) >=
            (int)sizeof data_dir) {
        fprintf(stderr, "kelvo: the installation's path is too long\n");
        return 1;
    }
    // Links in the lab directory lead to the data files by their plain path.
    char resolved[PATH_MAX];
    if (realpath(data_dir, resolved) && strlen(resolved) < sizeof data_dir) strcpy(data_dir, resolved);
    if (realpath(lab_prog, resolved) && strlen(resolved) < sizeof lab_prog) strcpy(lab_prog, resolved);
    if (dir_arg) {
        if (strlen(dir_arg) >= sizeof lab_dir) {
            fprintf(stderr, "kelvo: the lab directory's name is too long\n");
            return 1;
        }
        strcpy(lab_dir, dir_arg);
    } else if (lab_default_dir(lab_dir, sizeof lab_dir) != 0) {
        fprintf(stderr, "kelvo: no lab directory: HOME is not set (use --dir DIR)\n");
        return 1;
    }

    if (lab_make_dir(lab_dir) != 0) {
        fprintf(stderr, "kelvo: cannot make the lab directory %s: %s\n", lab_dir, strerror(errno));
        return 1;
    }
    // The lab directory is held from here on, through the lab's start, so that no other lab can
    // come between. When another lab holds it, nothing is filled in: the lab started below
    // says so on the screen and ends without touching a file.
    lock_holder holder;
    int lock = lock_take(lab_dir, &holder);
    if (lock == lock_taken) lock_keep_on_exec();
    if (lock != lock_busy && lab_fill(lab_dir, data_dir, KELVO_VERSION) < 0) return 1;
    anchor_caller_paths();
    if (chdir(lab_dir) != 0) {
        fprintf(stderr, "kelvo: cannot enter the lab directory %s: %s\n", lab_dir,
                strerror(errno));
        return 1;
    }
    keep_student(student);
    char* lab_argv[] = {(char*)"kelvo", 0};
    execv(lab_prog, lab_argv);
    fprintf(stderr, "kelvo: cannot start the lab %s: %s\n", lab_prog, strerror(errno));
    return 1;
}
