// Draws the lab's desktop icon at build time: a small decision map, the frontiers of three slices
// of an attainable set in the visualizer's colours, with the marker on the middle one.
// Usage: mkicon SIZE OUT.png
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

struct rgba {
    unsigned char r, g, b, a;
};

// EGA colours the maps use.
static const rgba blue = {0, 0, 170, 255}, cyan = {0, 170, 170, 255},
                  green = {85, 255, 85, 255}, yellow = {255, 255, 85, 255},
                  white = {255, 255, 255, 255}, red = {255, 85, 85, 255},
                  grey = {170, 170, 170, 255}, clear = {0, 0, 0, 0};

static int write_png(const char* path, int size, const std::vector<rgba>& px)
{
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
    png_infop info = png ? png_create_info_struct(png) : 0;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; y++) png_write_row(png, (png_const_bytep)&px[(size_t)y * size]);
    png_write_end(png, 0);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0 ? 0 : -1;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mkicon SIZE OUT.png\n");
        return 2;
    }
    int size = atoi(argv[1]);
    if (size < 16 || size > 1024) {
        fprintf(stderr, "mkicon: size must lie in 16 ... 1024\n");
        return 2;
    }
    std::vector<rgba> px((size_t)size * size, clear);
    float s = size / 64.0f;
    auto at = [&](int x, int y) -> rgba& { return px[(size_t)y * size + x]; };
    // A rounded blue tile as the map's ground, a grey frame for its axes.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float cx = x < 6 * s ? 6 * s - x : x > size - 1 - 6 * s ? x - (size - 1 - 6 * s) : 0;
            float cy = y < 6 * s ? 6 * s - y : y > size - 1 - 6 * s ? y - (size - 1 - 6 * s) : 0;
            if (cx * cx + cy * cy <= 36 * s * s) at(x, y) = blue;
        }
    // Three nested slices: each a region below a concave frontier, drawn from the largest.
    const rgba colours[3] = {cyan, green, yellow};
    const float reach[3] = {50, 40, 29};
    int left = (int)(8 * s), bottom = size - 1 - (int)(8 * s);
    for (int k = 0; k < 3; k++) {
        float r = reach[k] * s;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                float dx = (float)(x - left), dy = (float)(bottom - y);
                if (dx < 0 || dy < 0) continue;
                // A superellipse gives the rounded trade-off frontier of a slice.
                float u = dx / r, v = dy / r;
                if (u * u * u + v * v * v <= 1.0f) at(x, y) = colours[k];
            }
    }
    // The axes.
    for (int i = left - (int)s; i <= size - 1 - (int)(5 * s); i++)
        for (int t = 0; t < (int)(s + 0.5f) + 1; t++) at(i, bottom + 1 + t) = white;
    for (int i = (int)(5 * s); i <= bottom + (int)s; i++)
        for (int t = 0; t < (int)(s + 0.5f) + 1; t++) at(left - 1 - t, i) = white;
    // The marker on the middle frontier, where the goal is fixed.
    float r = reach[1] * s * 0.7937f;   // the point of the frontier with u = v
    int mx = left + (int)r, my = bottom - (int)r;
    int mr = (int)(3.5f * s) + 1;
    for (int y = my - mr; y <= my + mr; y++)
        for (int x = mx - mr; x <= mx + mr; x++) {
            if (x < 0 || y < 0 || x >= size || y >= size) continue;
            int d = (x - mx) * (x - mx) + (y - my) * (y - my);
            if (d <= mr * mr) at(x, y) = d >= (mr - (int)s - 1) * (mr - (int)s - 1) ? grey : red;
        }
    if (write_png(argv[2], size, px) != 0) {
        fprintf(stderr, "mkicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
