// The CHS set-file format: its constants, the set-file messages, the whole-line reader and the
// parsers of the text header and of the binary body that every reader shares. Used by the
// writer, kelvo's and gorix4m's readers (setfile/) and chstool's dump and check.
#ifndef KELVO_SETFILE_SET_FORMAT_H
#define KELVO_SETFILE_SET_FORMAT_H

#include <stdint.h>
#include <stdio.h>

#include "approx/polytope.h"

// ---- format constants ---------------------------------------------------------------------------
extern const char set_magic[];            // "*QUORVALIS#CHS-file#3.1*", first token of line 1
const int set_magic_length = 24;          // gorix4m compares this many characters of line 1
const int set_separator = 0x1A;           // the byte between the header and the body
const int set_line_max = 79;              // header lines are shorter than 80 characters
const int set_line_size = 82;             // a header line with CR LF and its terminator fits
const int set_text_line_max = 255;        // longest line of a model description file
const int set_text_line_size = 258;       // such a line with CR LF and its terminator
const int set_name_max = 9;               // criterion and variable names
const int set_name_size = 12;             // room for a name (gorix4m's record keeps up to 11)
const int set_token_size = 80;            // description and data file names, model types
const int set_body_header_bytes = 28;     // F, 1, V, 1, T, 0, two reals, checksum, reserved
const int16_t set_crit_limit = approx_max_criteria;  // largest criterion count read

// ---- set-file messages --------------------------------------------------------------------------
enum : int16_t {
    set_msg_open = 0,     // "Не могу открыть файл" / "Could not open file"
    set_msg_data = 1,     // "Неверные данные" / "Data are incorrect"
    set_msg_facet = 2,    // "Нет грани" / "No facet number"
    set_msg_disk = 3,     // "Мало места на диске" / "Disk full"
    set_msg_format = 4,   // "Неверный формат файла" / "File format is not correct"
    set_msg_few = 5,      // "Мало критериев" / "Too few criteria"
    set_msg_absent = 6,   // "отсутствует" / "is absent"
    set_msg_model = 7     // "Неверный тип модели" / "Incorrect model type"
};
const int16_t set_message_count = 8;

// Text of set-file message 0 ... 7 in approx_language (Russian in code page 866); "" otherwise.
const char* set_message(int16_t number);

// ---- the last failure ---------------------------------------------------------------------------
// set_read and set_write print their failures on standard output, as the lab has always shown
// them; a caller with a terminal of its own (chstool) turns that off and words the failure
// itself from this record.
const int set_failure_name_size = 256;
struct set_failure {
    int16_t message;                    // set-file message number, -1 before any failure
    const char* role;                   // the file at fault: "set file", "model description", ...
    char name[set_failure_name_size];   // its name as given (cut to fit)
    char detail[64];                    // what the message names besides: a criterion, a facet
    int sys_error;                      // errno of the failed call; 0 when the content was at fault
};
extern set_failure set_last_failure;
extern int16_t set_print_failures;      // 1 (at start): failures are printed; 0: only recorded

// Records a failure in set_last_failure (detail may be null).
void set_note_failure(int16_t message, const char* role, const char* name, const char* detail,
                      int sys_error);

// ---- lines and tokens ---------------------------------------------------------------------------
const int set_line_eof = 0;     // set_read_line: end of file, nothing read
const int set_line_long = -1;   // set_read_line: the line is longer than allowed or holds a NUL

// Reads one whole line (ending with LF, CR LF, or the end of the file) into buf, line end
// included and terminated; size must exceed max + 2. Result: the bytes read (>= 1),
// set_line_eof, or set_line_long when the line without its end exceeds max characters or holds
// a NUL byte (the file is then left inside that line).
int set_read_line(FILE* f, char* buf, int size, int max);

// Cuts the line end (LF or CR LF) off a line read by set_read_line; result: the length left.
int set_line_cut(char* line);

// Takes the next whitespace-separated token from *s into out[0 .. size-1] and advances *s past
// it. Result: the token's length; 0 when the text holds no further token; -1 when the token
// does not fit (out then holds "").
int set_next_token(const char** s, char* out, int size);

