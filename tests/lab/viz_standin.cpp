// A stand-in for the visualizer in the lab's tests: records how it was started and leaves the
// goal file the test asks for. STANDIN_LOG names the record file (arguments one a line, then
// "cwd=" and the working directory, then the window geometry handed over); STANDIN_GOAL is the
// goal file's text, "none" for no file, "fail" for no file and exit status 1, "crash" for an
// abort.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* log = getenv("STANDIN_LOG");
    if (log) {
        FILE* f = fopen(log, "w");
        if (f) {
            for (int i = 0; i < argc; i++) fprintf(f, "%s\n", argv[i]);
            char cwd[4096];
            fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            const char* w = getenv("KELVO_WINDOW");
            fprintf(f, "window=%s\n", w ? w : "");
            fclose(f);
        }
    }
    const char* goal = getenv("STANDIN_GOAL");
    if (!goal || !strcmp(goal, "none")) return 0;
    if (!strcmp(goal, "fail")) return 1;
    if (!strcmp(goal, "crash")) abort();
    FILE* f = fopen("fix_file.dat", "wb");
    if (!f) return 1;
    fputs(goal, f);
    fclose(f);
    return 0;
}
