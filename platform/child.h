// Starting another program of the system and waiting for it: the program is the one beside the
// running program's own executable, started directly (never through a shell or a search of
// PATH) with an exact argument vector in the current directory. While it runs, the window is
// handed over to it. Used by the lab's goal run to start the visualizer.
#ifndef KELVO_PLATFORM_CHILD_H
#define KELVO_PLATFORM_CHILD_H

#include <stddef.h>

// Results of child_beside and child_run.
enum {
    child_ok = 0,
    child_missing = -1,    // no executable program of that name beside the running one
    child_no_start = -2,   // the program could not be started
    child_crashed = -3,    // the program ended by a signal
    child_not_executable = -4   // the program is there but may not be run (no execute permission)
};

// Puts the path of the program called name in the directory of the running program's own
// executable (/proc/self/exe) into path[0 .. cap-1]. Result 0; -1 when that directory cannot
// be found, the path does not fit or no file of that name is there; -4 when the file is there
// but this program may not run it.
int child_beside(const char* name, char* path, size_t cap);

// Runs the program at path with argv (argv[0] first, null-terminated) in the current directory
// with this program's environment, waits for it to end and takes the window back. Result 0
// with *status its exit status; -1, -2, -4, or -3 with *status the signal's number.
int child_run(const char* path, char* const argv[], int* status);

#endif
