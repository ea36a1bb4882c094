// One round of the attainable-set run, shared by the lab and chstool approx: the LP optimum for
// the direction the approximation asked for, copied into approx_point and handed back to it. The
// run chooses where each LP starts: from the basis the previous LP left, or from the optimal
// basis of the nearest direction solved so far in the run (kept for that purpose).
#ifndef KELVO_SETFILE_SET_COMPUTE_H
#define KELVO_SETFILE_SET_COMPUTE_H

#include <stdint.h>

// Where each LP of the run starts.
enum : int16_t {
    set_start_previous = 0,   // from the basis the previous LP left (the lab's run)
    set_start_nearest = 1     // from the optimal basis of the nearest earlier direction
};

// With the nearest start the LPs are a few pivots long: an optimum reached within this many
// pivots of the restored basis's factorisation is reported without another (lp_confirm_pivots).
const int16_t set_confirm_pivots = 8;

struct set_tree_node;   // one direction in the tree of directions (set_compute.cpp)

// The bases a run keeps. One instance, set_compute; all zero/null while no run is set up.
struct set_compute_record {
    int16_t lp_start;        // set_start_previous or set_start_nearest
    int16_t m;               // rows of each kept basis
    int16_t k;               // components of each kept direction
    int32_t directions;      // directions solved (and kept) so far
    int32_t direction_room;  // capacity of direction and direction_basis
    float* direction;        // direction[d*k .. d*k+k-1]: the d-th direction solved
    int32_t* direction_basis;// kept basis that was optimal for direction d
    int32_t bases;           // distinct optimal bases kept
    int32_t basis_room;      // capacity of basis and basis_hash
    int16_t* basis;          // basis[b*m .. b*m+m-1]: basis_header of kept basis b
    uint64_t* basis_hash;    // a hash of each kept basis, to find a repeat quickly
    // An open-addressing table of the kept bases by hash: slot s holds basis id + 1, 0 free.
    int32_t* basis_slot;     // basis_slot[0 .. basis_slot_room-1]
    int32_t basis_slot_room; // a power of two above twice bases (0: none yet; -1: given up for
                             // lack of memory, a repeat is then looked for among all bases)
    // A k-d tree over the directions finds the nearest one without looking at all of them: each
    // direction is a node splitting its subtree by component (depth mod k) at its own value,
    // lower values (and equal ones) below, higher (and equal) above. At each doubling it is
    // rebuilt balanced and laid out in the order the search walks it.
    set_tree_node* tree_node;// tree_node[0 .. directions-1]: the nodes (subtrees by position, the
                             // direction and a copy of its components), tree_room entries
    int32_t* tree_stack;     // tree_stack[0 .. 2*tree_room-1]: the search's pending subtrees
                             // (position and depth), also the rebuild's scratch
    float* tree_gap;         // tree_gap[0 .. tree_room-1]: squared distance below which no
                             // direction of a pending subtree lies
    int32_t tree_room;       // directions the tree's arrays hold (0: none yet; -1: given up
                             // for lack of memory, every search looks at all directions)
    int32_t tree_root;       // position of the root, -1 while the tree is empty
    int32_t tree_built;      // directions in the tree when it was last rebuilt balanced
    float norm2_max;         // largest squared length of a kept direction (the search's bound)
    int32_t current;         // kept basis the store holds now (the last LP's optimum), -1 none
    int32_t restored;        // LPs that started from a restored basis
};

extern set_compute_record set_compute;

// Sets the LP solver's rules for a run with this LP start: the nearest start scales the model,
// prices by Devex on kept reduced costs and reports short optima without another factorisation
// (set_confirm_pivots); the previous-basis start keeps the lab's rules.
void set_compute_rules(int16_t lp_start);

// Sets up a run of an LP of m rows whose directions have k components, with its LP start; the
// bases of an earlier run are dropped. Result: 0.
int16_t set_compute_begin(int16_t lp_start, int16_t m, int16_t k);

// Releases the kept bases; set_compute_round then starts each LP from the previous basis.
void set_compute_end();

// With set_start_nearest: restores the kept basis of the earlier direction nearest to d (k
// components) unless the store holds it already. Nothing happens in the other mode, for another
// m, or when nothing is kept; a basis that cannot be restored leaves the store's own.
void set_compute_start_lp(const float* d, int16_t m);

// The kept direction nearest to d (largest dot product, ties to the earliest), or -1 when none is
// kept; the LP start restores its basis.
int32_t set_compute_nearest(const float* d);

// With set_start_nearest: keeps the store's optimal basis (after an optimal lp_solve) as the one
// for direction d. A basis that memory does not allow to keep is only not kept.
void set_compute_keep(const float* d, int16_t m);

// With *state = 0 (approx_direction holds a direction): sets the LP objective to it, solves the
// LP in the store (m rows, n columns, c elements, prepared), copies the optimum's criterion values
// into approx_point and calls approx_step, whose result becomes *state. Result: 1 (lp_optimal)
// when the round was made; otherwise the failing LP result (lp_infeasible when the optimum holds
// a penalised variable above zero level), and *state is left as it was. With set_start_nearest
// a basis that cannot be restored or kept (memory) only costs speed: the LP then starts from the
// basis the store holds.
int16_t set_compute_round(int16_t m, int16_t n, int16_t c, int16_t* state);

// Solves the run's LPs from *state (as set_read left it; the first approx_step is taken here)
// until the approximation asks for none. With choose, approx_auto_tolerance is consulted before
// the first step, after each LP and when the run is over, so that it may go on with the fine
// tolerance. Result: lp_optimal, or the code of the LP that failed; *solved the LPs solved,
// *switched_at the LPs solved when the fine tolerance was taken (-1: never), *standard the
// standard tolerance's resolution then.
int16_t set_compute_refine(int16_t m, int16_t n, int16_t c, bool choose, int16_t* state,
                           long* solved, long* switched_at, float* standard);

#endif
