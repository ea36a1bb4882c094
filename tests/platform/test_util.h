// Helpers of the platform tests: request blocks for the EGA driver, files of the run
// directory (whole files are read with the shared kit), temporary directories and PNG decoding.
#ifndef KELVO_TESTS_PLATFORM_TEST_UTIL_H
#define KELVO_TESTS_PLATFORM_TEST_UTIL_H

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ega_device.h"
#include "platform/farptr.h"
#include "tests/support/run_kit.h"

// Sends one request: code, the word at +2, then the words from +4 on. Returns the block.
inline std::vector<uint8_t> send(int code, int count, std::initializer_list<int> words) {
    std::vector<uint8_t> b(200, 0);
    auto put = [&](int off, int v) {
        b[off] = (uint8_t)(v & 0xFF);
        b[off + 1] = (uint8_t)((v >> 8) & 0xFF);
    };
    put(0, code);
    put(2, count);
    int off = 4;
    for (int w : words) {
        put(off, w);
        off += 2;
    }
    ega_request(b.data());
    return b;
}

inline int word_of(const std::vector<uint8_t>& b, int off) {
    return (int16_t)(uint16_t)(b[off] | (b[off + 1] << 8));
}

inline void graphics() { send(0, 0, {1}); }
inline void color(int c) { send(5, 0, {1, c}); }
inline void bkcolor(int c) { send(13, 0, {1, c}); }
inline void rop(int r) { send(4, 0, {1, r}); }
inline void moveto(int x, int y) { send(6, 0, {1, x, y}); }
inline void lineto(int x, int y) { send(7, 0, {x, y}); }
inline void box(int x1, int y1, int x2, int y2, int filled) { send(filled ? 11 : 10, 0, {x1, y1, x2, y2}); }
inline void pie(int cx, int cy, int rx, int ry, int a1, int a2, int filled) {
    send(19, 0, {1, cx, cy, rx, ry, a1, a2, filled});
}
inline void text(const std::string& s) {
    std::vector<uint8_t> b(200, 0);
    b[0] = 17;
    b[2] = (uint8_t)s.size();
    for (size_t i = 0; i < s.size() && i < 196; i++) b[4 + i] = (uint8_t)s[i];
    ega_request(b.data());
}
inline void poly(int filled, const std::vector<int>& xy) {
    std::vector<uint8_t> b(200, 0);
    int n = (int)xy.size() / 2;
    b[0] = (uint8_t)(filled ? 9 : 8);
    b[2] = (uint8_t)n;
    for (size_t i = 0; i < xy.size(); i++) {
        b[4 + 2 * i] = (uint8_t)(xy[i] & 0xFF);
        b[5 + 2 * i] = (uint8_t)((xy[i] >> 8) & 0xFF);
    }
    ega_request(b.data());
}
inline void set_font(const void* image, int height) {
    uint16_t off, seg;
    far_split(image, &off, &seg);
    send(18, 0, {off, seg, height, 0});
}

// A copy of the framebuffer.
inline std::vector<uint8_t> snapshot() {
    return std::vector<uint8_t>(&ega_screen.pixels[0][0], &ega_screen.pixels[0][0] + ega_width * ega_height);
}

// Writes data as the whole file (nothing when it cannot be opened).
void write_file(const std::string& path, const std::string& data);

// The run directory (KELVO_RUN_DIR, or the current directory).
std::string run_dir();

// A new empty directory under /tmp, removed with its content when the test program ends.
std::string temp_dir();
// Removes a directory temp_dir made, with its content, at once.
void remove_dir(const std::string& dir);

// Decodes an indexed PNG: width, height, palette (R, G, B triples) and one index per pixel.
// Result false when the file is not an 8-bit indexed PNG.
bool read_indexed_png(const std::string& path, int* w, int* h, std::vector<uint8_t>* palette,
                      std::vector<uint8_t>* pixels);

#endif
