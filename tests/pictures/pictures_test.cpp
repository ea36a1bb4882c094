// The generated pictures through the programs' own PCX reader: the shipped title picture keeps
// its size, the default EGA palette and every pixel; the writer's run-length coding and line
// padding survive awkward widths.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/ega_device.h"
#include "platform/pcx.h"
#include "tools/pictures/map_picture.h"
#include "tools/pictures/pcx_write.h"
#include "tools/pictures/title_picture.h"

namespace {

const uint8_t unset = 0xEE;  // no colour index: marks screen pixels the picture did not cover

std::string run_dir()
{
    const char* d = getenv("KELVO_RUN_DIR");
    return d ? d : ".";
}

// Draws the file at (x, y) on a marked screen and compares the pictured area with c and the
// pixels round it with the mark.
void expect_drawn_as(const std::string& file, const canvas& c, int x, int y)
{
    memset(ega_screen.pixels, unset, sizeof ega_screen.pixels);
    ASSERT_EQ(pcx_draw(file.c_str(), x, y, 0), 0);
    int wrong = 0;
    for (int row = 0; row < c.height; row++)
        for (int col = 0; col < c.width; col++)
            if (ega_pixel(x + col, y + row) != cv_get(c, col, row) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << col << "," << row << ": " << ega_pixel(x + col, y + row)
                              << " instead of " << cv_get(c, col, row);
    EXPECT_EQ(wrong, 0);
    for (int row = -1; row <= c.height; row++)
        for (int col = -1; col <= c.width; col++) {
            bool edge = row < 0 || col < 0 || row == c.height || col == c.width;
            int sx = x + col, sy = y + row;
            if (edge && sx >= 0 && sy >= 0 && sx < ega_width && sy < ega_height) {
                ASSERT_EQ(ega_screen.pixels[sy][sx], unset) << "outside the picture at " << col << "," << row;
            }
        }
}

TEST(PictureGenerator, TitlePictureHasItsSizeTheDefaultPaletteAndItsPixels)
{
    std::string file = run_dir() + "/zq1012";
    uint8_t pal[48];
    ASSERT_EQ(pcx_read_palette(file.c_str(), pal), 0) << file;
    // Any other palette would recolour the title screen round the picture.
    EXPECT_EQ(memcmp(pal, ega_default_palette, sizeof pal), 0);
    canvas c = title_draw();
    ASSERT_EQ(c.width, title_width);
    ASSERT_EQ(c.height, title_height);
    expect_drawn_as(file, c, 160, 85);
}

TEST(PictureGenerator, MapCoversTheScreenAndKeepsItsPlatesCalm)
{
    std::string file = run_dir() + "/zq1011";
    uint8_t pal[48];
    ASSERT_EQ(pcx_read_palette(file.c_str(), pal), 0) << file;
    EXPECT_EQ(memcmp(pal, ega_default_palette, sizeof pal), 0);
    canvas c = map_draw();
    ASSERT_EQ(c.width, 640);
    ASSERT_EQ(c.height, 350);
    expect_drawn_as(file, c, 0, 0);
    // The screens draw their fields, pies and black scale texts (by AND) on the plates: nothing
    // of the landscape may show through there.
    for (int p = 0; p < map_plate_count; p++) {
        const map_box& b = map_plates[p];
        SCOPED_TRACE(p);
        int stray = 0;
        for (int y = b.y0; y <= b.y1; y++)
            for (int x = b.x0; x <= b.x1; x++) stray += cv_get(c, x, y) != map_plate;
        EXPECT_EQ(stray, 0);
    }
}

TEST(PictureGenerator, AwkwardWidthsAndLongRunsComeBackExactly)
{
    // Widths that leave bits over in the last byte, an odd byte count that the writer pads, and
    // a wide one whose plain rows make runs longer than one count byte holds; colour 15 gives
    // data bytes 0xFF, which need a count byte of their own.
    uint8_t pal[48];
    memcpy(pal, ega_default_palette, sizeof pal);
    std::string file = testing::TempDir() + "pictures_test.pcx";
    for (int width : {1, 9, 17, 37, 600}) {
        SCOPED_TRACE(width);
        canvas c = cv_make(width, 7, 0);
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < width; x++)
                cv_set(c, x, y, y == 2 ? 15 : y == 4 ? 0 : (x * 7 + y * 3 + x / 5) % 16);
        ASSERT_EQ(pcx_write(c, pal, file.c_str()), pcx_write_ok);
        expect_drawn_as(file, c, 3, 5);
    }
    remove(file.c_str());
}

}  // namespace
