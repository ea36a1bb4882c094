// The graphics kernel's requests as a recording device receives them: codes, counts, offsets,
// replies; driver loading and mode setting; adapter detection; long texts and polygons sent in
// pieces that fit the block and draw the same picture.
#include <gtest/gtest.h>

#include <functional>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fake_pc.h"
#include "platform/farptr.h"
#include "screen/gr_kernel.h"
#include "screen/gr_split.h"

namespace {

// Kernel calls are checked through the blocks a recording device receives, first field by field,
// then by putting split texts and polygons together again. For filled polygons the received pieces
// are redrawn on a canvas and compared pixel by pixel with a reference fill of the whole shape.
// Driver tests work in a temporary directory with small driver files, and detection tests set the
// fake probe values. Every fixture resets the fake PC on both sides of a test, because the
// recording and the bound device are global.
class Kernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        gr_bind_entry(fake::recording_device, 2);
    }
    void TearDown() override { fake::reset(); }
};

// One kernel call and the block it must produce. Only the listed words are compared, so a case
// names just the offsets that matter to it.
struct request_case {
    const char* id;
    std::function<void()> call;
    int16_t code, count;
    std::vector<std::pair<int, int16_t>> words;   // offset, value
};

TEST_F(Kernel, EachOperationFillsTheBlock)
{
    // The arrays are static so that the lambdas below can use them without a capture. Each entry
    // has its own value, which shows where it lands: pattern[1] = 0x0101 is expected at offset 6
    // and pattern[15] = 0x0F0F at 4 + 2 * 15 = 34.
    static uint16_t pattern[16];
    for (int i = 0; i < 16; i++) pattern[i] = (uint16_t)(0x0101 * i);
    static uint8_t masks[64];
    for (int i = 0; i < 64; i++) masks[i] = (uint8_t)(i + 1);
    const request_case cases[] = {
        {"clear", [] { gr_clear(); }, 1, 0, {{4, 0}}},
        {"setrop", [] { gr_setrop(3); }, 4, 0, {{4, 1}, {6, 3}}},
        {"getrop", [] { gr_getrop(); }, 4, 0, {{4, 0}, {6, 0}}},
        {"setcolor", [] { gr_setcolor(12); }, 5, 0, {{4, 1}, {6, 12}}},
        {"moveto", [] { gr_moveto(-5, 349); }, 6, 0, {{4, 1}, {6, -5}, {8, 349}}},
        {"lineto", [] { gr_lineto(639, 7); }, 7, 0, {{4, 639}, {6, 7}}},
        {"box", [] { gr_box(1, 2, 3, 4, 0); }, 10, 0, {{4, 1}, {6, 2}, {8, 3}, {10, 4}}},
        {"boxfill", [] { gr_box(5, 6, 7, 8, 1); }, 11, 0, {{4, 5}, {6, 6}, {8, 7}, {10, 8}}},
        {"bkcolor", [] { gr_setbkcolor(7); }, 13, 0, {{4, 1}, {6, 7}}},
        {"pattern", [] { gr_setpattern(pattern); }, 15, 0,
         {{4, 0}, {6, 0x0101}, {34, (int16_t)0x0F0F}, {36, 1}, {38, 1}}},
        {"set16", [] { gr_set16(0); }, 16, 0, {{4, 1}, {6, 0}}},
        {"outchar", [] { gr_outchar((char)0xE4); }, 17, 1, {{4, 0xE4}}},
        {"outtext", [] { gr_outtext("AB"); }, 17, 2, {{4, 'A' | ('B' << 8)}, {6, 0}}},
        {"pie", [] { gr_pie(100, 50, 30, 20, 0, 360, 0); }, 19, 0,
         {{4, 1}, {6, 100}, {8, 50}, {10, 30}, {12, 20}, {14, 0}, {16, 360}, {18, 0}}},
        {"pie-filled", [] { gr_pie(1, 2, 3, 4, 90, 180, 1); }, 19, 0, {{14, 90}, {16, 180}, {18, 1}}},
        {"getimage", [] { gr_getimage(11, 12, nullptr); }, 21, 0, {{4, 11}, {6, 12}, {10, 0}, {12, 0}}},
        {"putimage", [] { gr_putimage(13, 14, nullptr); }, 22, 0, {{4, 13}, {6, 14}, {8, 0}}},
        {"pixel", [] { gr_pixel(3, 4); }, 35, 0, {{4, 3}, {6, 4}}},
        {"cursor-move", [] { gr_cursor_move(20, 30); }, 36, 0, {{4, 0}, {6, 20}, {8, 30}}},
        {"cursor-show", [] { gr_cursor_show(1); }, 36, 0, {{4, 1}}},
        {"cursor-hide", [] { gr_cursor_show(0); }, 36, 0, {{4, 2}}},
        {"cursor-shape", [] { gr_cursor_shape(masks); }, 36, 0, {{4, 4}, {6, 1 | (2 << 8)}, {68, 63 | (64 << 8)}}},
        {"set39", [] { gr_set39(14, 10); }, 39, 0, {{4, 14}, {6, 10}}},
        {"poly", [] { static const int16_t p[] = {1, 2, 3, 4, 5, 6}; gr_poly(p, 3, 0); }, 8, 3,
         {{4, 1}, {6, 2}, {8, 3}, {10, 4}, {12, 5}, {14, 6}, {16, 0}}},
        {"polyfill", [] { static const int16_t p[] = {1, 2, 3, 4, 5, 6}; gr_poly(p, 3, 1); }, 9, 3,
         {{4, 1}, {14, 6}}},
        {"textmode", [] { gr_setmode(0); }, 0, 0, {{4, 0}, {6, 0}}},
    };
    for (const request_case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::blocks.clear();
        // A request fills the block completely: nothing of the one before is left in it.
        memset(request_block, 0xAA, sizeof request_block);
        c.call();
        // One call must give one request; a second block would mean that the operation was split
        // or sent twice.
        ASSERT_EQ(fake::blocks.size(), 1u);
        const auto& b = fake::blocks[0];
        EXPECT_EQ(fake::word(b, 0), c.code);
        EXPECT_EQ(fake::word(b, 2), c.count);
        for (auto& w : c.words) EXPECT_EQ(fake::word(b, w.first), w.second) << "offset " << w.first;
        // The last byte was 0xAA before the call, so a zero here shows that the request cleared
        // the block to its end.
        EXPECT_EQ(b[199], 0);
    }
}

