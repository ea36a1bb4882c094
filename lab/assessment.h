// The assessment of a decision and the text of its report: the political unrest levels and
// the 21 report lines, both from the session's decision, income scale and set areas. Below
// the screens: used by the report writer and the results screen.
#ifndef KELVO_LAB_ASSESSMENT_H
#define KELVO_LAB_ASSESSMENT_H

#include <string>

// Scales of profit and morbidity: profit is shown x10 as a per cent, morbidity against 15.
#define profit_percent 10.0f
#define morbidity_scale 15.0f

// Thresholds of the assessment: a gap between income% and profit% above these makes the group
// that is worse off restless (level 1, level 2); a morbidity above these makes the city
// restless (levels 1, 2, 3).
#define gap_level1 5.0f
#define gap_level2 10.0f
#define morbidity_level1 3.0f
#define morbidity_level2 5.0f
#define morbidity_level3 10.0f

const int report_line_count = 21;   // lines of every report

// The four levels of lab from lab.decision and lab.income_scale (single-precision arithmetic
// throughout).
void assess(void);

// The report of the session's decision, income scale and set areas: 21 lines in UTF-8, each
// ending with LF.
std::string report_text(void);

#endif
