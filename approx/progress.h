// The progress display of the approximation: a one-line table of the counters on standard
// output, refreshed field by field, and dumps of checked facets. Called by the driver and the
// hull update when progress_level allows it.
#ifndef KELVO_APPROX_PROGRESS_H
#define KELVO_APPROX_PROGRESS_H

#include <stdint.h>

#include "approx/polytope.h"

// Field bits of approx_progress.
const int progress_discrepancy = 0x20;  // column 1, "%#14.7G"
const int progress_facets = 0x10;       // column 18, facet_count
const int progress_tops = 0x08;         // column 26, top_count
const int progress_estimated = 0x04;    // column 34, estimated_count
const int progress_all_est = 0x02;      // column 42, all_est
const int progress_all_facets = 0x01;   // column 50, all_facets
const int progress_heading = 0;         // mask: print the heading
const int progress_full = 0x3f;         // mask: all fields, then end the line

// mask 0 prints the heading; 63 prints every field and ends the line; any other mask rewrites
// the selected fields of the current line.
void approx_progress(int mask);

// Prints one facet: its incidence words ("%9lX") and coef values ("%12.4G").
void facet_dump(const facet* f);

#endif
