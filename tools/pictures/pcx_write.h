// Writes a canvas as a 16-colour PCX file: version 5, 4 bit planes of 1 bit, run-length
// encoded, the 16-colour palette in the header. Called by the picture generator's main.
#ifndef KELVO_TOOLS_PICTURES_PCX_WRITE_H
#define KELVO_TOOLS_PICTURES_PCX_WRITE_H

#include <stdint.h>

#include <vector>

#include "tools/pictures/canvas.h"

enum {
    pcx_write_ok = 0,
    pcx_write_bad_picture = -1,  // empty, larger than 65536 on a side, or a colour above 15
    pcx_write_failed = -2,       // the file could not be written
};

// The whole file image of picture c with palette pal (16 entries of 8-bit R, G, B) into out.
// Result pcx_write_ok or pcx_write_bad_picture.
int pcx_encode(const canvas& c, const uint8_t pal[48], std::vector<uint8_t>& out);

// Writes picture c with palette pal to the file path (replacing it). Result pcx_write_ok,
// pcx_write_bad_picture or pcx_write_failed (then no half-written file is left at path).
int pcx_write(const canvas& c, const uint8_t pal[48], const char* path);

#endif
