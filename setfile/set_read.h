// kelvo's set-file readers: set_read loads a set file's header, follows its model description to
// the LP columns of the criteria and the model data file, and loads a body into the polytope
// store; set_ranges gives the criterion ranges of a set's points. Called by the attainable-set
// run, the goal run and chstool.
#ifndef KELVO_SETFILE_SET_READ_H
#define KELVO_SETFILE_SET_READ_H

#include <stdint.h>
#include <stdio.h>

// Results of set_read and set_read_body (the positive ones are approx_step's start states).
const int16_t set_start_plain = 1;    // header only, no criterion signed
const int16_t set_start_body = 2;     // a polytope body was loaded: resume it
const int16_t set_start_signed = 4;   // header only, some criterion signed
const int16_t set_no_memory = -5;     // an allocation failed
const int16_t set_failed = -8;        // the file or its description is missing or not valid

// Results of set_ranges.
const int16_t set_ranges_ok = 0;
const int16_t set_ranges_no_file = -1;   // the set file cannot be opened
const int16_t set_ranges_memory = -2;    // an allocation failed (the caller beeps)
const int16_t set_ranges_bad = -3;       // the file has no usable body: header only, no points,
                                         // truncated, malformed, or more criteria than cap

const char set_any_model[] = "nul";      // model type that accepts any description's type
const int set_data_name_size = 80;       // room for the model data file name set_read hands out

// Reads the set file at path (name shorter than 40 bytes) and its model description: sets
// crit_count, crit_sign, columns[0 .. k-1] (the LP column of each criterion; pass crit_columns)
// and data_name (set_data_name_size bytes), and loads any body into the polytope store; the
// previous polytope is released first. model_type must equal the description's type unless it
// is "nul"; the description is looked up in the current directory. Failures are recorded in
// set_last_failure and, unless set_print_failures is 0, print their set-file message on standard
// output without a newline. Result: 1 or 4 (header only, without or with signs), 2 (body
// loaded), -5, -8.
int16_t set_read(const char* path, const char* model_type, char* data_name, int16_t* columns);

// Loads the separator and body that follow a header of crit_count criteria into the polytope
// store (approx_reset done, crit_sign set) and closes f. Result: 2; 1 or 4 when the file has no
// body; -5; -8 with its message printed.
int16_t set_read_body(FILE* f);

// Puts the smallest and largest value of each criterion over the stored points of the set file
// at path into minima[0 .. k-1] and maxima[0 .. k-1]; entries up to cap start at 1e10 and -1e10.
// The checksum is not verified. Result: 0, -1, -2 or -3 (above).
int16_t set_ranges(const char* path, float* minima, float* maxima, int cap);

#endif
