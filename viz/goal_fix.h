// Fixing the goal: the confirmation question in the status line, answered by keys or by the
// mouse on its two buttons, and the goal file the lab program reads the goal from.
// Called by the main loop of gorix4m (and the tests for the file's lines).
#ifndef KELVO_VIZ_GOAL_FIX_H
#define KELVO_VIZ_GOAL_FIX_H

#include <stdint.h>

#include "viz/session.h"


// Results of fix_goal.
enum : int16_t {
    goal_declined = 0,    // the answer was no: the status line shows the frontier again
    goal_written = 1,     // a line was added to the goal file
    goal_failed = 2,      // the goal file could not be written: the status line says so
    goal_end_run = 3      // written, and the run ends (exit after the first goal)
};

// The goal line for values v[0 .. n-1] (the set's criterion order) as the file holds it, each
// value rounded as the point panel shows criterion i: "%e  " per value, then CR LF.
// out needs goal_line_max + 1 bytes. Result: the line's length.
int goal_line(const float* v, int n, char* out);

// A new pass of the main loop: the next confirmed goal starts the goal file anew.
void goal_pass_start(void);

// Appends the line of values v[0 .. n-1] to the goal lines of this pass and writes the goal file
// (goal_file_name) with all of them. Result 0, or -1 when the file could not be written (it
// then keeps what it held before).
int16_t goal_file_add(const float* v, int n);

// The goal fixation command at the marker (mx, my): the question, the answer and, when
// confirmed, the goal file and the shrinking square. Result: goal_declined ... goal_end_run.
int16_t fix_goal(int16_t mx, int16_t my);

#endif
