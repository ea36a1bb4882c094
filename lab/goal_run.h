// The goal run: the model description for the visualizer, the visualizer started on the
// attainable set, the goal it fixes, and the decision for that goal with its report. Run by
// main_dispatch for main menu items 1 and 2.
#ifndef KELVO_LAB_GOAL_RUN_H
#define KELVO_LAB_GOAL_RUN_H

#include <stdint.h>

#include "lab/lab.h"
#include "lab/visualizer.h"

// Files of the goal run, in the current directory.
#define goal_set_file lab_set_file
#define goal_template_file "outputr9.mc0"
#define goal_description_file "outputr9.mcd"
#define goal_file "fix_file.dat"

// The goal tolerance handed to the goal LP.
#define goal_tolerance 0.001f

// Lines of the description template; line 4 (index 3) receives the income scale.
enum { template_lines = 11, template_scale_line = 3, template_line_max = 78 };

// Results of make_mcd.
const int16_t mcd_ok = 0;
const int16_t mcd_no_template = -1;   // the template is missing or has fewer than 11 lines
const int16_t mcd_long_line = -2;     // a template line longer than 78 characters, or line 4
                                      // with the scale longer than 79
const int16_t mcd_no_write = -3;      // the description could not be written

// Results of goal_file_read.
const int16_t goal_read_ok = 0;
const int16_t goal_read_none = -1;    // the goal file cannot be opened: no goal was fixed
const int16_t goal_read_bad = -2;     // fewer than k numbers, or one that is not finite

// The visualizer's exact command line, argv[0] first.
extern const char* const visualizer_args[7];

// Writes the model description outputr9.mcd from the template outputr9.mc0: the same lines,
// line 4 with its line break replaced by two blanks, scale formatted with "%f" and a line
// break. Result 0, -1, -2 or -3 (above); on failure no description is written.
int16_t make_mcd(float scale);

// Reads k numbers (white space between them) from the goal file at path into goal[0 .. k-1].
// Result 0, -1 or -2 (above); on -2 goal is unchanged.
int16_t goal_file_read(const char* path, float* goal, int k);

// Runs the visualizer and computes the decision for its goal, writing the report. Result 1 when
// a decision was computed, 0 otherwise (a message box said why, unless the attainable set is
// missing); decision and the report then keep the last successful run's.
int16_t goal_run(void);

#endif
