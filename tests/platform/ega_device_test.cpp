// The EGA driver's drawing on the framebuffer: boxes, combining rules, glyphs of the generated
// fonts, sectors and ellipses, polygon fill against a reference, the pointer sprite, saved
// rectangles, clipping, and the binding of driver files.
#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <string.h>

#include "platform/device.h"
#include "platform/fnt_format.h"
#include "test_util.h"

namespace {

// Sends numbered requests to the EGA driver, mostly through small helpers such as box and pie, and
// checks the picture one colour index at a time. The screen and the drawing state are global, so
// each fixture test begins with a reset and a mode set, and a test that compares two pictures
// repeats that pair between them. Expected pictures come from pixel counts, from snapshots taken
// earlier in the test, or from a slow fill that shares no code with the driver. The tests at the
// end need no screen: they check which driver images bind and how pointers survive as offset and
// segment pairs.
class Ega : public ::testing::Test {
protected:
    void SetUp() override {
        ega_reset();
        graphics();
    }
};

// Both corners are included and must be given in ascending order, since a reversed range counts
// nothing. Columns 10 to 19 and rows 20 to 24 make 10 * 5 = 50 pixels.
int count_color(int x1, int y1, int x2, int y2, int c) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += ega_pixel(x, y) == c;
    return n;
}

TEST_F(Ega, ModeInfoAndTextMode) {
    // Argument 255 asks for the mode data without leaving graphics mode. The answer's words follow
    // each other from byte 4 of the returned block, so word 2 (80) is at byte 8.
    auto b = send(0, 0, {255});
    const int expect[] = {640, 350, 80, 25, 16};
    for (int i = 0; i < 5; i++) EXPECT_EQ(word_of(b, 4 + 2 * i), expect[i]) << "word " << i;
    EXPECT_EQ(ega_screen.text_mode, 0);
    color(4);
    box(0, 0, 9, 9, 1);
    send(0, 0, {0});
    EXPECT_EQ(ega_screen.text_mode, 1);
    graphics();  // a mode set clears the screen
    EXPECT_EQ(count_color(0, 0, 9, 9, 0), 100);
}

TEST_F(Ega, BoxesFramesAndClipping) {
    color(2);
    box(10, 20, 19, 24, 1);
    EXPECT_EQ(count_color(10, 20, 19, 24, 2), 50);
    EXPECT_EQ(ega_pixel(9, 20), 0);
    EXPECT_EQ(ega_pixel(20, 24), 0);
    color(5);
    box(40, 35, 30, 30, 0);  // corners in any order
    // The frame is 11 pixels wide and 6 high: two full rows of 11, then two sides of the 4 rows
    // between them, so no corner is counted twice.
    EXPECT_EQ(count_color(30, 30, 40, 35, 5), 2 * 11 + 2 * 4);
    EXPECT_EQ(count_color(31, 31, 39, 34, 5), 0);
    // Off the edges: clipped, never written outside the buffer.
    color(9);
    // Only columns 0 to 3 and rows 0 to 2 of this box are on the screen, which gives 4 * 3 = 12
    // pixels.
    box(-50, -50, 3, 2, 1);
    EXPECT_EQ(count_color(0, 0, 3, 2, 9), 12);
    box(630, 340, 30000, 30000, 1);
    EXPECT_EQ(count_color(630, 340, 639, 349, 9), 100);
    // Both ends lie far outside, yet the line crosses the screen, entering the top row near x =
    // 200 and leaving the bottom row near x = 619. Dropping a line because its ends are off screen
    // would not be clipping.
    moveto(-1000, -1000);
    lineto(2000, 1500);
    // The last pixel of the screen, then the point just past it on both axes, then a negative
    // column.
    send(35, 0, {639, 349});
    send(35, 0, {640, 350});
    send(35, 0, {-1, 5});
    EXPECT_EQ(ega_pixel(639, 349), 9);
}

