// The PCX writer of the picture generator: 16-colour pictures as 4 planes of 1 bit, each scan
// line run-length encoded on its own. Called by the generator's main and its tests.
#include "tools/pictures/pcx_write.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

enum {
    head_size = 128,
    planes = 4,
    longest_run = 63,     // a count byte holds 6 bits
    run_flag = 0xC0,      // the two top bits mark a count byte, so data bytes >= 0xC0 need one
    max_side = 65536,     // the header keeps the last column and row in 16 bits
};

static void put_word(uint8_t* p, int v)
{
    p[0] = (uint8_t)(v & 0xFF);
    p[1] = (uint8_t)((v >> 8) & 0xFF);
}

// Runs never cross a plane's end: readers that decode plane by plane then stay in step.
static void encode_plane(const uint8_t* line, int n, std::vector<uint8_t>& out)
{
    for (int i = 0; i < n;) {
        int run = 1;
        while (i + run < n && run < longest_run && line[i + run] == line[i]) run++;
        if (run > 1 || (line[i] & run_flag) == run_flag) out.push_back((uint8_t)(run_flag | run));
        out.push_back(line[i]);
        i += run;
    }
}

int pcx_encode(const canvas& c, const uint8_t pal[48], std::vector<uint8_t>& out)
{
    if (c.width < 1 || c.height < 1 || c.width > max_side || c.height > max_side ||
        c.px.size() != (size_t)c.width * c.height)
        return pcx_write_bad_picture;
    for (uint8_t p : c.px)
        if (p > 15) return pcx_write_bad_picture;
    // Bytes per plane line: whole bytes, rounded up to an even count as the format asks.
    int bpl = (c.width + 7) / 8;
    bpl += bpl & 1;

    out.assign(head_size, 0);
    uint8_t* h = out.data();
    h[0] = 10;  // maker mark
    h[1] = 5;   // version with a palette
    h[2] = 1;   // run-length encoding
    h[3] = 1;   // bits per pixel and plane
    put_word(h + 8, c.width - 1);
    put_word(h + 10, c.height - 1);
    put_word(h + 12, 640);  // resolution: that of the EGA screen the pictures are made for
    put_word(h + 14, 350);
    memcpy(h + 16, pal, 48);
    h[65] = planes;
    put_word(h + 66, bpl);
    put_word(h + 68, 1);  // a colour palette
    put_word(h + 70, 640);
    put_word(h + 72, 350);

    std::vector<uint8_t> line((size_t)bpl);
    for (int y = 0; y < c.height; y++) {
        const uint8_t* row = c.px.data() + (size_t)y * c.width;
        for (int p = 0; p < planes; p++) {
            std::fill(line.begin(), line.end(), 0);
            for (int x = 0; x < c.width; x++)
                if (row[x] & (1 << p)) line[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
            encode_plane(line.data(), bpl, out);
        }
    }
    return pcx_write_ok;
}

int pcx_write(const canvas& c, const uint8_t pal[48], const char* path)
{
    std::vector<uint8_t> data;
    int r = pcx_encode(c, pal, data);
    if (r != pcx_write_ok) return r;
    // Written beside the target and renamed, so a failed run leaves no damaged picture.
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return pcx_write_failed;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path) != 0) {
        remove(tmp.c_str());
        return pcx_write_failed;
    }
    return pcx_write_ok;
}
