// A stand-in for the visualizer in the lab's tests: records how it was started and leaves the
// goal file the test asks for. STANDIN_LOG names the record file, to which each run appends its
// arguments one a line, "cwd=" and the working directory, "window=" and the window geometry
// handed over, "goal_file=" 1 or 0 (whether a goal file was there at the start) and "end".
// STANDIN_GOAL holds one entry per run, separated by "|": the goal file's text, "none" for no
// file, "fail" for no file and exit status 1, "noset" for no file and the visualizer's status for
// a set it could not load (4), "crash" for an abort. STANDIN_TRUNCATE names a
// file that the first run empties. STANDIN_SLEEP_MS makes each run last that long first, and
// STANDIN_PLACE is written to the descriptor KELVO_WINDOW_FD names, as a visualizer's window
// gives its place back when it closes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv)
{
    int run = 0;
    const char* log = getenv("STANDIN_LOG");
    if (log) {
        FILE* f = fopen(log, "r");
        if (f) {
            char line[4096];
            while (fgets(line, sizeof line, f))
                if (!strcmp(line, "end\n")) run++;
            fclose(f);
        }
        f = fopen(log, "a");
        if (f) {
            for (int i = 0; i < argc; i++) fprintf(f, "%s\n", argv[i]);
            char cwd[4096];
            fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            const char* w = getenv("KELVO_WINDOW");
            fprintf(f, "window=%s\n", w ? w : "");
            fprintf(f, "goal_file=%d\nend\n", access("fix_file.dat", F_OK) == 0);
            fclose(f);
        }
    }
    if (getenv("STANDIN_SLEEP_MS")) usleep((useconds_t)atoi(getenv("STANDIN_SLEEP_MS")) * 1000u);
    const char* place = getenv("STANDIN_PLACE");
    const char* fd = getenv("KELVO_WINDOW_FD");
    if (place && fd) {
        if (write(atoi(fd), place, strlen(place)) < 0) return 2;
        close(atoi(fd));
    }
    const char* cut = getenv("STANDIN_TRUNCATE");
    if (cut && run == 0) {
        FILE* f = fopen(cut, "w");
        if (f) fclose(f);
    }
    std::string goals = getenv("STANDIN_GOAL") ? getenv("STANDIN_GOAL") : "none";
    size_t start = 0;
    for (int i = 0; i < run && start != std::string::npos; i++) {
        start = goals.find('|', start);
        if (start != std::string::npos) start++;
    }
    std::string goal = start == std::string::npos ? "none" : goals.substr(start, goals.find('|', start) - start);
    if (goal == "none") return 0;
    if (goal == "fail") return 1;
    if (goal == "noset") return 4;
    if (goal == "crash") abort();
    FILE* f = fopen("fix_file.dat", "wb");
    if (!f) return 1;
    fputs(goal.c_str(), f);
    fclose(f);
    return 0;
}