TEST_F(Kernel, AddressesTravelAsOffsetAndSegment)
{
    static uint8_t font[3584], buffer[64];
    gr_setfont(font, 14, 0);
    gr_getimage(8, 8, buffer);
    gr_putimage(8, 8, buffer);
    ASSERT_EQ(fake::blocks.size(), 3u);
    auto& f = fake::blocks[0];
    EXPECT_EQ(fake::word(f, 0), 18);
    // The raw words depend on which table slot the split used, so the address is joined again and
    // compared as a pointer.
    EXPECT_EQ(far_join((uint16_t)fake::word(f, 4), (uint16_t)fake::word(f, 6)), font);
    EXPECT_EQ(fake::word(f, 8), 14);
    EXPECT_EQ(fake::word(f, 10), 0);
    for (int i = 1; i < 3; i++)
        EXPECT_EQ(far_join((uint16_t)fake::word(fake::blocks[i], 10), (uint16_t)fake::word(fake::blocks[i], 12)),
                  buffer);
}

TEST_F(Kernel, RepliesAreReadBack)
{
    mode_info info;
    // The filler differs from each expected value, so a field that is not written cannot pass by
    // chance. The second use below shows that the structure is zeroed when no device is bound.
    memset(&info, 0x55, sizeof info);
    gr_modeinfo(&info);
    ASSERT_EQ(fake::blocks.size(), 1u);
    EXPECT_EQ(fake::word(fake::blocks[0], 0), 0);
    EXPECT_EQ(fake::word(fake::blocks[0], 4), 255);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 350);
    EXPECT_EQ(info.sysfonth, 14);
    EXPECT_EQ(info.spare[1], 0);

    // This device answers in the request block itself: gr_getrop takes its result from the word at
    // offset 6.
    gr_bind_entry([](uint8_t* block) { block[6] = 3; }, 2);
    EXPECT_EQ(gr_getrop(), 3);

    gr_bind_entry(nullptr, 0);
    memset(&info, 0x55, sizeof info);
    gr_modeinfo(&info);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
}

