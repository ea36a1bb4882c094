// The PCX picture kit: reads 16-colour PCX files (version 5, 4 planes of 1 bit, run-length
// encoded, palette in the header) and 8-bit files of at most 16 colours (palette at the end),
// and draws them straight into the EGA framebuffer. A missing or damaged file changes nothing.
// Called by the lab's picture_mode and show_picture and by the visualizer.
#include "platform/pcx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/ega_device.h"

enum {
    pcx_head = 128,
    pcx_max_side = 4096,        // widest and tallest picture read
    pcx_max_file = 8 << 20,     // largest file read
    pcx_vga_palette = 769,      // marker byte 12 and 256 R, G, B entries at the end of 8-bit files
    pcx_missing = -1,
    pcx_unreadable = -2,
    pcx_ega_display = 5,
};

// A decoded picture.
struct pcx_picture {
    int width, height;
    uint8_t palette[48];   // 16 entries of 8-bit R, G, B
    uint8_t* pixels;       // width * height colour indexes 0-15, row by row (malloc'd)
};

static int display_type = pcx_ega_display;

static int word_le(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Reads the whole file. Result 0, pcx_missing or pcx_unreadable.
static int read_file(const char* name, uint8_t** data, long* size) {
    FILE* f = name ? fopen(name, "rb") : NULL;
    if (!f) return pcx_missing;
    long n = -1;
    if (fseek(f, 0, SEEK_END) == 0) n = ftell(f);
    if (n < pcx_head || n > pcx_max_file || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return pcx_unreadable;
    }
    uint8_t* buf = (uint8_t*)malloc((size_t)n);
    if (!buf || fread(buf, 1, (size_t)n, f) != (size_t)n) {
        free(buf);
        fclose(f);
        return pcx_unreadable;
    }
    fclose(f);
    *data = buf;
    *size = n;
    return 0;
}

// Decodes a PCX file image. Result 0 with pic filled (pixels to free), or pcx_unreadable.
static int decode(const uint8_t* d, long size, pcx_picture* pic) {
    if (d[0] != 10 || d[2] != 1) return pcx_unreadable;
    int bpp = d[3], planes = d[65], bpl = word_le(d + 66);
    int w = word_le(d + 8) - word_le(d + 4) + 1, h = word_le(d + 10) - word_le(d + 6) + 1;
    if (w < 1 || h < 1 || w > pcx_max_side || h > pcx_max_side) return pcx_unreadable;
    int sixteen = bpp == 1 && planes == 4;
    int eight = bpp == 8 && planes == 1 && d[1] == 5;
    if (!sixteen && !eight) return pcx_unreadable;
    if (bpl < (w * bpp + 7) / 8 || bpl > pcx_max_side) return pcx_unreadable;
    long data_end = size;
    if (eight) {
        if (size < pcx_head + pcx_vga_palette || d[size - pcx_vga_palette] != 12) return pcx_unreadable;
        data_end = size - pcx_vga_palette;
        memcpy(pic->palette, d + size - pcx_vga_palette + 1, 48);
    } else {
        memcpy(pic->palette, d + 16, 48);
    }
    long line = (long)planes * bpl, total = line * h;
    uint8_t* raw = (uint8_t*)malloc((size_t)total);
    uint8_t* px = (uint8_t*)malloc((size_t)w * h);
    if (!raw || !px) {
        free(raw);
        free(px);
        return pcx_unreadable;
    }
    long in = pcx_head, out = 0;
    while (out < total) {
        if (in >= data_end) break;
        uint8_t b = d[in++];
        int count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            if (in >= data_end) break;
            b = d[in++];
        }
        while (count-- > 0 && out < total) raw[out++] = b;
    }
    if (out < total) {  // the data ends before the picture
        free(raw);
        free(px);
        return pcx_unreadable;
    }
    for (int y = 0; y < h; y++) {
        const uint8_t* row = raw + (long)y * line;
        for (int x = 0; x < w; x++) {
            int v;
            if (sixteen) {
                v = 0;
                for (int p = 0; p < 4; p++)
                    if (row[(long)p * bpl + (x >> 3)] & (0x80 >> (x & 7))) v |= 1 << p;
            } else {
                v = row[x];
                if (v >= ega_colors) {  // more than 16 colours: not a picture for the EGA
                    free(raw);
                    free(px);
                    return pcx_unreadable;
                }
            }
            px[(long)y * w + x] = (uint8_t)v;
        }
    }
    free(raw);
    pic->width = w;
    pic->height = h;
    pic->pixels = px;
    return 0;
}

static int load(const char* name, pcx_picture* pic) {
    uint8_t* data;
    long size;
    int r = read_file(name, &data, &size);
    if (r != 0) return r;
    r = decode(data, size, pic);
    free(data);
    return r;
}

int pcx_display(int type) {
    if (type != pcx_ega_display) return -1;
    display_type = type;
    return 0;
}

int pcx_graphics(void) {
    if (ega_enter_graphics()) ega_touch();
    return 0;
}

int pcx_read_palette(const char* name, uint8_t pal[48]) {
    pcx_picture pic;
    int r = load(name, &pic);
    if (r != 0) return r;
    memcpy(pal, pic.palette, 48);
    free(pic.pixels);
    return 0;
}

// The EGA shows two bits per colour channel: each entry goes to the nearest of its 64 colours.
void pcx_load_palette(const uint8_t pal[48]) {
    for (int i = 0; i < ega_colors; i++)
        for (int c = 0; c < 3; c++) ega_screen.palette[i][c] = (uint8_t)((pal[3 * i + c] >> 6) * 0x55);
    ega_touch();
}

int pcx_draw(const char* name, int x, int y, int page) {
    if (page != 0) return pcx_unreadable;
    pcx_picture pic;
    int r = load(name, &pic);
    if (r != 0) return r;
    for (int row = 0; row < pic.height; row++) {
        int sy = y + row;
        if (sy < 0 || sy >= ega_height) continue;
        for (int col = 0; col < pic.width; col++) {
            int sx = x + col;
            if (sx >= 0 && sx < ega_width) ega_screen.pixels[sy][sx] = pic.pixels[(long)row * pic.width + col];
        }
    }
    free(pic.pixels);
    ega_touch();
    return 0;
}
