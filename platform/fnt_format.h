// The layout of our .fnt font files (ega.fnt, cga.fnt, cga_ver.fnt): a 16-byte head and the
// glyph bitmaps. Written by the font generator in tools/fonts, read by the EGA driver.
#ifndef KELVO_PLATFORM_FNT_FORMAT_H
#define KELVO_PLATFORM_FNT_FORMAT_H

#include <stdint.h>

// Head, bytes 0-15:
//   0-3  "KFNT"
//   4    glyph width in pixels (always 8)
//   5    glyph height in pixels (1-32)
//   6    kind: fnt_upright, or fnt_turned (glyphs turned a quarter turn for upward text)
//   7    0
//   8-9  number of glyphs, little-endian (256: one per code-page-866 byte)
//   10-15 0
// Then glyph c, row r (0 at the top) at byte fnt_head_size + c * height + r; bit 7 of a row
// is its leftmost pixel.
enum {
    fnt_head_size = 16,
    fnt_max_height = 32,
    fnt_glyphs = 256,
    fnt_upright = 0,
    fnt_turned = 1,
};

static const char fnt_magic[4] = {'K', 'F', 'N', 'T'};

#endif
