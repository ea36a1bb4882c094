// One round of the attainable-set run, shared by the lab and chstool approx: the LP optimum for
// the direction the approximation asked for, copied into approx_point and handed back to it.
#ifndef KELVO_SETFILE_SET_COMPUTE_H
#define KELVO_SETFILE_SET_COMPUTE_H

#include <stdint.h>

// With *state = 0 (approx_direction holds a direction): sets the LP objective to it, solves the
// LP in the store (m rows, n columns, c elements, prepared), copies the optimum's criterion values
// into approx_point and calls approx_step, whose result becomes *state. Result: 1 (lp_optimal)
// when the round was made; otherwise the failing LP result (lp_infeasible when the optimum holds
// a penalised variable above zero level), and *state is left as it was.
int16_t set_compute_round(int16_t m, int16_t n, int16_t c, int16_t* state);

#endif
