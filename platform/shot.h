// Shots: the screen written as a 640 x 350 PNG, 8-bit indexed, with the current 16 palette
// entries as its palette, so that a pixel's index is its colour number. Taken by the key
// script (shot:NAME, PROGRAM-end.png) and by tests.
#ifndef KELVO_PLATFORM_SHOT_H
#define KELVO_PLATFORM_SHOT_H

#include <stdio.h>

// Writes the screen as seen (framebuffer and pointer sprite) to the open stream f, height rows
// tall, each the nearest screen row (ega_height: the screen as it is; 480: stretched to the
// 4:3 shape of its monitor). The caller closes f. Result 0, or -1 with errno set.
int shot_write_file(FILE* f, int height);

// Writes the screen as seen (framebuffer and pointer sprite) to the file path.
// Result 0, or -1 with errno set when the file cannot be written.
int shot_write(const char* path);

// Writes the screen to NAME.png in the shots directory (KELVO_SHOTS, default the current
// directory), creating that directory when it is missing. Result 0, or -1 after the message
// "PROGRAM: cannot write the shot PATH: REASON" on standard error.
int shot_take(const char* name);

#endif
