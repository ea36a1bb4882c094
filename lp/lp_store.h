// The LP problem store: one sparse linear program held column-wise, with everything the simplex
// solver keeps between iterations; its allocation, the model input, the preparation, the
// objective of each direction and the extraction of a solution. Used by the attainable-set run,
// the goal run, the goal LP builder, the solver and chstool.
#ifndef KELVO_LP_LP_STORE_H
#define KELVO_LP_LP_STORE_H

#include <stdint.h>
#include <stdio.h>

// Result codes of the store's operations (the solver's own are in lp/lp_solve.h; the message
// table of lp_message covers them all).
enum : int16_t {
    lp_ok = 0,
    lp_infeasible = -1,     // a prepared row can never be met (lp_prepare), the LP has no
                            // feasible point (lp_solve), or a basis row holds an artificial or
                            // sign-flipped variable (lp_solution, lp_check_basis)
    lp_no_memory = -5,      // element capacity above lp_capacity_limit, or an array unavailable
    lp_bad_row_type = -9,   // a row type other than 0, 1, 2 (lp_prepare)
    lp_no_file = -23,       // the model data file cannot be opened
    lp_bad_file = -24,      // the file is shorter than its counts say or holds a non-number
    lp_bad_counts = -25,    // counts contradict each other (k against the row types, the
                            // column terminators against nstruct, non-positive counts)
    lp_bad_row = -26,       // a coefficient names a row outside 1 ... m, or a row its column
                            // already has
    lp_bad_criterion = -27, // a criterion column outside 1 ... nstruct, or shared by two criteria
    lp_bad_sign = -28,      // a criterion's better sign has magnitude below 0.1
    lp_too_large = -29      // rows or columns beyond what the 16-bit indices address
};

// Limits of the store: 16-bit element positions, and eta_limit = 7m/3 in 16 bits.
const int16_t lp_capacity_limit = 32750;   // largest elem_capacity
const int32_t lp_row_limit = 14000;         // largest row count m
const float lp_storage_factor = 1.0f;       // elem_capacity = floor(c * (1 + f))
// Largest value of an artificial or sign-flipped basic variable that still counts as zero: such a
// variable only marks a redundant row (lp_solution, lp_check_basis).
const double lp_zero_level = 1e-7;

// The one LP of the program. Every array is obtained by lp_alloc and released by lp_free.
struct lp_problem {
    int16_t row_count;      // m, rows 1 ... m (row 0 is the objective row)
    int16_t col_count;      // n, structural columns 1 ... nstruct then one slack per inequality
    int16_t elem_used;      // c, element positions taken by the model's columns, terminators
                            // included
    int16_t elem_capacity;  // last usable element position, floor(2c) <= 32750
    int16_t struct_count;   // nstruct as read from the model file
    int16_t struct_elems;   // nz, element positions of the structural columns as read

    // Column-wise elements, positions 1 ... elem_capacity (position 0 unused), both with
    // elem_capacity + 2 entries. A column's coefficients come first with their 1-based rows;
    // its last position is the terminator: row 0 and the column's cost. Positions after
    // elem_used hold the solver's eta vectors and the factorisation's row lists.
    double* elem_value;     // elem_value[0 .. elem_capacity+1]
    int16_t* elem_row;      // elem_row[0 .. elem_capacity+1], row number; negated marks the
                            // last element of an eta vector
    int16_t* col_start;     // col_start[0 .. n], column j at |col_start[j-1]| ... |col_start[j]|-1;
                            // col_start[0] = 1; a negative col_start[j-1] marks j as basic

    // Per row, m entries each (index 0 is row 1).
    double* rhs;            // rhs[0 .. m-1], right-hand sides (non-negative once prepared)
    int16_t* row_type;      // row_type[0 .. m-1], 0 less-or-equal, 1 equality, 2 greater-or-equal
    int16_t* basis_header;  // basis_header[0 .. m-1], column basic in the row; 0 the row's
                            // artificial variable; -j column j taken with the opposite sign
    double* x_basic;        // x_basic[0 .. m-1], values of the basic variables
    double* work;           // work[0 .. m-1], the vector lp_transform operates on
    int16_t* row_len;       // row_len[0 .. m-1], factorisation: active length of each row, or
                            // -(column) once the row is pivoted
    int16_t* col_len;       // col_len[0 .. m-1], factorisation: coefficients of basis position d
    int16_t* basic_start;   // basic_start[0 .. m-1], factorisation: first position of basis
                            // position d's column
    int16_t* row_first;     // row_first[0 .. m], factorisation: start of each row's list of
                            // basis positions in the scratch area after elem_used

    // Per column, n entries each (index 0 is column 1).
    double* col_sum;        // col_sum[0 .. n-1], sum of the column's coefficients (cost excluded)
    uint8_t* frozen;        // frozen[0 .. n-1], 1 = excluded from pricing

    // Eta file of the product-form inverse.
    int16_t* eta_start;     // eta_start[0 .. 3m], first position of eta slot s (0 = identity
                            // slot); eta_start[eta_count] is the first free position
    int16_t eta_count;      // slots in use
    int16_t eta_limit;      // floor(7m/3): slots after which the basis is refactorised

