// Indexed PNG without zlib: signature, IHDR, PLTE, one IDAT of stored deflate blocks (each row
// with filter byte 0), IEND; the chunk CRCs and the zlib stream's Adler-32 computed here.
#include "platform/png_plain.h"

#include <stdlib.h>
#include <string.h>

enum {
    stored_block_max = 65535,  // largest stored deflate block
    adler_base = 65521,
};

static uint32_t crc_table[256];

static void crc_init(void) {
    if (crc_table[1]) return;
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
}

static uint32_t crc_add(uint32_t crc, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i++) crc = crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

static void put32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

// One chunk: length, type, data, CRC of type and data. Result 0 or -1.
static int put_chunk(FILE* f, const char* type, const uint8_t* data, uint32_t n) {
    uint8_t head[8], tail[4];
    put32(head, n);
    memcpy(head + 4, type, 4);
    uint32_t crc = crc_add(0xFFFFFFFFu, head + 4, 4);
    crc = crc_add(crc, data, n) ^ 0xFFFFFFFFu;
    put32(tail, crc);
    if (fwrite(head, 1, 8, f) != 8) return -1;
    if (n && fwrite(data, 1, n, f) != n) return -1;
    return fwrite(tail, 1, 4, f) == 4 ? 0 : -1;
}

int png_plain_write(FILE* f, const uint8_t* indexes, int w, int h, const uint8_t (*palette)[3],
                    int colors) {
    if (!f || w <= 0 || h <= 0 || w > 4096 || h > 4096 || colors < 1 || colors > 256) return -1;
    crc_init();
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (fwrite(signature, 1, 8, f) != 8) return -1;
    uint8_t ihdr[13];
    put32(ihdr, (uint32_t)w);
    put32(ihdr + 4, (uint32_t)h);
    ihdr[8] = 8;    // bits per index
    ihdr[9] = 3;    // palette colour type
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    if (put_chunk(f, "IHDR", ihdr, sizeof ihdr) != 0) return -1;
    uint8_t plte[256 * 3];
    for (int i = 0; i < colors; i++) memcpy(plte + 3 * i, palette[i], 3);
    if (put_chunk(f, "PLTE", plte, (uint32_t)(3 * colors)) != 0) return -1;

    // The raw stream: each row behind its filter byte 0.
    size_t raw_n = (size_t)h * (size_t)(w + 1);
    size_t blocks = (raw_n + stored_block_max - 1) / stored_block_max;
    size_t z_n = 2 + raw_n + 5 * blocks + 4;
    uint8_t* z = (uint8_t*)malloc(z_n);
    if (!z) return -1;
    size_t o = 0;
    z[o++] = 0x78;  // deflate, 32 KB window
    z[o++] = 0x01;  // no preset dictionary, check bits
    uint32_t a = 1, b = 0;
    size_t left = raw_n, at = 0;
    while (left > 0) {
        size_t n = left < stored_block_max ? left : stored_block_max;
        left -= n;
        z[o++] = left == 0 ? 1 : 0;  // last block flag, stored type
        z[o++] = (uint8_t)n;
        z[o++] = (uint8_t)(n >> 8);
        z[o++] = (uint8_t)~n;
        z[o++] = (uint8_t)(~n >> 8);
        for (size_t i = 0; i < n; i++, at++) {
            size_t row = at / (size_t)(w + 1), col = at % (size_t)(w + 1);
            uint8_t v = col == 0 ? 0 : indexes[row * (size_t)w + col - 1];
            z[o++] = v;
            a = (a + v) % adler_base;
            b = (b + a) % adler_base;
        }
    }
    put32(z + o, (b << 16) | a);
    o += 4;
    int r = put_chunk(f, "IDAT", z, (uint32_t)o);
    free(z);
    if (r != 0) return -1;
    return put_chunk(f, "IEND", NULL, 0);
}