TEST_F(Kernel, LongTextGoesInPiecesMovingOn)
{
    std::string text(400, 'x');
    for (size_t i = 0; i < text.size(); i++) text[i] = (char)('a' + i % 26);
    // The start position is set before the recording is cleared, so the blocks examined below come
    // from gr_outtext alone.
    gr_moveto(10, 20);
    fake::blocks.clear();
    gr_outtext(text.c_str());
    std::string got;
    std::vector<int> starts;
    int x = 10, y = 20;
    for (auto& b : fake::blocks) {
        int16_t code = fake::word(b, 0);
        // A move between two pieces only updates the position at which the next piece is expected.
        if (code == 6) {
            x = fake::word(b, 6);
            y = fake::word(b, 8);
            continue;
        }
        ASSERT_EQ(code, 17);
        int n = fake::word(b, 2);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 196);
        // Characters are 8 pixels wide, so after 196 characters the next piece has to start at 10
        // + 8 * 196 = 1578.
        EXPECT_EQ(x, 10 + 8 * (int)got.size());
        EXPECT_EQ(y, 20);
        got.append((const char*)b.data() + 4, n);
    }
    EXPECT_EQ(got, text);
    // At no more than 196 characters a piece, 400 characters need three pieces.
    EXPECT_EQ(fake::with_code(17).size(), 3u);

    fake::blocks.clear();
    // A text that just fits must go as one request, without a move or an empty piece after it.
    std::string exact(196, 'q');
    gr_outtext(exact.c_str());
    EXPECT_EQ(fake::blocks.size(), 1u);
}

TEST_F(Kernel, LongPolylineGoesInRunsSharingEndPoints)
{
    std::vector<int16_t> pts;
    for (int i = 0; i < 120; i++) {
        pts.push_back((int16_t)(i * 5));
        pts.push_back((int16_t)(100 + (i % 7) * 3));
    }
    gr_poly(pts.data(), 120, 0);
    std::vector<int16_t> joined;
    for (auto& b : fake::blocks) {
        ASSERT_EQ(fake::word(b, 0), 8);
        int n = fake::word(b, 2);
        // 49 points are the most a block can hold: 4 bytes of header and 49 * 4 bytes of
        // coordinates make 200.
        ASSERT_LE(n, 49);
        ASSERT_GE(n, 2);
        std::vector<int16_t> piece;
        for (int i = 0; i < 2 * n; i++) piece.push_back(fake::word(b, 4 + 2 * i));
        // Each later run repeats the end point of the one before, otherwise the line would have a
        // gap. The repeated point is checked and dropped, so that joined can equal the original
        // list.
        if (!joined.empty()) {
            EXPECT_EQ(piece[0], joined[joined.size() - 2]);
            EXPECT_EQ(piece[1], joined.back());
            piece.erase(piece.begin(), piece.begin() + 2);
        }
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(joined, pts);
}

// The reference drawing: a pixel is filled when its centre lies in the closed region of the
// polygon by the even-odd rule.
struct canvas {
    // The canvas is larger than the shapes drawn below, so that they are compared whole.
    enum { w = 700, h = 500 };
    std::vector<uint8_t> px = std::vector<uint8_t>(w * h, 0);
    void polygon(const std::vector<int16_t>& p)
    {
        int n = (int)p.size() / 2;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (inside(p, n, x, y)) px[y * w + x] = 1;
    }
    void box(int x1, int y1, int x2, int y2)
    {
        // Both corners belong to the box, so a box with x1 equal to x2 is one pixel wide. Parts
        // outside the canvas are skipped.
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = 1;
    }
    // Points on an edge count as inside; for others, the edges crossed to the right of the point
    // are counted. For the square 0,0 to 10,10 and the point 5,5, the right edge is crossed at 10
    // and flips the result, the left one at 0 does not, so the point is inside.
    static bool inside(const std::vector<int16_t>& p, int n, int x, int y)
    {
        bool in = false;
        for (int i = 0; i < n; i++) {
            long ax = p[2 * i], ay = p[2 * i + 1];
            long bx = p[2 * ((i + 1) % n)], by = p[2 * ((i + 1) % n) + 1];
            // The cross product is zero when the point lies on the line through the edge. It is
            // computed in integers, so the comparison is exact, and the range checks then limit
            // the line to the edge.
            long cr = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            if (cr == 0 && x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) &&
                y <= std::max(ay, by))
                return true;
            // Treating one end as above and the other as not counts a shared corner once.
            // Horizontal edges never pass, so the division below cannot be by zero.
            if ((ay > y) != (by > y)) {
                double xi = ax + (double)(y - ay) * (bx - ax) / (double)(by - ay);
                if (x < xi) in = !in;
            }
        }
        return in;
    }
};

