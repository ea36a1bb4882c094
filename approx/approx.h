// The refinement driver: approximates the attainable set from inside by reverse communication,
// one LP per facet direction, solved by the caller. Called by the attainable-set run (lab) and
// chstool approx, after set_read has prepared the polytope store.
#ifndef KELVO_APPROX_APPROX_H
#define KELVO_APPROX_APPROX_H

#include <stdint.h>

#include "approx/messages.h"
#include "approx/polytope.h"

// States passed to approx_step.
const int16_t approx_point_ready = 0;   // approx_point holds the optimum for the last direction
const int16_t approx_start_plain = 1;   // start, no criterion signed (set_read of a header-only file)
const int16_t approx_resume = 2;        // resume a polytope read from a set-file body
const int16_t approx_start_signed = 4;  // start, some criteria signed (crit_sign)

// Results of approx_step: 0 asks for an LP, a negative code ends the process.
const int16_t approx_solve = 0;         // solve max direction.f and call again with state 0
const int16_t approx_over = -1;         // every facet estimated, the largest estimate within precision
// approx_top_limit = -2 (polytope.h): a vertex was due but top_count reached vertex_limit, or
//                                     the set file's limit file_limit names would be passed
// approx_imprecise = -3 (polytope.h): the facet check failed, a rotation lost its normal, or the
//                                     facet list outgrew what its vertices can span
const int16_t approx_inside = -4;       // an LP optimum lies more than tol_inside inside its facet
// approx_no_memory = -5 (polytope.h): an allocation failed
const int16_t approx_not_bodily = -6;   // an axis showed no extent above precision: the set is flat
const int16_t approx_interrupt = -7;    // text only: the run was interrupted
const int16_t approx_no_result = -8;    // text only: no result
// approx_heading = -9 (messages.h): message index of the progress heading

// One step of the refinement. direction and point are approx_direction and approx_point
// (float[crit_count]). Result 0: solve the LP for direction, store its optimum in point and
// call with state 0; negative: the outcome (codes above). States 3 and above 4 return the
// state unchanged and do nothing.
int16_t approx_step(float* direction, float* point, int16_t state);

// The precision the polytope in the store guarantees: the largest distance by which a point of
// the set may lie beyond a facet, as the LPs measured it. It is the largest estimate over the
// facets, but no less, for each facet, than the distance facet_distance cannot tell from zero
// at the facet's scale (distance_tolerance of the largest term a point of the set's range
// gives), so with criterion values around 50 and the standard tolerance nothing below about 5e-4
// can be claimed. 0 for a store without facets.
float approx_precision_reached();

// The part of approx_precision_reached that the distance's cancellation rule sets: the largest
// distance facet_distance cannot tell from zero at a facet's scale over the set's range. A run
// that ends over claims max(precision, approx_resolution()); 0 for a store without facets.
float approx_resolution();

// Makes every facet settled without a support point (its estimate measured, or cancelled to 0,
// under the distance tolerance used so far) a candidate again, so that the next steps measure it
// anew: needed before a run continues with a finer distance_tolerance, under which an estimate
// the coarser one cancelled may be far from 0. The ideal facet and facets holding a point are
// left alone; during the raising phase nothing is done. Result: the facets reopened.
int32_t approx_reopen_settled();

// The automatic choice of the distance tolerance (chstool approx's default): a run starts with
// tol_relative and continues with tol_relative_fine once the standard tolerance is seen to resolve
// less than the precision at the set's scale. Called with *state as approx_step returned it:
// approx_resume before the first step of a stored polytope, approx_solve after the solved-th LP
// (measured after 1, 2, 4, 8 ... LPs, so the measurement costs nothing beside the LPs), approx_over
// when the run ends. When the resolution is due and coarser than the precision, the store takes
// the fine tolerance, the facets settled so far are reopened, *state becomes the step to go on
// with (approx_resume's result, or approx_resume itself before the first step) and the result is
// true with *standard the resolution the standard tolerance gave. Nothing happens, and the
// result is false, during the raising phase, after a switch, or with another tolerance set.
bool approx_auto_tolerance(long solved, int16_t* state, float* standard);

#endif
