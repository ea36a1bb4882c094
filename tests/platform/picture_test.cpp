// Shots decoded back with libpng, and the PCX kit on small pictures written here: 16-colour
// 4-plane files, 8-bit files of at most 16 colours, and damaged ones that change nothing.
#include <gtest/gtest.h>
#include <string.h>

#include "platform/pcx.h"
#include "platform/png_plain.h"
#include "platform/shot.h"
#include "test_util.h"

namespace {

// Run-length encodes one scan line the way PCX writers do.
void rle(std::string* out, const std::vector<uint8_t>& line) {
    // A byte of 0xC0 or above would read as a count, so a single one is still written as a run of
    // one: 0xFF alone becomes C1 FF. Lower bytes go out plain unless they repeat.
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        while (i + n < line.size() && line[i + n] == line[i] && n < 63) n++;
        if (n > 1 || (line[i] & 0xC0) == 0xC0) {
            out->push_back((char)(0xC0 | n));
            out->push_back((char)line[i]);
        } else {
            out->push_back((char)line[i]);
        }
        i += n;
    }
}

// Builds the 128-byte header. Bytes 4 to 7 stay zero, so the picture starts at 0,0 and the last
// column and row are stored instead of the size: width 37 gives 36 in byte 8. Two-byte values go
// low byte first. Without pal16 the 48 palette bytes stay zero.
std::string header(int w, int h, int bpp, int planes, int bpl, const uint8_t* pal16) {
    std::string hd(128, '\0');
    hd[0] = 10;
    hd[1] = 5;
    hd[2] = 1;
    hd[3] = (char)bpp;
    hd[8] = (char)((w - 1) & 0xFF);
    hd[9] = (char)((w - 1) >> 8);
    hd[10] = (char)((h - 1) & 0xFF);
    hd[11] = (char)((h - 1) >> 8);
    if (pal16) memcpy(&hd[16], pal16, 48);
    hd[65] = (char)planes;
    hd[66] = (char)(bpl & 0xFF);
    hd[67] = (char)(bpl >> 8);
    hd[68] = 1;
    return hd;
}

// The picture: index (x + 2y) mod 16.
int picture_index(int x, int y) { return (x + 2 * y) % 16; }

std::string pcx16(int w, int h, const uint8_t* pal) {
    // Bytes of one plane's line, rounded up to an even number: 37 pixels need 5 bytes and get 6.
    int bpl = ((w + 7) / 8 + 1) & ~1;
    std::string f = header(w, h, 1, 4, bpl, pal);
    for (int y = 0; y < h; y++) {
        // One line holds its four planes one after another, plane p starting at p * bpl, with the
        // leftmost pixel in the top bit. It is encoded as a whole, so a run may cross from one
        // plane into the next.
        std::vector<uint8_t> line(4 * bpl, 0);
        for (int p = 0; p < 4; p++)
            for (int x = 0; x < w; x++)
                if (picture_index(x, y) & (1 << p)) line[p * bpl + x / 8] |= (uint8_t)(0x80 >> (x % 8));
        rle(&f, line);
    }
    return f;
}

std::string pcx256(int w, int h, const uint8_t* pal, int bad_index) {
    int bpl = (w + 1) & ~1;
    std::string f = header(w, h, 8, 1, bpl, nullptr);
    for (int y = 0; y < h; y++) {
        std::vector<uint8_t> line(bpl, 0);
        for (int x = 0; x < w; x++) line[x] = (uint8_t)picture_index(x, y);
        // A nonzero bad_index replaces the first pixel of the last row, so a reader meets it only
        // after all earlier rows have passed as good.
        if (y == h - 1 && bad_index) line[0] = (uint8_t)bad_index;
        rle(&f, line);
    }
    // The byte 12 announces the 768-byte palette at the end of the file. Its first 16 entries come
    // from pal and the other 240 stay black.
    f.push_back(12);
    std::string vga(768, '\0');
    memcpy(&vga[0], pal, 48);
    return f + vga;
}