// The slope is 36/96, so four columns from the start the line lies 1.5 rows down, halfway between
// rows 8 and 9. Rounding relative to the starting end would pick 9 one way and 8 the other; the
// driver has to settle such ties independently of direction.
TEST_F(Ega, LinesAreTheSameBothWays) {
    color(3);
    moveto(5, 7);
    lineto(101, 43);
    auto forward = snapshot();
    ega_reset();
    graphics();
    color(3);
    moveto(101, 43);
    lineto(5, 7);
    EXPECT_EQ(snapshot(), forward);
}

TEST_F(Ega, XorTwiceRestoresAndAndKeepsTheBackground) {
    // A coloured background matters here: on an empty screen a wrong combining rule could look
    // like a plain overwrite.
    color(6);
    box(0, 0, 200, 100, 1);
    color(10);
    pie(100, 50, 40, 25, 30, 200, 1);
    auto before = snapshot();
    // Every glyph row is 0xAA, so each character lights its columns 0, 2, 4 and 6. The header
    // contains zero bytes, hence the explicit length of 10 in the copy; byte 5 is the glyph
    // height, 14.
    std::vector<uint8_t> font(fnt_head_size + 256 * 14, 0xAA);
    memcpy(font.data(), "KFNT\x08\x0e\x00\x00\x00\x01", 10);
    set_font(font.data(), 14);
    rop(3);
    // The second round repeats the first with the same colour and positions, so each XOR cancels
    // itself even where shapes overlap. The check after the first round proves that something was
    // drawn at all.
    for (int round = 0; round < 2; round++) {
        color(7);
        box(20, 10, 80, 40, 1);
        box(5, 5, 150, 90, 0);
        moveto(0, 0);
        lineto(199, 99);
        poly(1, {10, 10, 60, 15, 30, 70});
        pie(100, 50, 30, 20, 0, 360, 0);
        pie(100, 50, 30, 20, 45, 300, 1);
        moveto(50, 60);
        text("xor");
        if (round == 0) {
            EXPECT_NE(snapshot(), before);
        }
    }
    EXPECT_EQ(snapshot(), before);
    // AND with colour 0 on background 15: only the glyph bits turn black.
    rop(1);
    // The box left colour 6 at this spot. A glyph bit gives 6 AND 0 = 0, and the rest of the cell
    // gives 6 AND 15 = 6.
    color(0);
    bkcolor(15);
    moveto(100, 80);
    text("a");
    rop(0);
    for (int x = 0; x < 8; x++) {
        // The two XOR rounds restored the picture, so the earlier snapshot still tells what lay
        // under the text. Only the top row of the glyph is compared.
        int was = before[80 * 640 + 100 + x];
        int want = (0xAA & (0x80 >> x)) ? 0 : was;
        EXPECT_EQ(ega_pixel(100 + x, 80), want) << x;
    }
}