    float max_element;      // largest |coefficient| of the prepared model (of the scaled model
                            // once the solver has scaled it)

    // Scale factors (powers of two) once lp_solve has scaled the store (lp_scaling on); null
    // otherwise. The solver then holds a'_ij = row_scale[i] a_ij col_scale[j] in elem_value and
    // col_sum; rhs, the costs at the terminators and x_basic between solves stay in the
    // model's units.
    double* row_scale;      // row_scale[0 .. m-1]
    double* col_scale;      // col_scale[0 .. n-1]

    // Counters and flags of the solver, reset only by lp_prepare and carried from solve to solve.
    int16_t factor_count;   // factorisations done; 0 forces one on entry to lp_solve
    int16_t iter_count;     // pivots done (16 bits, wraps; shown in the iteration log)
    int16_t unfreeze_iter;  // iter_count at the last unfreezing, -1 after preparation (log only)
    int32_t pivot_total;    // pivots done since preparation, 32 bits: the unfreeze test uses it
    int32_t unfreeze_pivot; // pivot_total at the last unfreezing, -1 after preparation
    int16_t nothing_frozen; // 1 when no column is frozen
    int16_t infeasible_mode;// 1 while sign-flipped variables from the last factorisation remain
    int16_t last_leaving;   // header entry of the column that left the basis last, 0 = none
    int16_t entering;       // column chosen by the last pricing
};

// The store. All members are zero/null while no model is held.
extern lp_problem lp;

// Obtains every array for m rows, n columns and c element positions; sets elem_capacity and
// eta_limit; any store held is released first. Result: 0; -5 when floor(2c) exceeds 32750 or an
// array cannot be obtained (then nothing stays allocated); -29 when m, n or c are not positive,
// m exceeds lp_row_limit or m + n reaches 16384 (the factorisation's row marks need that room).
int16_t lp_alloc(int16_t m, int16_t n, int16_t c);

// Enlarges the element storage (the area after elem_used that holds the eta file) to at least
// need positions, doubling it at least, up to lp_capacity_limit; the positions in use keep
// their contents. The solver calls it when a factorisation or its etas do not fit. Result: 0;
// -5 when the storage is at the limit already, need exceeds it, or memory is short (the store
// is then unchanged but for a possibly moved elem_value).
int16_t lp_grow_storage(int32_t need);

// Releases every array of the store and clears it; nothing happens when nothing is held.
void lp_free();

// Reads the model data file into a fresh store (any store held is released first); outputs m,
// n = nstruct + k and c = nz + 2k and remembers struct_count and struct_elems. Result: 0; -5
// (capacity); -23 file cannot be opened; -24 short or non-numeric file; -25 contradicting
// counts (also pairs after the last terminator); -26 row number outside 0 ... m or repeated in
// one column; -29 sizes beyond the store. On failure no store is held.
int16_t lp_read_model(const char* name, int16_t* m, int16_t* n, int16_t* c);

// Turns the model read into a solvable starting problem: slack columns, non-negative
// right-hand sides, the starting basis, column sums, max_element, and resets the solver's
// counters. Result: 0; -1 a row that can never be met (no positive coefficient for a positive
// right-hand side); -9 a wrong row type.
int16_t lp_prepare(int16_t m, int16_t nstruct, int16_t nz);

// Puts d[t] (widened) into the cost of column crit_columns[t] for every criterion and clears
// last_leaving. Result: 0; -27 (nothing changed) when a column lies outside 1 ... struct_count,
// two criteria share one, or the store is not prepared.
int16_t lp_set_objective(const float* d, const int16_t* crit_columns, int16_t crit_count);

// Copies the basic values of columns 1 ... k into out[0 .. k-1] (single precision, others 0),
// walking the rows in order; rows holding an artificial or sign-flipped variable are skipped.
// Result: 0; -1 when such a variable has a value above lp_zero_level (the LP is infeasible).
int16_t lp_solution(float* out, int16_t k, int16_t m);

// Shared by lp_read_model and goal_read_model: the first line of a model data file.
struct lp_model_counts {
    int32_t nstruct;   // structural columns
    int32_t nz;        // element pairs of the structural columns
    int32_t m;         // rows
    int32_t k;         // inequality rows (types 0 and 2)
};

// Opens a model data file and reads and checks its first line (counts positive, nz >= nstruct,
// k <= m, m within lp_row_limit). Result: 0 with the file open in *f; -23, -24, -25 or -29 with
// nothing left open.
int16_t lp_model_open(const char* name, FILE** f, lp_model_counts* counts);

// Reads the nz pairs into elem_value/elem_row[first ... first+nz-1] and the m pairs into rhs and
// row_type of an allocated store; checks that rows lie in 0 ... m, that no column names a row
// twice, that exactly nstruct terminators end the pairs (the last pair being one) and that k rows
// have type 0 or 2. Uses row_len as scratch. Result: 0, -24, -25 or -26.
int16_t lp_model_read_body(FILE* f, const lp_model_counts* counts, int32_t first);

#endif