// Draws what the recording device received into a canvas with the reference rules.
static canvas replay(int* pieces, int* largest)
{
    canvas c;
    *pieces = 0;
    *largest = 0;
    for (auto& b : fake::blocks) {
        int16_t code = fake::word(b, 0);
        if (code == 11) {
            c.box(fake::word(b, 4), fake::word(b, 6), fake::word(b, 8), fake::word(b, 10));
        } else if (code == 9) {
            int n = fake::word(b, 2);
            std::vector<int16_t> p;
            for (int i = 0; i < 2 * n; i++) p.push_back(fake::word(b, 4 + 2 * i));
            c.polygon(p);
            if (n > *largest) *largest = n;
        } else {
            ADD_FAILURE() << "unexpected request " << code;
        }
        (*pieces)++;
    }
    return c;
}

static std::vector<int16_t> convex_polygon(int sides, double r, int cx, int cy)
{
    // Edge vectors in order of angle, opposite ones exactly opposite, so the sum closes.
    std::vector<int16_t> p;
    long x = cx, y = cy;
    for (int i = 0; i < sides; i++) {
        p.push_back((int16_t)x);
        p.push_back((int16_t)y);
        // The index is reduced to the first half so that both halves round the same vectors;
        // negating them in the second half then brings the outline back exactly to its start. The
        // number of sides must be even for this.
        double a = 2 * M_PI * (i % (sides / 2)) / sides;
        long dx = lround(r * cos(a)), dy = lround(r * sin(a));
        x += i < sides / 2 ? dx : -dx;
        y += i < sides / 2 ? dy : -dy;
    }
    EXPECT_EQ(x, cx);
    EXPECT_EQ(y, cy);
    return p;
}

// The radius alternates between r1 and r2, so points counts tips and notches together: 60 gives 30
// tips, with a concave corner between neighbours.
static std::vector<int16_t> star(int points, int r1, int r2, int cx, int cy)
{
    std::vector<int16_t> p;
    for (int i = 0; i < points; i++) {
        double a = 2 * M_PI * i / points;
        int r = i % 2 ? r2 : r1;
        p.push_back((int16_t)lround(cx + r * cos(a)));
        p.push_back((int16_t)lround(cy + r * sin(a)));
    }
    return p;
}

// Each tooth adds four points to the two base corners, so 15 teeth give 62 points, more than one
// block holds. For the first tooth they are 20,10, 24,10, 24,110 and 28,110.
static std::vector<int16_t> comb(int teeth)
{
    std::vector<int16_t> p = {20, 120};
    for (int i = 0; i < teeth; i++) {
        int x = 20 + 8 * i;
        for (int v : {x, 10, x + 4, 10, x + 4, 110, x + 8, 110}) p.push_back((int16_t)v);
    }
    p.push_back((int16_t)(20 + 8 * teeth));
    p.push_back(120);
    return p;
}

// Joining every step-th point of a circle makes the edges cross. With 51 points and a step of 20,
// which share no divisor, each point is visited once: 0, 20, 40, 9 and so on.
static std::vector<int16_t> pentagram_like(int n, int step)
{
    std::vector<int16_t> p;
    for (int i = 0; i < n; i++) {
        double a = 2 * M_PI * ((i * step) % n) / n;
        p.push_back((int16_t)lround(300 + 150 * cos(a)));
        p.push_back((int16_t)lround(200 + 150 * sin(a)));
    }
    return p;
}

struct fill_case {
    const char* id;
    std::vector<int16_t> points;
    int how;   // split_* expected
};

TEST_F(Kernel, LargeFilledPolygonsDrawTheSamePicture)
{
    const fill_case cases[] = {
        {"convex-100", convex_polygon(100, 8, 300, 50), split_fan},
        {"convex-49-whole", convex_polygon(48, 10, 300, 50), split_whole},
        {"convex-repeated-points", [] {
             auto p = convex_polygon(60, 9, 250, 60);
             // Values 8 and 9 are the fifth point; placed at position 10 they repeat it directly
             // after itself, which gives an edge of length zero.
             p.insert(p.begin() + 10, {p[8], p[9]});
             return p;
         }(), split_fan},
        {"star-60", star(60, 150, 60, 320, 200), split_ears},
        {"comb-15", comb(15), split_ears},
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.id);
        int n = (int)c.points.size() / 2;
        std::vector<int16_t> dummy;
        // This call only asks which way of splitting is chosen, so its callback drops the pieces.
        // The pieces that are drawn come from gr_poly below.
        EXPECT_EQ(split_fill(c.points.data(), n, 49, [](int, const int16_t*, int, void*) {}, nullptr), c.how);
        fake::blocks.clear();
        gr_poly(c.points.data(), (int16_t)n, 1);
        int pieces = 0, largest = 0;
        canvas got = replay(&pieces, &largest);
        EXPECT_LE(largest, 49);
        canvas want;
        want.polygon(c.points);
        int differ = 0;
        // Pieces may share edges, since drawing a pixel twice leaves it set; what counts is that
        // the final pictures are equal.
        for (size_t i = 0; i < want.px.size(); i++) differ += got.px[i] != want.px[i];
        EXPECT_EQ(differ, 0) << pieces << " pieces";
    }
}

