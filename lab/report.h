// The printed report of a decision: lab.prn in code page 866 with CR LF line ends, as it has
// always been printed and handed in, and the same report in lab.txt in UTF-8 with LF line ends
// for today's editors. Called by the goal run; the results screen shows lab.prn. The text
// comes from the assessment module (report_text).
#ifndef KELVO_LAB_REPORT_H
#define KELVO_LAB_REPORT_H

#include <stdint.h>

// Results of write_report.
const int16_t report_ok = 0;
const int16_t report_no_prn = -1;   // lab.prn could not be written (an older one is kept)
const int16_t report_no_txt = -2;   // lab.prn was written, lab.txt could not be

// Copies values[0 .. 32] into lab.decision, computes the assessment levels (assess) and writes
// lab.prn and lab.txt, each replacing its old file only once completely written. Result: 0,
// -1 or -2 (above).
int16_t write_report(const float* values);

#endif
