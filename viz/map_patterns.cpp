// The built-in fill patterns of the slice polygons and their selection by id. Used by the map
// drawing (map_draw.cpp).
#include "viz/map_draw.h"

#include "screen/gr_kernel.h"

// design: patterns 4 .. 51 are three families of 16 sparse dot patterns of one dot in 16. The
// 16 patterns of a family share no pixel, so that slices drawn with the OR write mode in
// consecutive patterns of one family stay visible where they overlap.
struct pattern_table {
    uint16_t rows[map_pattern_count][16];
};

static constexpr pattern_table make_patterns()
{
    pattern_table t = {};
    for (int y = 0; y < 16; y++) {
        uint16_t stripes = 0, checker = 0, vertical = 0;
        for (int x = 0; x < 16; x++) {
            uint16_t bit = (uint16_t)(0x8000u >> x);
            if ((x + y) % 8 < 2) stripes |= bit;
            if ((x + y) % 2 == 0) checker |= bit;
            if (x % 4 == 0) vertical |= bit;
            for (int j = 0; j < 16; j++) {
                // a square grid of 4 x 4 cells, one phase per pattern
                if (x % 4 == j % 4 && y % 4 == j / 4) t.rows[4 + j][y] |= bit;
                // a slanted lattice: one dot in 16 along every row
                if ((x + 5 * y) % 16 == j) t.rows[20 + j][y] |= bit;
                // dotted columns 8 pixels apart, every second row
                if (x % 8 == j % 8 && y % 2 == j / 8) t.rows[36 + j][y] |= bit;
            }
        }
        t.rows[0][y] = 0xFFFF;
        t.rows[1][y] = stripes;
        t.rows[2][y] = checker;
        t.rows[3][y] = vertical;
    }
    return t;
}

static constexpr pattern_table patterns = make_patterns();

const uint16_t* map_pattern(int16_t index)
{
    if (index < 0 || index >= map_pattern_count) return 0;
    return patterns.rows[index];
}

int16_t pattern_index(int16_t id)
{
    if (id >= 0 && id <= 2) return id;
    if (id >= 101 && id <= 116) return (int16_t)(id - 97);
    if (id >= 201 && id <= 216) return (int16_t)(id - 181);
    if (id >= 301 && id <= 316) return (int16_t)(id - 265);
    return -1;
}

int16_t set_fill_pattern(int16_t id)
{
    int16_t index = pattern_index(id);
    if (index < 0) return -1;
    gr_setpattern(patterns.rows[index]);
    return 0;
}