// ---- header -------------------------------------------------------------------------------------
// The text header of a set file, as every reader sees it.
struct set_header {
    char description[set_token_size];   // first token of line 2: the model description file
    int16_t crit_count;                 // k, from line 3, 1 ... set_crit_limit
    char names[set_crit_limit][set_name_size];  // names[0 .. k-1], at most set_name_max chars
    int16_t signs[set_crit_limit];      // signs[0 .. k-1]: +1 for a "+" token, -1 for "-", else 0
    int16_t signed_count;               // criteria with a non-zero sign
};

// Results of set_header_read.
enum : int16_t {
    set_header_ok = 0,
    set_header_magic = -1,   // line 1 does not start with the magic (message 4)
    set_header_bad = -2,     // a line missing, too long, a name too long, k not a number or
                             // above set_crit_limit, a line 2 without a token (message 4)
    set_header_few = -3      // k < 1 (message 5)
};

// Reads the k + 3 header lines of a set file opened in binary mode, each as a whole line, and
// leaves the file right after the line end of line k+3. exact_magic 1: the first token of line 1
// must equal the magic (kelvo); 0: line 1 must begin with its 24 characters (gorix4m).
int16_t set_header_read(FILE* f, set_header* h, int exact_magic);

// ---- body ---------------------------------------------------------------------------------------
// A binary body exactly as stored. Arrays are obtained by set_body_read, released by
// set_body_free.
struct set_body {
    int16_t crit_count;          // k
    int16_t facet_count;         // F
    int16_t word1;               // the field after F (1 in a sound body)
    int16_t point_count;         // V, vertices plus attached support points
    int16_t word2;               // the field after V (1 in a sound body)
    int16_t top_count;           // T, vertex identifiers issued
    int16_t reserved16;          // the field after T (0)
    float max_inconsistency;     // as stored
    float min_extent;            // as stored
    uint32_t checksum_stored;    // as stored
    uint32_t checksum_computed;  // the sum over the facet arrays as read
    uint32_t reserved32;         // the word after the checksum (0)
    int16_t word_count;          // W = ceil(T / 32), incidence words per facet
    float* facets;               // facets[j * F + f], j = 0 ... k+1 in file order (normal
                                 // components 1 ... k, offset, estimate); f = facet 0 ... F-1
    float* points;               // points[c * V + p], c = criterion 0 ... k-1, p = point 0 ... V-1
    int16_t* owners;             // owners[0 .. V-1]: -1 vertex, else 1-based owning facet
    uint32_t* incidence;         // incidence[w * F + f], w = 0 ... W-1
    int16_t bad_owner;           // the owner number that set_body_read refused (set_body_owner)
};

// Results of set_body_read.
enum : int16_t {
    set_body_ok = 0,
    set_body_none = 1,       // the file ends at the separator or right after the header
    set_body_counts = -1,    // the consistency rule fails or a count is negative (message 1)
    set_body_size = -2,      // the bytes left do not match the counts (message 4)
    set_body_owner = -3,     // an owner outside -1, 1 ... F (message 2 with bad_owner)
    set_body_data = -4,      // a value that is not finite, two points owned by one facet, or an
                             // incidence bit at or beyond T (message 1)
    set_body_memory = -5     // an array could not be obtained
};

// Reads the separator and the body that follows a header of k criteria, checking counts
// against the bytes left, owners, values and incidence; computes the checksum but leaves its
// judgement to the caller. On any result but set_body_ok the body holds no arrays; the two
// checksums are valid with set_body_ok, set_body_owner and set_body_data (a damaged facet
// value can make either of the last two, and is a checksum failure first:
// set_body_checksum_failed).
int16_t set_body_read(FILE* f, int16_t k, set_body* b);

// True when r (a result of set_body_read for b) comes with a checksum that does not match the
// facet arrays: the readers report that before any fault of values or owners.
int set_body_checksum_failed(const set_body* b, int16_t r);

// Releases the arrays of b (any of them may be null).
void set_body_free(set_body* b);

// The coef index (0 estimate, 1 offset, 2 ... k+1 normal) that file array j (0 ... k+1) holds.
int set_coef_of_array(int j, int k);

// Adds count values, in file order from position first of the whole facet sequence, to the
// checksum: odd positions (1st, 3rd, ...) as they are, even ones shifted right by one bit.
uint32_t set_checksum_add(uint32_t sum, const float* values, long count, long first);

// Little-endian writes; each result is 1 when the bytes were written, else 0.
int set_put_u16(FILE* f, uint16_t v);
int set_put_u32(FILE* f, uint32_t v);
int set_put_float(FILE* f, float v);

#endif
