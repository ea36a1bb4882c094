// The lab's session: one record holding everything the stages hand each other during one run
// of the lab (the land areas, the set's areas, the decision, its assessment levels, the income
// scale, the criterion maxima, the main menu with the stage state, the data entry's fields,
// the font, and a failure that ends the lab). Set by the data entry, the attainable-set run and
// the goal run; read by the goal run, the results screen and the report. It includes nothing
// of the lab's stages or screens: every lab module may use it.
#ifndef KELVO_LAB_LAB_H
#define KELVO_LAB_LAB_H

#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#include "menu/chmenu.h"

enum {
    decision_count = 33,   // structural variables of the goal LP that make the decision
    lab_criteria = 3,      // criteria of the regional model
    rhs_area_upper = 14,   // right-hand side (row 15) that takes the upper zone's area
    rhs_area_lower = 18,   // right-hand side (row 19) that takes the lower zone's area
    lab_main_items = 5,    // items of the main menu
    lab_entry_fields = 2,  // fields of the data entry
    lab_entry_text_size = 20   // bytes of a data entry field's text
};

// Land areas at program start, thousand hectares, and the range the data entry keeps them in.
#define area_upper_start 30.0f
#define area_lower_start 10.0f
#define area_min 5.0f
#define area_max 200.0f

// The attainable set of the session, written by the attainable-set run, read by the goal run.
#define lab_set_file "outputr9.chs"

// The set file a decision was computed for, as the file system identifies it.
struct lab_set_identity {
    int known;               // 0 until a decision was computed
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime;
};

// The session of one run of the lab.
struct lab_session {
    float area_upper;   // land of the upper zone, thousand ha (data entry field 0)
    float area_lower;   // land of the lower zone, thousand ha (data entry field 1)
    // The areas the set in outputr9.chs was computed for, kept by the attainable-set run. The
    // goal run solves with them, and the report and the results screen show them: the entry
    // may have changed area_upper and area_lower since (M leaves it without computing), but
    // the decision belongs to the set the visualizer showed.
    float set_area_upper;
    float set_area_lower;
    // decision[0 .. decision_count-1]: the first 33 structural values of the goal LP's optimum.
    float decision[decision_count];
    // 100 divided by the largest value of criterion 1 over the attainable set.
    float income_scale;
    // criterion_max[0 .. lab_criteria-1]: the largest value of each criterion over the vertices
    // of outputr9.chs.
    float criterion_max[lab_criteria];
    // Assessment levels of the decision, computed by assess when its report is written.
    int16_t farmer_unrest;     // 0, 1, 2: unrest among farmers
    int16_t business_unrest;   // 0, 1, 2: unrest among businessmen
    int16_t city_unrest;       // 0 ... 3: unrest in the city
    int16_t unrest_total;      // the sum of the three; 0 means nobody is restless
    // 1 when lab.prn holds the report of the decision, 0 when it could not be written.
    int16_t report_written;
    // The set file the decision belongs to (lab_decision_current).
    lab_set_identity decision_set;
    // The main menu; its enabled flags and current item carry the stage state between runs.
    chmenu main_menu;
    // The key that ended the last data entry ("M" or "m": back to the main menu).
    int16_t entry_last_key;
    // entry_texts[f]: what data entry field f shows and the line editor edits.
    char entry_texts[lab_entry_fields][lab_entry_text_size];
    // The loaded ega.fnt, the lab's only font (null before start-up has loaded it).
    const void* font;
    // What failed when a stage cannot go on (an unreadable set file or model, an LP failure);
    // null while the lab runs on. The stage that sets it returns at once, the main menu ends,
    // and the lab ends with its fatal exit status.
    const char* fatal;
};

// The lab's one session.
extern lab_session lab;

// Puts the session to its start: the start areas, no decision, no failure.
void lab_reset(void);

// Notes that the current decision was computed for the set file at path as it is now.
void lab_decision_taken(const char* path);

// 1 when a decision was computed for the set that the file at path holds now, 0 when none was
// or the set has been computed again since.
int16_t lab_decision_current(const char* path);

#endif
