// Build-time font generator: turns a code-page-866 console font (PSF 1 or 2, gzip'd or not,
// 8 pixels wide) into a .fnt file of ours, optionally with every glyph turned a quarter turn
// counter-clockwise for upward text. Run by the build for ega.fnt, cga.fnt and cga_ver.fnt.
//   mkfnt INPUT.psf.gz OUTPUT.fnt [--turned]
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "platform/fnt_format.h"

static int fail(const char* what, const char* path) {
    fprintf(stderr, "mkfnt: %s: %s\n", path, what);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && strcmp(argv[3], "--turned") != 0)) {
        fprintf(stderr, "usage: mkfnt INPUT.psf[.gz] OUTPUT.fnt [--turned]\n");
        return 2;
    }
    int turned = argc == 4;
    gzFile in = gzopen(argv[1], "rb");
    if (!in) return fail("cannot open the console font (is the console-data package installed?)", argv[1]);
    std::vector<unsigned char> data;
    unsigned char buf[8192];
    int n;
    while ((n = gzread(in, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(in);
    if (n < 0) return fail("cannot read the console font", argv[1]);

    size_t head = 0, glyph_bytes = 0, count = 0, height = 0, width = 8;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {  // PSF 1
        head = 4;
        height = data[3];
        glyph_bytes = height;
        count = (data[2] & 1) ? 512 : 256;
    } else if (data.size() >= 32 && data[0] == 0x72 && data[1] == 0xb5 && data[2] == 0x4a && data[3] == 0x86) {
        auto u32 = [&](size_t o) {
            return (size_t)data[o] | (size_t)data[o + 1] << 8 | (size_t)data[o + 2] << 16 | (size_t)data[o + 3] << 24;
        };
        head = u32(8);
        count = u32(16);
        glyph_bytes = u32(20);
        height = u32(24);
        width = u32(28);
    } else {
        return fail("not a PSF console font", argv[1]);
    }
    if (width != 8 || height < 1 || height > fnt_max_height || glyph_bytes != height || count < fnt_glyphs)
        return fail("not an 8-pixel-wide font with 256 glyphs", argv[1]);
    if (data.size() < head + fnt_glyphs * glyph_bytes) return fail("the font is truncated", argv[1]);
    if (turned && height != 8) return fail("only 8 x 8 glyphs can be turned", argv[1]);

    std::vector<unsigned char> out(fnt_head_size + fnt_glyphs * height, 0);
    memcpy(out.data(), fnt_magic, 4);
    out[4] = 8;
    out[5] = (unsigned char)height;
    out[6] = turned ? fnt_turned : fnt_upright;
    out[8] = fnt_glyphs & 0xFF;
    out[9] = fnt_glyphs >> 8;
    for (int c = 0; c < fnt_glyphs; c++) {
        const unsigned char* g = &data[head + c * glyph_bytes];
        unsigned char* o = &out[fnt_head_size + c * height];
        if (!turned) {
            memcpy(o, g, height);
            continue;
        }
        // A quarter turn counter-clockwise: the glyph's top row becomes its left column,
        // read from the bottom up, so the text reads upwards.
        for (int r = 0; r < 8; r++) {
            unsigned char row = 0;
            for (int col = 0; col < 8; col++)
                if (g[col] & (0x80 >> (7 - r))) row |= (unsigned char)(0x80 >> col);
            o[r] = row;
        }
    }
    FILE* f = fopen(argv[2], "wb");
    if (!f) return fail("cannot create", argv[2]);
    size_t w = fwrite(out.data(), 1, out.size(), f);
    if (fclose(f) != 0 || w != out.size()) {
        remove(argv[2]);
        return fail("cannot write", argv[2]);
    }
    return 0;
}
