// chstool: the command-line companion for teachers and tests. One file per command; each takes
// the arguments after the command's name and returns the program's exit status.
#ifndef KELVO_CHSTOOL_CHSTOOL_H
#define KELVO_CHSTOOL_CHSTOOL_H

#include <stdint.h>

// chstool solve MODEL [--rhs ROW=VALUE]... [--objective COL=W[,COL=W...]]... [--verbose N]
int chs_solve(int argc, char** argv);
// chstool approx INPUT.chs OUTPUT.chs [--rhs ROW=VALUE]... [--precision P] [--vertex-limit N]
//                [--facet-check] [--progress LEVEL] [--resume] [--lp-start HOW] [--tolerance HOW]
int chs_approx(int argc, char** argv);
// chstool goal SET.chs --goal G1,G2,... [--signs S1,S2,...] [--rhs ROW=VALUE]...
int chs_goal(int argc, char** argv);
// chstool dump SET.chs
int chs_dump(int argc, char** argv);
// chstool check SET.chs [--reach] [--within P] [--rhs ROW=VALUE]...
int chs_check(int argc, char** argv);
// chstool map SET.chs OUT.png [--axes XYS] [--layout 1|3|9|large] [--at V]... [--palette N]
int chs_map(int argc, char** argv);
// chstool variants UP/LOW... [--dir DIR] [--markdown ru|en]
int chs_variants(int argc, char** argv);
// chstool class DIR... [--all] [--csv] [--map OUTDIR] [--model DIR] [--lang ru|en]
int chs_class(int argc, char** argv);
// chstool slices SET.chs [--axes XYS] [--at V]... [--box XLO,XHI,YLO,YHI]
int chs_slices(int argc, char** argv);

// Messages and exit statuses (args.cpp). Every error goes to standard error as
// "chstool: COMMAND: WHAT: REASON"; results go to standard output.
const int chs_exit_ok = 0;       // the command did what was asked
const int chs_exit_failed = 1;   // a usage error, unreadable input, a failed run, a rejected file

// Prints "chstool: cmd: " and the formatted text with a newline on standard error. Result 1.
int chs_error(const char* cmd, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Words the failure set_read or set_write recorded (set_last_failure) on standard error;
// set_path is the set file whose description or model was being followed. Result 1.
int chs_set_error(const char* cmd, const char* set_path);

// Words a failure of lp_read_model or goal_read_model for the model data file data_name named
// by the description of set_path; sys_error is errno right after the call. Result 1.
int chs_model_error(const char* cmd, const char* data_name, const char* set_path, int16_t code,
                    int sys_error);

// Words a failure (code, as load_set and load_set_file return it) of the visualizer's loading
// of the set file opened at path (named shown to the user) and of its model description
// <description>.mcd, read from the current directory (the caller has made it the set's). Result 1.
int chs_viz_load_error(const char* cmd, const char* shown, const char* path, const char* description,
                       int16_t code);

// Shared argument parsing (args.cpp).

// One --rhs ROW=VALUE: a 1-based model row and its new right-hand side.
struct chs_rhs {
    long row;
    double value;
};

// The whole number in s[0 .. end-1] (end null: up to the terminator); 1 when it is exactly one.
int chs_parse_long(const char* s, const char* end, long* v);

// The finite real in s[0 .. end-1] (end null: up to the terminator); 1 when it is exactly one.
int chs_parse_double(const char* s, const char* end, double* v);

// "ROW=VALUE" into e; 1 when well formed.
int chs_parse_rhs(const char* s, chs_rhs* e);

// Writes the n edits into the loaded store's right-hand sides, rows 1 ... rows. Result 0; 1
// with a message on standard error naming cmd when a row lies outside.
int chs_apply_rhs(const chs_rhs* e, int n, long rows, const char* cmd);

struct set_header;
struct set_body;

// Opens and parses a set file for the command cmd (dump, check); says what is wrong on standard
// error and returns 1 on a failure, else 0. *has_body is 0 for a header-only file. (dump.cpp)
int chs_load_set(const char* cmd, const char* path, set_header* h, set_body* b, int* has_body);

// A criterion name (code page 866 in the file) in UTF-8 for the terminal; a static buffer.
// (dump.cpp)
const char* chs_name_text(const char* name);

// The lab's attainable set for the areas, computed as the lab computes it in the scratch
// directory work from the model files of the lab directory dir (inlabr9.chs, outputr9.mc0,
// outputr9.mcd and the model data they name; with english their English forms inlabe9.chs,
// outpute9.mc0, outpute9.mcd), with the description made from the template for the set's income
// scale; work stays the current directory. *income_scale: 100 / the highest income; data_name
// (set_data_name_size bytes) and columns (3) the model's file and criterion columns. Result 0,
// or 1 with a message naming cmd on standard error. (variants.cpp)
int chs_lab_set(const char* cmd, const char* dir, const char* work, float up, float low, int english,
                float* income_scale, char* data_name, int16_t* columns);

// Removes the scratch directory work and the files in it. (variants.cpp)
void chs_scratch_remove(const char* work);

#endif
