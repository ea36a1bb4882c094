// gorix4m's command line and its view settings file: the switches (set loading, view
// settings, run settings) and the file written when a run ends. Called by gorix_main and the
// tests.
#ifndef KELVO_VIZ_STARTUP_H
#define KELVO_VIZ_STARTUP_H

#include <stdint.h>

#include "viz/session.h"

enum {
    palette2_digits = 12   // colours a /C switch gives
};

// Results of parse_switches.
enum : int16_t {
    switches_ok = 0,
    switches_set_unreadable = 1,  // the set file of a /s switch cannot be read
    switches_none = -10,          // no argument at all
    switches_too_long = -11       // a /s name over 12 or a /FF name over 17 characters
};


// Puts the run settings back to their defaults (tests run the parser more than once).
void startup_reset(void);

// Reads the switches of argv[1 .. argc-1]: first every /s (sets loaded), then the others in
// command-line order. Result: switches_ok, switches_set_unreadable (the record gets state 3),
// switches_none or switches_too_long (nothing is loaded then).
int16_t parse_switches(int argc, char** argv);

// Writes the view settings of set record 0 to path. Result 0; -1 when the file cannot be
// written (nothing is left behind) or set record 0 holds no loaded set.
int16_t save_view_settings(const char* path);

#endif