const uint8_t test_palette[48] = {
    0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 0, 255, 0, 255, 255, 128, 128, 128,
    64, 64, 64, 200, 100, 50, 10, 20, 30, 250, 250, 250, 90, 0, 0, 0, 90, 0, 0, 0, 90, 170, 85, 0};

class Pictures : public ::testing::Test {
protected:
    std::string dir;
    // Leaves the whole 640 x 350 screen at index 7, so a test can tell untouched pixels from drawn
    // ones. It also takes a new directory, so a path built from dir before a repeated call points
    // to the old one.
    void SetUp() override {
        dir = temp_dir();
        ega_reset();
        ASSERT_EQ(pcx_display(5), 0);
        pcx_graphics();
        color(7);
        box(0, 0, 639, 349, 1);
    }
};

TEST_F(Pictures, ShotsKeepIndexesAndPalette) {
    color(12);
    box(100, 50, 109, 59, 1);
    // The entry changes after the box is drawn: the shot must carry the palette as it is when
    // written, while the box's pixels keep index 12. Entry 12 starts at byte 36 of the triples
    // read back.
    ega_screen.palette[12][0] = 0x12;
    ega_screen.palette[12][1] = 0x34;
    ega_screen.palette[12][2] = 0x56;
    ASSERT_EQ(shot_write((dir + "/s.png").c_str()), 0);
    int w, h;
    std::vector<uint8_t> pal, px;
    ASSERT_TRUE(read_indexed_png(dir + "/s.png", &w, &h, &pal, &px));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 350);
    ASSERT_EQ(pal.size(), 48u);
    EXPECT_EQ(pal[36], 0x12);
    EXPECT_EQ(pal[37], 0x34);
    EXPECT_EQ(pal[38], 0x56);
    EXPECT_EQ(pal[3 * 7], 0xAA);  // light grey of the default palette
    EXPECT_EQ(px[55 * 640 + 105], 12);
    EXPECT_EQ(px[0], 7);
    EXPECT_EQ(shot_write((dir + "/no/such/dir.png").c_str()), -1);
}

