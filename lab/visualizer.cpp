// The visualizer's run for the goal run, as a child process or inside kelvo's process. Called
// by the goal run.
#include "lab/visualizer.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/child.h"
#include "platform/pc.h"
#include "screen/screen_keep.h"
#include "viz/gorix.h"

// The lab reads the visualizer's status for a set it could not load by its own name.
static_assert((int)visualizer_exit_no_set == (int)gorix_exit_no_set, "gorix4m's status for an unread set");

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
    screen_kept kept;
    screen_keep(&kept);
    // The visualizer's command line as a program's main gets it: its own copy, which it may
    // change.
    std::vector<std::string> copies;
    for (int i = 0; args[i]; i++) copies.push_back(args[i]);
    std::vector<char*> argv;
    for (std::string& c : copies) argv.push_back(&c[0]);
    argv.push_back(nullptr);
    int argc = (int)copies.size();
    *status = pc_run_inside(visualizer_name, gorix_main, argc, argv.data());
    screen_put_back(&kept);
    return child_ok;
}
