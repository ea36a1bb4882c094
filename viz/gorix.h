// gorix4m from its entry to the main loop and back: the session set up afresh, the graphics
// mode and fonts, the title, the command line, the main loop, the view settings file written
// at the end, the session released and the return to text mode. Called by gorix4m's main, by a
// program that runs the visualizer in its own process, and by the tests.
#ifndef KELVO_VIZ_GORIX_H
#define KELVO_VIZ_GORIX_H

// Exit statuses of gorix_main. The platform's own are 2 (a key-script token or a shot could not
// be used) and 3 (the key script ran out); they end the program inside the platform.
enum {
    gorix_exit_ok = 0,          // left by Esc or after a goal, or no slices to show
    gorix_exit_no_font = 1,     // ega.fnt cannot be loaded
    gorix_exit_no_set = 4,      // no set could be shown: the set file or its description cannot
                                // be read ("Invalid Data"), or no set is loaded ("MEM-34!!!")
    gorix_exit_bad_command = 5  // the command line is empty or names too long a name
                                // ("Invalid Data")
};

// The whole visualizer between the platform's start and stop. It starts from a fresh session
// whatever way an earlier run in the same process ended, and releases the session before it
// returns. Result: one of the exit statuses above.
int gorix_main(int argc, char** argv);

#endif