TEST_F(Ega, TextUsesTheGeneratedFonts) {
    std::string ega = kit_read_file(run_dir() + "/ega.fnt");
    std::string cga = kit_read_file(run_dir() + "/cga.fnt");
    std::string ver = kit_read_file(run_dir() + "/cga_ver.fnt");
    // Glyphs are 8 pixels wide, one byte per row, so 256 glyphs take 14 bytes each here and 8 each
    // in the two smaller fonts.
    ASSERT_EQ(ega.size(), (size_t)fnt_head_size + 256 * 14);
    ASSERT_EQ(cga.size(), (size_t)fnt_head_size + 256 * 8);
    ASSERT_EQ(ver.size(), cga.size());
    EXPECT_EQ(ega[5], 14);
    EXPECT_EQ(ver[6], fnt_turned);
    // The turned font is the 8 x 8 font a quarter turn counter-clockwise.
    for (int c = 0; c < 256; c++)
        for (int r = 0; r < 8; r++)
            for (int col = 0; col < 8; col++) {
                // Row r, column col of the turned glyph must equal row col, column 7 - r of the
                // upright one. For r = 0 and col = 0 that is the upright glyph's top right pixel,
                // which a counter-clockwise turn brings to the top left.
                bool turned = ver[fnt_head_size + c * 8 + r] & (0x80 >> col);
                bool upright = cga[fnt_head_size + c * 8 + col] & (0x80 >> (7 - r));
                ASSERT_EQ(turned, upright) << c << " " << r << " " << col;
            }
    set_font(ega.data(), 14);
    color(14);
    bkcolor(1);
    moveto(300, 200);
    const unsigned char de = 0x84;  // Cyrillic De in code page 866
    text(std::string("A") + (char)de);
    for (int i = 0; i < 2; i++) {
        // The glyph index is taken from the unsigned value, 132. A plain char may be signed, and a
        // negative index would read before the font's glyphs.
        int ch = i == 0 ? 'A' : de;
        int lit = 0;
        for (int r = 0; r < 14; r++)
            for (int x = 0; x < 8; x++) {
                bool on = (unsigned char)ega[fnt_head_size + ch * 14 + r] & (0x80 >> x);
                lit += on;
                ASSERT_EQ(ega_pixel(300 + 8 * i + x, 200 + r), on ? 14 : 1) << ch << " " << r << " " << x;
            }
        // A blank glyph drawn as a blank cell would pass the pixel comparison, so a minimum of lit
        // pixels is required as well.
        EXPECT_GT(lit, 10) << "glyph " << ch << " is empty";
    }
    // Two cells of 8 pixels starting at column 300 end at column 315; the next column must be
    // untouched.
    EXPECT_EQ(ega_pixel(316, 200), 0);
    // A damaged image changes nothing.
    std::string bad = ega;
    bad[0] = 'X';
    set_font(bad.data(), 14);
    moveto(0, 0);
    text("A");
    EXPECT_EQ(ega_pixel(0, 0), 1);  // still drawn with ega.fnt: the cell background
}

TEST_F(Ega, SectorsAndEllipseOutline) {
    color(12);
    pie(100, 100, 40, 30, 0, 360, 0);
    // The four extreme points, symmetric, centre empty.
    EXPECT_EQ(ega_pixel(140, 100), 12);
    EXPECT_EQ(ega_pixel(60, 100), 12);
    EXPECT_EQ(ega_pixel(100, 70), 12);
    EXPECT_EQ(ega_pixel(100, 130), 12);
    EXPECT_EQ(ega_pixel(100, 100), 0);
    // The centre column is 100, so column x mirrors to 200 - x, and the range 50 to 150 maps onto
    // itself.
    for (int y = 60; y <= 140; y++)
        for (int x = 50; x <= 150; x++)
            ASSERT_EQ(ega_pixel(x, y), ega_pixel(200 - x, y)) << x << "," << y;
    auto outline = snapshot();
    // The filled whole ellipse covers its outline, one run per row.
    color(12);
    pie(100, 100, 40, 30, 0, 360, 1);
    for (int i = 0; i < 640 * 350; i++)
        if (outline[i]) {
            ASSERT_EQ(ega_screen.pixels[i / 640][i % 640], 12);
        }
    for (int y = 70; y <= 130; y++) {
        int runs = 0;
        // A run starts where a coloured pixel has an uncoloured one to its left. One start in a
        // row means that the row is filled without a gap.
        for (int x = 55; x <= 145; x++) runs += ega_pixel(x, y) == 12 && ega_pixel(x - 1, y) != 12;
        EXPECT_EQ(runs, 1) << y;
    }
    // A quarter sector: angles counter-clockwise from +x, y up.
    ega_reset();
    graphics();
    color(4);
    pie(300, 200, 50, 40, 0, 90, 1);
    // 20 pixels right and 15 up is well inside the ellipse: (20/50)² + (15/40)² is about 0.30. The
    // next two points mirror it, so only the angle can exclude them.
    EXPECT_EQ(ega_pixel(320, 185), 4);  // upper right
    EXPECT_EQ(ega_pixel(280, 185), 0);  // upper left
    EXPECT_EQ(ega_pixel(320, 215), 0);  // lower right
    EXPECT_EQ(ega_pixel(300, 200), 4);  // the centre belongs to every sector
    // Sectors from 0 to 360 in pieces cover the filled ellipse exactly once.
    auto pieces = [&](std::vector<int> cuts) {
        ega_reset();
        graphics();
        color(1);
        // Neighbouring sectors share a cut angle. All are drawn in one colour on a cleared screen,
        // so a gap along a cut or a pixel outside the ellipse makes the result differ from the
        // whole.
        for (size_t i = 0; i + 1 < cuts.size(); i++) pie(300, 200, 50, 40, cuts[i], cuts[i + 1], 1);
        return snapshot();
    };
    auto whole = pieces({0, 360});
    auto cut = pieces({0, 72, 145, 252, 360});
    EXPECT_EQ(cut, whole);
}

