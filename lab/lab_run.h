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

// Runs the lab on a fresh session. Result: the program's exit status (lab_exit_*); after a
// failure a stage cannot go on from (lab.fatal) the screen is back in text mode and what
// failed is on standard error.
int lab_run(void);

// The end of the lab after its main menu: the closing text, the farewell box wiped from its
// edges inwards (about half a second in a window), and text mode.
void lab_closing(void);

#endif
