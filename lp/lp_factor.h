// The factorisation that rebuilds the product-form inverse from the basis: triangular basis
// columns in place, spikes set aside. Used by the solver's basis handling and its tests.
#ifndef KELVO_LP_LP_FACTOR_H
#define KELVO_LP_LP_FACTOR_H

#include <stdint.h>

// Rebuilds the eta file from basis_header (internal to the solver; declared for its tests).
// Result: 0; -5 no room for the basis columns' lists; -7 or -8 damage.
int16_t lp_factorize(int16_t m, int16_t n, int16_t c);

#endif
