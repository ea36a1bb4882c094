// gorix4m from its entry to the main loop and back: graphics start-up, title screen, the
// command-line switches (set loading, view settings, run settings), the view settings file
// written at the end and the return to text mode. Called by gorix4m's main and the tests.
#ifndef KELVO_VIZ_STARTUP_H
#define KELVO_VIZ_STARTUP_H

#include <stdint.h>

enum {
    goal_name_max = 17,    // characters of a /FF goal file name
    palette2_digits = 12,  // colours a /C switch gives
    gorix_exit_ok = 0,
    gorix_exit_no_font = 1  // ega.fnt cannot be loaded
};

// Results of parse_switches.
enum : int16_t {
    switches_ok = 0,
    switches_set_unreadable = 1,  // the set file of a /s switch cannot be read
    switches_none = -10,          // no argument at all
    switches_too_long = -11       // a /s name over 12 or a /FF name over 17 characters
};

// Run settings of the command line.
extern int16_t exit_after_goal;           // /x: the main loop ends after the first written goal
extern int16_t use_detected_mode;         // /vga: the detected video mode instead of EGA
extern char goal_file_name[goal_name_max + 1];   // "fix_file.dat" unless /FF names another
extern const char* view_settings_path;    // the text after /m, null without /m

// The three fonts of gorix4m: ega.fnt (8 x 14), cga.fnt (8 x 8), cga_ver.fnt (turned upwards).
enum { viz_font_main = 0, viz_font_small = 1, viz_font_vertical = 2 };

// Makes one of the three fonts current (a font that was not loaded leaves the current one).
void select_viz_font(int16_t which);
// The character height of one of the fonts (8 when it was not loaded).
int16_t viz_font_height(int16_t which);
// Loads the three fonts. Result 0, or -1 when ega.fnt cannot be loaded.
int16_t load_viz_fonts(void);

// Puts the run settings back to their defaults (tests run the parser more than once).
void startup_reset(void);

// Reads the switches of argv[1 .. argc-1]: first every /s (sets loaded), then the others in
// command-line order. Result: switches_ok, switches_set_unreadable (the record gets state 3),
// switches_none or switches_too_long (nothing is loaded then).
int16_t parse_switches(int argc, char** argv);

// Writes the view settings of set record 0 to path. Result 0; -1 when the file cannot be
// written (nothing is left behind) or set record 0 holds no loaded set.
int16_t save_view_settings(const char* path);

// The whole program between the platform's start and stop. Result: the exit status.
int gorix_main(int argc, char** argv);

#endif
