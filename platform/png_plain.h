// Indexed PNG pictures written without a compression library: the image data go into stored
// (uncompressed) deflate blocks, which every PNG reader accepts. Used for shots where libpng
// is not at hand (the web build).
#ifndef KELVO_PLATFORM_PNG_PLAIN_H
#define KELVO_PLATFORM_PNG_PLAIN_H

#include <stdint.h>
#include <stdio.h>

// Writes a w x h picture of 8-bit palette indexes (row by row) with colors palette entries
// (R, G, B) to f. Result 0, or -1 when a write failed or the sizes are out of range.
int png_plain_write(FILE* f, const uint8_t* indexes, int w, int h, const uint8_t (*palette)[3],
                    int colors);

#endif