// Reference fill: pixel centres inside or on a convex polygon, tested against every edge.
std::vector<uint8_t> reference_fill(std::vector<int> xy, int c) {
    std::vector<uint8_t> out(640 * 350, 0);
    int n = (int)xy.size() / 2;
    // Twice the signed area; only its sign is used, to learn the order of the points. The triangle
    // 10,10 20,200 300,120 gives 1800 - 57600 + 1800 = -54000 and is therefore reversed.
    long area = 0;
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        area += (long)xy[2 * i] * xy[2 * j + 1] - (long)xy[2 * j] * xy[2 * i + 1];
    }
    if (area < 0) {  // make the interior lie on the left of every edge
        std::vector<int> rev;
        for (int i = n - 1; i >= 0; i--) {
            rev.push_back(xy[2 * i]);
            rev.push_back(xy[2 * i + 1]);
        }
        xy = rev;
    }
    for (int y = 0; y < 350; y++)
        for (int x = 0; x < 640; x++) {
            bool in = true;
            for (int i = 0; i < n && in; i++) {
                int j = (i + 1) % n;
                // The cross product is zero on the edge itself, and zero counts as inside, so
                // edges and vertices are filled. The test against all edges holds only for convex
                // polygons.
                long cross = (long)(xy[2 * j] - xy[2 * i]) * (y - xy[2 * i + 1]) -
                             (long)(xy[2 * j + 1] - xy[2 * i + 1]) * (x - xy[2 * i]);
                in = cross >= 0;
            }
            if (in) out[y * 640 + x] = (uint8_t)c;
        }
    return out;
}

// A convex polygon near an ellipse: the convex hull of n rounded points on it.
std::vector<int> round_polygon(int n, double cx, double cy, double rx, double ry) {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < n; i++) {
        double a = 2 * M_PI * i / n;
        p.push_back({(int)lround(cx + rx * cos(a)), (int)lround(cy + ry * sin(a))});
    }
    // The hull scan needs the points ordered by x and then y, and unique removes only neighbouring
    // duplicates, so the sort has to come first.
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    auto cross = [](std::pair<int, int> o, std::pair<int, int> a, std::pair<int, int> b) {
        return (long)(a.first - o.first) * (b.second - o.second) - (long)(a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<int, int>> h(2 * p.size());
    size_t k = 0;
    // First chain, left to right. A point that makes no strict turn is dropped, which also removes
    // points lying on a straight edge.
    for (size_t i = 0; i < p.size(); i++) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) k--;
        h[k++] = p[i];
    }
    // Second chain, right to left, starting after the rightmost point, which is already stored.
    // The limit t keeps this chain from removing points of the first.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; i--) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) k--;
        h[k++] = p[i - 1];
    }
    // The second chain ends on the point where the first began, so that repeated point is cut off.
    h.resize(k - 1);
    std::vector<int> xy;
    for (auto& q : h) {
        xy.push_back(q.first);
        xy.push_back(q.second);
    }
    return xy;
}

