// The visualizer's run for the goal run: the gorix4m program beside kelvo as a child process,
// or, with KELVO_VISUALIZER=inside in the environment, the visualizer called inside kelvo's own
// process with the same arguments and files, everything it changes of the screen, keyboard
// and mouse put back when it ends (the way the browser build runs it).
#ifndef KELVO_LAB_VISUALIZER_H
#define KELVO_LAB_VISUALIZER_H

#define visualizer_name "gorix4m"
// The environment variable that chooses the inside run, and its value.
#define visualizer_env "KELVO_VISUALIZER"
#define visualizer_inside "inside"

// gorix4m's exit status when it could not load the set or its description.
enum { visualizer_exit_no_set = 4 };

// 1 when the environment asks for the visualizer inside the process, 0 for the child.
int visualizer_runs_inside(void);

// Runs the visualizer with args (argv[0] first, null-terminated) in the current directory and
// waits for its end. Result: child_ok with *status its exit status, or child_missing,
// child_no_start, child_crashed as child_run (platform/child.h); inside, always child_ok.
int visualizer_run(char* const args[], int* status);

#endif
