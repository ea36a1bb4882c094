// The attainable-set run: the polytope of attainable criterion values into outputr9.chs.
// Run by main_dispatch after the data entry.
#ifndef KELVO_LAB_SET_RUN_H
#define KELVO_LAB_SET_RUN_H

#include <stdint.h>

// Results of set_run.
enum {
    set_run_written = 1,   // a usable set is in outputr9.chs: the goal run may follow
    set_run_none = 0,      // the approximation gave no usable set, or it could not be written:
                           // a message was shown and there is no outputr9.chs
    set_run_fatal = -1     // the lab cannot go on: lab.fatal says why
};

// Whether an outcome of the approximation leaves a usable set: finished, stopped at the vertex
// limit, or flat (the set stored after reconnection). Result 1 or 0.
int16_t set_run_usable(int16_t state);

// Deletes the results of earlier runs, reads inlabr9.chs and its model with the entered areas,
// computes the attainable set showing the computing time, and writes it to outputr9.chs.
// Result: set_run_written or set_run_none; set_run_fatal with lab.fatal set for an unreadable
// set file or model and an LP failure, which end the lab (exit status 1).
int16_t set_run(void);

#endif
