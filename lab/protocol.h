// The protocol a teacher collects: every goal run appends one block to protocol.txt in the lab
// directory (UTF-8, LF), with the student's name, the time, the areas, the goal as fixed, the
// decision and the assessment as the results screen shows it. chstool class reads these blocks
// back, so the layout below is fixed:
//
//   --- goal run
//   student:    NAME
//   time:       YYYY-MM-DD HH:MM:SS
//   areas:      upper 30.0, lower 10.0 (thousand ha)
//   goal:       income 74.5 %, profit 74.5 %, morbidity 2.80
//   decision:   income 74.50 %, profit 74.51 %, morbidity 2.80, release 58.64 m3/s
//   levels:     farmers 0, businessmen 0, city 0
//   assessment: one such line per line of the assessment shown (the good politician's two
//               lines when nobody is restless)
//   (an empty line)
//
// Called by the goal run.
#ifndef KELVO_LAB_PROTOCOL_H
#define KELVO_LAB_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

const char protocol_file[] = "protocol.txt";
const char protocol_student_file[] = "student.txt";   // the name the launcher keeps
const size_t protocol_name_max = 80;                   // characters of a name kept
const size_t protocol_name_bytes = protocol_name_max * 4 + 1;   // room for them in UTF-8

// One goal run.
struct protocol_entry {
    const char* student;           // UTF-8; empty when unknown
    float area_upper, area_lower;  // thousand ha
    float goal[3];                 // income %, profit %, morbidity, as the goal was fixed
    float decision[3];             // income %, profit %, morbidity of the decision
    float release;                 // m3/s
    int16_t levels[3];             // unrest of farmers, businessmen, city
    const char* const* lines;      // the assessment's lines as shown, UTF-8, top to bottom
    int line_count;
};

// The student's name into out (cap bytes, UTF-8): KELVO_STUDENT when set, else the first line of
// student.txt in the current directory, else empty. Control characters become blanks.
void protocol_student(char* out, size_t cap);

// The assessment's lines for the unrest levels as the results screen shows them, top to bottom,
// in the lab's language (lang_text), without their padding blanks, into out[0 .. cap-1]
// (static texts). Result: the count.
int protocol_assessment(int16_t farmers, int16_t business, int16_t city, const char** out, int cap);

// Appends the block of e to the protocol file at path. Result 0, or -1 when it cannot be
// written (the lab goes on; the protocol is a record, not a result).
int16_t protocol_append(const char* path, const protocol_entry* e);

#endif
