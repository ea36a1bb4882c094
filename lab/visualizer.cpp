// The visualizer's run for the goal run, as a child process or inside kelvo's process. Called
// by the goal run.
#include "lab/visualizer.h"

#include <stdlib.h>
#include <string.h>

#include "platform/child.h"
#include "platform/pc.h"
#include "screen/screen_keep.h"
#include "viz/startup.h"

int visualizer_runs_inside(void)
{
    const char* v = getenv(visualizer_env);
    return v && strcmp(v, visualizer_inside) == 0;
}

int visualizer_run(char* const args[], int* status)
{
    *status = 0;
    if (!visualizer_runs_inside()) {
        char path[4096];
        int ran = child_beside(visualizer_name, path, sizeof path);
        if (ran == child_ok) ran = child_run(path, args, status);
        return ran;
    }
    int argc = 0;
    while (args[argc]) argc++;
    screen_kept kept;
    screen_keep(&kept);
    // The visualizer's command line as a program's main gets it: its own copy, which it may
    // change.
    char* argv[16];
    char copies[16][64];
    if (argc >= 16) argc = 15;
    for (int i = 0; i < argc; i++) {
        strncpy(copies[i], args[i], sizeof copies[i] - 1);
        copies[i][sizeof copies[i] - 1] = 0;
        argv[i] = copies[i];
    }
    argv[argc] = 0;
    *status = pc_run_inside(visualizer_name, gorix_main, argc, argv);
    screen_put_back(&kept);
    return child_ok;
}