TEST_F(Kernel, SelfIntersectingPolygonIsFilledByRows)
{
    std::vector<int16_t> p = pentagram_like(51, 20);
    // The row filling examined here depends on the outline crossing itself, so the test stops if
    // the shape does not.
    ASSERT_EQ(split_self_intersects(p.data(), 51), 1);
    gr_poly(p.data(), 51, 1);
    int pieces = 0, largest = 0;
    canvas got = replay(&pieces, &largest);
    // No polygon request may appear; as replay accepts nothing else but filled boxes, the whole
    // shape must consist of boxes.
    EXPECT_TRUE(fake::with_code(9).empty());
    canvas want;
    want.polygon(p);
    // Every pixel of the even-odd region is drawn, and nothing further than a pixel from it.
    auto near_edge = [&](int x, int y) {
        for (int i = 0; i < 51; i++) {
            double ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * ((i + 1) % 51)], by = p[2 * ((i + 1) % 51) + 1];
            double dx = bx - ax, dy = by - ay;
            // t is the place of the nearest point along the edge, from 0 at its start to 1 at its
            // end. Limiting it to that range measures to the end points instead of the endless
            // line.
            double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            if (hypot(ax + t * dx - x, ay + t * dy - y) <= 1.0) return true;
        }
        return false;
    };
    int missing = 0, stray = 0;
    for (int y = 0; y < canvas::h; y++)
        for (int x = 0; x < canvas::w; x++) {
            int i = y * canvas::w + x;
            // The check is one-sided: a missing pixel always counts, while an extra one is
            // accepted within one pixel of an edge.
            if (want.px[i] && !got.px[i]) missing++;
            if (got.px[i] && !want.px[i] && !near_edge(x, y)) stray++;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stray, 0);
}

TEST(Split, ConvexityAndCrossings)
{
    const int16_t square[] = {0, 0, 10, 0, 10, 10, 0, 10};
    const int16_t bow[] = {0, 0, 10, 10, 10, 0, 0, 10};
    const int16_t dent[] = {0, 0, 10, 0, 5, 5, 10, 10, 0, 10};
    // The square is walked round twice. Every corner turns the same way, so looking at turns alone
    // would call it convex, yet the expected answer is 0.
    const int16_t twice[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 10, 0, 10, 10, 0, 10};
    // The outline runs to 20,0 and back over itself to 5,0. Edges that overlap on one line count
    // as an intersection, just like the crossing in bow.
    const int16_t spike[] = {0, 0, 10, 0, 20, 0, 5, 0, 5, 10};
    EXPECT_EQ(split_is_convex(square, 4), 1);
    EXPECT_EQ(split_is_convex(dent, 5), 0);
    EXPECT_EQ(split_is_convex(twice, 8), 0);
    EXPECT_EQ(split_self_intersects(square, 4), 0);
    EXPECT_EQ(split_self_intersects(bow, 4), 1);
    EXPECT_EQ(split_self_intersects(dent, 5), 0);
    EXPECT_EQ(split_self_intersects(spike, 5), 1);
}

// ---- driver loading and modes

