// The lab program from start to end: graphics and font, the title screen, the introduction
// texts, the main menu loop, the closing text and the farewell box. Called by kelvo's main.
#ifndef KELVO_LAB_LAB_RUN_H
#define KELVO_LAB_LAB_RUN_H

// Exit statuses of the lab program.
enum {
    lab_exit_ok = 0,     // normal end through the exit item
    lab_exit_fatal = 1   // the font cannot be loaded, the main menu cannot be made, the set
                         // file or the model cannot be read, or an LP fails
};

// The loaded ega.fnt, the lab's only font (null before start-up has loaded it).
extern const void* lab_font;

// Runs the lab. Result: the program's exit status (lab_exit_*).
int lab_run(void);

// Ends the program after a failure a stage cannot go on from (an unreadable set file or model,
// an LP failure): back to text mode, what failed on standard error, exit status lab_exit_fatal.
[[noreturn]] void lab_fatal(const char* what);

// The end of the lab after its main menu: the closing text, the farewell box wiped from its
// edges inwards (about half a second in a window), and text mode.
void lab_closing(void);

#endif
