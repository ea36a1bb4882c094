// The solver's tolerances, all compared in single precision, shared by its modules (the
// factorisation keeps its own in lp/lp_factor.cpp).
#ifndef KELVO_LP_LP_TOLERANCE_H
#define KELVO_LP_LP_TOLERANCE_H

const float tol_zero_element = 1e-13f;  // smaller entries are dropped from eta vectors
const float tol_cancel = 1e-11f;        // subtract_clean's relative cancellation
const float tol_pivot = 1e-5f;          // smallest alpha accepted in the ratio test
const float tol_ratio = 1e-7f;          // ratio tie; negativity of basic values
const float tol_rel_pivot = 1e-4f;      // pivot against max |alpha|
const float tol_rescue_pivot = 1e-5f;   // the same in the rescue round before -4
const float tol_precision = 1e-9f;      // column-sum check of a transformed column
const float noise_factor = 10.0f;       // entering cost against basic reduced costs
const float big_m_factor = 1024.0f;     // cost of artificial and flipped variables

#endif
