// The lab program's shared data: the land areas of the two zones, the decision of the goal run,
// the income scale and the criterion maxima. Set by the data entry and the goal run; read by the
// attainable-set run, the results screen and the report.
#ifndef KELVO_LAB_LAB_H
#define KELVO_LAB_LAB_H

#include <stdint.h>

enum {
    decision_count = 33,   // structural variables of the goal LP that make the decision
    lab_criteria = 3,      // criteria of the regional model
    rhs_area_upper = 14,   // right-hand side (row 15) that takes the upper zone's area
    rhs_area_lower = 18    // right-hand side (row 19) that takes the lower zone's area
};

// Land areas at program start, thousand hectares, and the range the data entry keeps them in.
#define area_upper_start 30.0f
#define area_lower_start 10.0f
#define area_min 5.0f
#define area_max 200.0f

extern float area_upper;   // land of the upper zone, thousand ha (data entry field 0)
extern float area_lower;   // land of the lower zone, thousand ha (data entry field 1)
// The areas the set in outputr9.chs was computed for, kept by the attainable-set run. The goal
// run solves with them, and the report and the results screen show them: the entry may have
// changed area_upper and area_lower since (M leaves it without computing), but the decision
// belongs to the set the visualizer showed.
extern float set_area_upper;
extern float set_area_lower;
// decision[0 .. decision_count-1]: the first 33 structural values of the goal LP's optimum.
extern float decision[decision_count];
// 100 divided by the largest value of criterion 1 over the attainable set.
extern float income_scale;
// criterion_max[0 .. lab_criteria-1]: the largest value of each criterion over the vertices of
// outputr9.chs.
extern float criterion_max[lab_criteria];

#endif