TEST_F(Ega, PolygonFillMatchesTheReference) {
    // The sliver covers just rows 5 to 7, where rounding shows most. The last polygon has every
    // corner off the screen and encloses it, so the whole screen must be filled.
    struct { const char* id; std::vector<int> xy; } cases[] = {
        {"triangle", {10, 10, 20, 200, 300, 120}},
        {"thin", {5, 5, 400, 7, 5, 6}},
        {"round-40", round_polygon(40, 320, 175, 150, 100)},
        {"off-screen", {-100, -100, 700, -50, 700, 400, -80, 420}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        ega_reset();
        graphics();
        color(11);
        poly(1, c.xy);
        EXPECT_EQ(snapshot(), reference_fill(c.xy, 11));
    }
}

TEST_F(Ega, LongPolygonSplitAsAFanGivesTheWholePicture) {
    std::vector<int> xy = round_polygon(120, 320, 175, 250, 160);
    int n = (int)xy.size() / 2;
    ASSERT_GT(n, 49);
    color(13);
    // A caller splits it into pieces of at most 49 points sharing the first vertex.
    for (int start = 1; start < n - 1; start += 47) {
        // The first piece holds vertex 0 and vertices 1 to 48, 49 points in all; the next starts
        // again at 48. The shared vertex makes both pieces meet along one diagonal, and a step of
        // 48 would leave a wedge unfilled.
        std::vector<int> piece = {xy[0], xy[1]};
        for (int k = start; k <= start + 47 && k < n; k++) {
            piece.push_back(xy[2 * k]);
            piece.push_back(xy[2 * k + 1]);
        }
        ASSERT_LE(piece.size() / 2, 49u);
        poly(1, piece);
    }
    // Taken before the outline is drawn, because the check below must tell filled pixels from
    // outline pixels.
    auto filled = snapshot();
    EXPECT_EQ(filled, reference_fill(xy, 13));
    // The outline drawn edge by edge leaves no gap: each outline pixel is filled or touches
    // a filled pixel.
    color(14);
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        moveto(xy[2 * i], xy[2 * i + 1]);
        lineto(xy[2 * j], xy[2 * j + 1]);
    }
    for (int y = 1; y < 349; y++)
        for (int x = 1; x < 639; x++) {
            if (ega_pixel(x, y) != 14 || filled[y * 640 + x]) continue;
            // Diagonal neighbours do not count. The loops skip the screen's border so that all
            // four neighbours lie inside the array.
            bool touches = filled[y * 640 + x - 1] || filled[y * 640 + x + 1] || filled[(y - 1) * 640 + x] ||
                           filled[(y + 1) * 640 + x];
            ASSERT_TRUE(touches) << x << "," << y;
        }
}

TEST_F(Ega, PatternFillsUseColourAndBackground) {
    std::initializer_list<int> checker = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555,
                                          0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 1, 1};
    send(15, 0, checker);
    color(2);
    bkcolor(8);
    box(16, 16, 47, 31, 1);
    // The box starts at a multiple of 16, in step with the pattern. At 16,16 the top bit of 0xAAAA
    // is set and gives colour 2; at 17,16 the clear bit gives background 8 instead of leaving the
    // pixel alone.
    for (int y = 16; y <= 31; y++)
        for (int x = 16; x <= 47; x++) ASSERT_EQ(ega_pixel(x, y), ((x + y) % 2 == 0) ? 2 : 8) << x << "," << y;
}

TEST_F(Ega, SpriteIsDrawnOverThePicture) {
    color(7);
    box(0, 0, 639, 349, 1);
    auto before = snapshot();
    uint8_t masks[64] = {0};
    masks[0] = 0xFF;           // mask 1, row 0: left half black
    // Each mask has 16 rows of two bytes, so the second begins at byte 32 and its row 1 at byte
    // 34.
    masks[32 + 2] = 0x80;      // mask 2, row 1: the leftmost pixel white
    std::vector<uint8_t> b(200, 0);
    b[0] = 36;
    b[4] = 4;
    // The masks travel inside the request block, directly after its first word at byte 4, so the
    // block is built by hand.
    memcpy(&b[6], masks, 64);
    ega_request(b.data());
    send(36, 0, {0, 100, 50});
    send(36, 0, {1});
    // The pointer is not part of the framebuffer; it appears only in the picture that ega_compose
    // builds.
    EXPECT_EQ(snapshot(), before);
    std::vector<uint8_t> seen(640 * 350);
    ega_compose(seen.data());
    EXPECT_EQ(seen[50 * 640 + 100], 0);
    EXPECT_EQ(seen[50 * 640 + 108], 7);
    EXPECT_EQ(seen[51 * 640 + 100], 15);
    send(36, 0, {2});
    ega_compose(seen.data());
    EXPECT_EQ(seen, before);
}

