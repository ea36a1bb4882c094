// The factorisation that rebuilds the product-form inverse from the basis: triangular basis
// columns in place, spikes set aside. Used by the solver's basis handling and its tests.
#ifndef KELVO_LP_LP_FACTOR_H
#define KELVO_LP_LP_FACTOR_H

#include <stdint.h>

// Size of the last factorisation, for the decision when to refactorise.
struct lp_factor_size {
    int32_t elements;   // elements of its eta vectors, the columns used in place included
    int32_t end;        // first free element position after it
    int32_t serial;     // factorisations made since start-up: a change tells that the eta file
                        // was rebuilt
};
extern lp_factor_size lp_last_factor;

// Rebuilds the eta file from basis_header (internal to the solver; declared for its tests).
// Result: 0; -5 no room for the basis columns' lists (or no memory for the spikes' row list);
// -7 or -8 damage.
int16_t lp_factorize(int16_t m, int16_t n, int16_t c);

#endif
