// The lab program's shared data, defined once. Read and set by the lab's stages.
#include "lab/lab.h"

float area_upper = area_upper_start;
float area_lower = area_lower_start;
float set_area_upper = area_upper_start;
float set_area_lower = area_lower_start;
float decision[decision_count];
float income_scale = 0.0f;
float criterion_max[lab_criteria];