TEST_F(Ega, SavedRectanglesStayInTheirBufferAndComeBack) {
    for (int y = 0; y < 350; y++)
        for (int x = 0; x < 640; x++) ega_screen.pixels[y][x] = (uint8_t)((x * 7 + y * 3) & 15);
    auto picture = snapshot();
    struct { int x1, y1, x2, y2; } rects[] = {{10, 10, 10, 10}, {10, 10, 11, 10}, {3, 4, 40, 33},
                                             {100, 100, 164, 101}, {600, 330, 639, 349}};
    for (auto& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2);
        // With width w and height h this is (w + 1) * ((h + 1) / 2) bytes. The 38 by 30 rectangle
        // gets 39 * 15 = 585. The 16 bytes behind it are guards that must keep 0xEE.
        size_t size = (size_t)(r.x2 - r.x1 + 2) * ((r.y2 - r.y1 + 2) / 2);
        std::vector<uint8_t> buf(size + 16, 0xEE);
        uint16_t off, seg;
        far_split(buf.data(), &off, &seg);
        // The requests take a width and a height but no corner: the rectangle starts at the
        // current position, which is therefore set before saving and again before restoring.
        moveto(r.x1, r.y1);
        send(21, 0, {r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, 0, off, seg});
        for (size_t i = size; i < buf.size(); i++) ASSERT_EQ(buf[i], 0xEE) << "written past the buffer";
        color(0);
        box(r.x1, r.y1, r.x2, r.y2, 1);
        moveto(r.x1, r.y1);
        send(22, 0, {r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, 0, off, seg});
        // Comparing the whole screen also shows that restoring changed nothing outside the
        // rectangle.
        EXPECT_EQ(snapshot(), picture);
    }
}

TEST(Device, DriverFilesNameTheBuiltInDevice) {
    struct { const char* id; std::string image; bool bound; } cases[] = {
        {"ega", "kelvo display driver\ndevice ega\n", true},
        {"crlf", "kelvo display driver\r\ndevice ega \r\n", true},
        {"other device", "kelvo display driver\ndevice cga\n", false},
        {"no device", "kelvo display driver\n", false},
        {"foreign", std::string("\xEB\x10\x90\x90 device ega", 16), false},
        {"short", "kelvo disp", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The image is passed with its length, so one that stops inside the first line must be
        // refused by that length.
        device_entry e = device_bind((const uint8_t*)c.image.data(), (uint32_t)c.image.size());
        EXPECT_EQ(e != nullptr, c.bound);
    }
    std::string file = kit_read_file(run_dir() + "/ega.drv");
    // The file only names the device; the entry that comes back is the program's own function.
    EXPECT_EQ(device_bind((const uint8_t*)file.data(), (uint32_t)file.size()), &ega_request);
    EXPECT_EQ(device_bind(nullptr, 0), nullptr);
}

TEST(FarPointers, RoundTrip) {
    int a = 0, b = 0;
    uint16_t off, seg, off2, seg2;
    far_split(&a, &off, &seg);
    // Both pointers are split before either is joined, so the second split must not invalidate the
    // first pair.
    far_split(&b, &off2, &seg2);
    EXPECT_EQ(far_join(off, seg), &a);
    EXPECT_EQ(far_join(off2, seg2), &b);
    far_split(nullptr, &off, &seg);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(seg, 0);
    EXPECT_EQ(far_join(0, 0), nullptr);
    // A pair that was not handed out for a pointer gives null, not an invented address.
    EXPECT_EQ(far_join(0x1234, 0xB800), nullptr);
}

}  // namespace
