// The criterion values of an LP optimum, taken from its basis: the copy the attainable-set run
// makes into approx_point after every LP, shared by the lab, chstool approx and chstool goal.
#ifndef KELVO_SETFILE_SET_OPTIMUM_H
#define KELVO_SETFILE_SET_OPTIMUM_H

#include <stdint.h>

// An artificial or sign-flipped basic variable above this level means the LP has no feasible
// optimum; at or below it the variable is a degenerate leftover and is passed over.
const double set_artificial_level = 1e-7;

const int16_t set_optimum_ok = 0;
const int16_t set_optimum_failed = -1;   // a basis row holds an artificial or sign-flipped
                                         // variable at a non-zero value

// Sets point[0 .. k-1] to the values of the basic columns columns[t] (0 for a column not basic),
// walking all m rows of basis_header / x_basic (entries: column > 0, 0 the row's artificial
// variable, -j column j taken with the opposite sign). Rows whose entry is 0 or negative are
// skipped while their value is zero. Result: 0, or -1 (point still filled from the other rows).
int16_t set_optimum_point(float* point, const int16_t* columns, int16_t k,
                          const int16_t* basis_header, const double* x_basic, int16_t m);

#endif