TEST_F(Pictures, SixteenAndEightBitFilesAreDrawnWithTheirPalette) {
    struct { const char* id; std::string data; } cases[] = {
        {"planes", pcx16(37, 9, test_palette)},
        {"bytes", pcx256(37, 9, test_palette, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts again from a plain screen and a reset palette, so the second file cannot pass on
        // what the first one left behind.
        SetUp();
        std::string path = dir + "/zq" + c.id;
        write_file(path, c.data);
        uint8_t pal[48];
        ASSERT_EQ(pcx_read_palette(path.c_str(), pal), 0);
        EXPECT_EQ(memcmp(pal, test_palette, 48), 0);
        pcx_load_palette(pal);
        EXPECT_EQ(ega_screen.palette[1][0], 0xFF);  // 255 stays full
        EXPECT_EQ(ega_screen.palette[7][0], 0xAA);  // 128 shows as the EGA's 0xAA
        EXPECT_EQ(ega_screen.palette[8][0], 0x55);  // 64 as 0x55
        // From 630,345 only 10 columns and 5 rows fit. The screen's last pixel therefore shows
        // picture pixel 9,4, whose index is (9 + 8) mod 16 = 1.
        ASSERT_EQ(pcx_draw(path.c_str(), 630, 345, 0), 0);  // clipped at the corner
        ASSERT_EQ(pcx_draw(path.c_str(), 160, 85, 0), 0);
        for (int y = 0; y < 9; y++)
            for (int x = 0; x < 37; x++) ASSERT_EQ(ega_pixel(160 + x, 85 + y), picture_index(x, y)) << x << "," << y;
        // The picture covers columns 160 to 196 and rows 85 to 93. The pixels just right of it and
        // just below it must keep the background, so the padding at the end of a line is not
        // drawn.
        EXPECT_EQ(ega_pixel(197, 85), 7);
        EXPECT_EQ(ega_pixel(160, 94), 7);
        EXPECT_EQ(ega_pixel(639, 349), picture_index(9, 4));
    }
}

TEST_F(Pictures, MissingOrDamagedFilesChangeNothing) {
    std::string good = pcx16(20, 6, test_palette);
    std::string bad_maker = good;
    bad_maker[0] = 9;
    std::string bad_planes = good;
    bad_planes[65] = 3;
    std::string huge = good;
    // The last column becomes 0x7FFF, a width of 32768, while the line length still fits 20
    // pixels.
    huge[8] = (char)0xFF;
    huge[9] = (char)0x7F;
    std::string wrong_bpl = good;
    // One byte per plane holds 8 pixels, too few for the 20 the header declares.
    wrong_bpl[66] = 1;
    wrong_bpl[67] = 0;
    // Each file opens but must be refused with -2. Index 16 is the first one beyond 16 colours.
    // The 200-byte piece holds the header and 72 bytes of pixel data, so it ends before the
    // palette marker.
    struct { const char* id; std::string data; int result; } cases[] = {
        {"empty", "", -2},
        {"header only", good.substr(0, 128), -2},
        {"cut short", good.substr(0, good.size() - 3), -2},
        {"not pcx", bad_maker, -2},
        {"three planes", bad_planes, -2},
        {"huge", huge, -2},
        {"short lines", wrong_bpl, -2},
        {"17 colours", pcx256(20, 6, test_palette, 16), -2},
        {"no vga palette", pcx256(20, 6, test_palette, 0).substr(0, 200), -2},
    };
    auto before = snapshot();
    uint8_t pal_before[16][3];
    memcpy(pal_before, ega_screen.palette, sizeof pal_before);
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = dir + "/damaged";
        write_file(path, c.data);
        uint8_t pal[48];
        EXPECT_EQ(pcx_read_palette(path.c_str(), pal), c.result);
        EXPECT_EQ(pcx_draw(path.c_str(), 0, 0, 0), c.result);
    }
    // A file that is not there gives -1, apart from the -2 of a file that is there but refused.
    EXPECT_EQ(pcx_read_palette((dir + "/missing").c_str(), nullptr), -1);
    EXPECT_EQ(pcx_draw((dir + "/missing").c_str(), 0, 0, 0), -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(memcmp(pal_before, ega_screen.palette, sizeof pal_before), 0);
    EXPECT_EQ(pcx_display(4), -1);
}

}  // namespace

// The writer a web page uses for its shots: libpng reads back every index and the palette,
// also for a picture larger than one stored deflate block and one of a single row.
TEST(PlainPng, LibpngReadsBackIndexesAndPalette) {
    char t[] = "/tmp/kelvo-plainpng-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    std::string path = std::string(t) + "/p.png";
    uint8_t pal[16][3];
    for (int i = 0; i < 16; i++) pal[i][0] = (uint8_t)(i * 16), pal[i][1] = (uint8_t)(255 - i), pal[i][2] = (uint8_t)i;
    // With one filter byte per row the large picture is 224350 bytes, and a stored block holds at
    // most 65535, so it takes at least four.
    struct { int w, h; } sizes[] = {{640, 350}, {7, 1}};
    for (auto s : sizes) {
        SCOPED_TRACE(s.w);
        std::vector<uint8_t> img((size_t)s.w * s.h);
        // Since 640 * 7 is a multiple of 16, rows would all be alike without i / 640, which shifts
        // each by one; a misplaced row then shows.
        for (size_t i = 0; i < img.size(); i++) img[i] = (uint8_t)((i * 7 + i / 640) % 16);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(png_plain_write(f, img.data(), s.w, s.h, pal, 16), 0);
        // Closing flushes the data, which the reader needs because it opens the file by name.
        fclose(f);
        int w, h;
        std::vector<uint8_t> p, px;
        ASSERT_TRUE(read_indexed_png(path, &w, &h, &p, &px));
        EXPECT_EQ(w, s.w);
        EXPECT_EQ(h, s.h);
        ASSERT_EQ(p.size(), 48u);
        EXPECT_EQ(memcmp(p.data(), pal, 48), 0);
        EXPECT_EQ(px, img);
    }
    EXPECT_EQ(png_plain_write(NULL, NULL, 640, 350, pal, 16), -1);
    // The file goes first, as rmdir takes only an empty directory.
    remove(path.c_str());
    rmdir(t);
}
