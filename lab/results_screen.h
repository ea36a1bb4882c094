// The results screen: the decision on the region's map with its land pies, criterion bars and
// the political assessment (the levels of the assessment module), then the report on the
// screen. results_screen is run by main_dispatch for main menu items 1, 2 and 3.
#ifndef KELVO_LAB_RESULTS_SCREEN_H
#define KELVO_LAB_RESULTS_SCREEN_H

#include <stdint.h>

// Colours of technologies 1 ... 9 in the pies and legends.
extern const int16_t tech_colour[9];

// Degrees of the pie sector of land v out of area: the whole degrees of v / area x 360 (single
// precision), 0 when v is below 0.00001 or the area is not positive.
int16_t pie_degrees(float v, float area);

// Height in pixels of a bar for value v on a scale of full: the whole part of 40 x v / full,
// clamped to 0 ... 40 (a full scale that is not positive gives 0). *over is set to 1 when the
// bar would have been 41 pixels or more.
int16_t bar_height(float v, float full, int16_t* over);

// Draws the assessment screen of the current decision over the region's map.
void results_draw(void);

// The results stage: the assessment screen and, after a key, the report lab.prn on the screen.
// Shows nothing when no decision was computed for the current attainable set.
void results_screen(void);

#endif
