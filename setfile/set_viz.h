// gorix4m's set-file readers: read_set_file fills the set data block from a binary set file or
// its plain-text variant, read_criteria_file the description block from a model description.
// Called by the visualizer's set loading and by the tests.
#ifndef KELVO_SETFILE_SET_VIZ_H
#define KELVO_SETFILE_SET_VIZ_H

#include <stdint.h>

#include "approx/polytope.h"

// Results of both readers.
enum : int16_t {
    set_viz_ok = 0,
    set_viz_no_file = -1,    // the file cannot be opened
    set_viz_memory = -2,     // an allocation failed (the caller beeps)
    set_viz_empty = -3,      // the set file is empty
    set_viz_bad = -4,        // the file is truncated or malformed: lines of 80 characters or
                             // more, names over 9 characters, a count out of range, counts that
                             // do not match the bytes, owners or incidence out of range
    set_viz_checksum = -7    // the facet arrays do not match the stored checksum
};

const int set_base_size = 11;   // a description base name: at most 10 characters

// The set data block: one set as stored. Arrays are released by set_data_free.
struct set_data {
    int16_t crit_count;                              // n, criteria (1 ... approx_max_criteria)
    char names[approx_max_criteria][12];             // names[0 .. n-1], at most 9 characters
    int16_t facet_count;                             // m, facets
    int16_t word1;                                   // the field after m (1)
    int16_t point_count;                             // v, stored points (vertices first, then
                                                     // the facets' support points)
    int16_t word2;                                   // the field after v (1)
    int16_t top_count;                               // vertex identifiers issued
    float max_inconsistency;                         // stored parameter
    float min_extent;                                // stored parameter
    float* facets;     // facets[r * m + j], rows r = 0 ... n-1 the coefficient of criterion r,
                       // row n the constant term: y lies in the set when every facet's
                       // sum_r facets[r*m+j]*y_r + facets[n*m+j] <= 0; (n+1)*m floats
    float* estimates;  // estimates[0 .. m-1], the facets' estimates
    float* points;     // points[c * v + p], criterion c of point p; n*v floats
    char stamp[32];    // the file's modification time, "%u/%u/%u %u:%u:%u\n"
};

// Reads the set file at path into *d (released first) and the description's base name into
// base (set_base_size bytes): for a binary set file the characters of line 2's name before the
// last "." of its own file name, for the plain-text variant the same of the set file's name.
// Result: 0, -1, -2, -3, -4 or -7 (above); on failure *d holds no arrays.
int16_t read_set_file(const char* path, set_data* d, char* base);

// Releases the arrays of *d and clears it.
void set_data_free(set_data* d);

// One described variable of a model description.
struct crit_entry {
    char better;        // the second character of the entry's flag token ('+', '-' or 0)
    int16_t column;     // the LP column number
    char name[10];      // at most 9 characters
    char unit[11];      // the first 10 characters between "(" and ")"
    char decimals[3];   // the first 2 characters of the decimals token
    float scale;        // shown value = criterion value * scale
    char text[39];      // the first 38 characters of the description line
};

// The description block.
struct crit_description {
    char title[31];          // the first 30 characters of the title line
    int16_t entry_count;     // described variables
    crit_entry* entries;     // entries[0 .. entry_count-1]
    int16_t named_position;  // 1-based entry whose name the last line's first token gives, 0 none
};

// Reads the model description at path into *d (released first). Result: 0, -1, -2 or -4
// (a malformed entry, an odd number of entry lines, an over-long line); on failure *d is empty.
int16_t read_criteria_file(const char* path, crit_description* d);

// Releases the entries of *d and clears it.
void crit_description_free(crit_description* d);

#endif
