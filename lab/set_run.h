// The attainable-set run: the polytope of attainable criterion values into outputr9.chs.
// Run by main_dispatch after the data entry.
#ifndef KELVO_LAB_SET_RUN_H
#define KELVO_LAB_SET_RUN_H

#include <stdint.h>

// Computes the attainable set and writes it. Not built yet: does nothing.
void set_run(void);

#endif