class Driver : public ::testing::Test {
protected:
    // Drivers are looked up in the current directory, so each test moves into its own empty one;
    // old is kept for the way back.
    std::string dir, old;
    void SetUp() override
    {
        fake::reset();
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old = buf;
        char tmpl[] = "/tmp/kelvo-drv-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        fake::reset();
        // The old directory is restored before the temporary one is removed, so the process is not
        // left in a deleted directory.
        if (chdir(old.c_str()) != 0) ADD_FAILURE();
        std::string cmd = "rm -rf " + dir;
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    void driver_file(const char* name, const char* content)
    {
        FILE* f = fopen(name, "wb");
        fputs(content, f);
        fclose(f);
    }
};

TEST_F(Driver, MissingFileLeavesTheEmptyRoutine)
{
    EXPECT_EQ(gr_setmode(16), -3);
    EXPECT_EQ(gr_loaded_driver(), 0);
    // After a failed load the requests go nowhere, so callers can draw without a driver and
    // nothing is recorded.
    gr_clear();
    gr_outtext("nothing");
    EXPECT_TRUE(fake::blocks.empty());
}

TEST_F(Driver, UnreadableOrForeignFiles)
{
    ASSERT_EQ(mkdir("ega.drv", 0700), 0);   // not a normal file
    EXPECT_EQ(gr_setmode(16), -3);
    driver_file("vga.drv", "some other device");
    // The file opens, but its content does not begin with the test image, so device_bind returns
    // null. That gives -1, unlike the -3 for a file that cannot be used.
    EXPECT_EQ(gr_setmode(21), -1);          // names no device
    EXPECT_EQ(gr_loaded_driver(), 0);
    EXPECT_EQ(gr_setmode(5), -1);           // an index that names no file
}

TEST_F(Driver, LoadsOnceAndKeepsItForTextMode)
{
    // The added newline shows that only the start of the file has to match.
    driver_file("ega.drv", FAKE_DRIVER_IMAGE "\n");
    gr_setmode(16);
    EXPECT_EQ(fake::binds, 1);
    EXPECT_EQ(gr_loaded_driver(), 2);
    gr_setmode(0);
    EXPECT_EQ(gr_loaded_driver(), 2);
    gr_setmode(16);
    gr_setmode(18);
    // Indexes 16 and 18 use the same driver, and text mode keeps it loaded, so four mode changes
    // need one bind.
    EXPECT_EQ(fake::binds, 1);
    auto modes = fake::with_code(0);
    ASSERT_EQ(modes.size(), 4u);
    // The block carries the device's own mode number, not the index: 16 is sent as 1 and 18 as 6,
    // while text mode stays 0.
    EXPECT_EQ(fake::word(modes[0], 4), 1);
    EXPECT_EQ(fake::word(modes[1], 4), 0);
    EXPECT_EQ(fake::word(modes[2], 4), 1);
    EXPECT_EQ(fake::word(modes[3], 4), 6);

    // An index of 48 or more changes nothing.
    fake::blocks.clear();
    EXPECT_EQ(gr_setmode(48), -1);
    EXPECT_EQ(gr_setmode(-1), -1);
    EXPECT_TRUE(fake::blocks.empty());
    EXPECT_EQ(gr_loaded_driver(), 2);

    // Another driver number: the loaded one is released first, even when the new one is missing.
    EXPECT_EQ(gr_setmode(12), -3);
    EXPECT_EQ(gr_loaded_driver(), 0);
    // With the old driver released, the recording device must no longer be reached.
    gr_clear();
    EXPECT_TRUE(fake::blocks.empty());
}

struct detect_case {
    const char* id;
    uint8_t dcc, ega;
    uint16_t equipment;
    std::vector<uint8_t> port;
    int16_t expected;
};

TEST(Detect, ProbesInOrder)
{
    std::vector<uint8_t> toggling, nine;
    for (int i = 0; i < 40; i++) toggling.push_back(i % 2 ? 0x80 : 0x00);
    for (int i = 0; i < 10; i++) nine.push_back(i % 2 ? 0x80 : 0x00);
    nine.push_back(0);   // 9 changes, then it stays
    // The order of the probes shows in the values: the first case has the same equipment word 0x30
    // as the mono ones, but its display code 0x1A decides first. An EGA byte of 0x10 means none is
    // present, and then equipment 0x20 gives CGA, while 0x30 leads on to the port.
    const detect_case cases[] = {
        {"vga", 0x1A, 0x10, 0x30, {}, 21},
        {"ega", 0x00, 0x03, 0x30, {}, 16},
        {"ega-info-negative", 0x00, 0x80, 0x00, {}, 16},
        {"cga", 0x00, 0x10, 0x20, {}, 12},
        {"hercules", 0x00, 0x10, 0x30, toggling, 10},
        {"mono", 0x00, 0x10, 0x30, {0x80}, 0},
        {"mono-nine-changes", 0x00, 0x10, 0x30, nine, 0},
    };
    for (const detect_case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::reset();
        fake::dcc = c.dcc;
        fake::ega_info = c.ega;
        fake::equipment = c.equipment;
        fake::port_3ba = c.port;
        EXPECT_EQ(gr_detect(), c.expected);
        // The port may never change, as in the mono case, so the number of reads must have a limit
        // or detection would hang.
        EXPECT_LE(fake::port_reads, 32769u);
    }
}

}  // namespace
