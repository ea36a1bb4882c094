// The decision maps, the legend, the point panel, the status line and the slice mark as pixels
// of the built-in EGA device, at the screen coordinates of the visualizer.
#include <set>

#include "maps_fixture.h"
#include "platform/kbd.h"
#include "viz/map_legend.h"
#include "viz/map_setup.h"
#include "viz/slice.h"

namespace {

// The large map's frame and plot area (picture 9 at 125, 18, 512 x 310, margins 16, 6, 12, 16).
enum { big_l = 141, big_t = 30, big_r = 631, big_b = 312, big_x1 = 142, big_y2 = 311 };

TEST(Ticks, RoundSteps)
{
    struct Case {
        const char* id;
        float a, b;
        std::vector<float> values;
        std::vector<int> kinds;
    } cases[] = {
        {"0-100", 0, 100, {0, 20, 40, 60, 80, 100}, {3, 1, 1, 1, 1, 2}},
        {"point", 3, 3, {3}, {3}},
        {"fraction", 0, 1, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1}, {3, 1, 1, 1, 1, 2}},
        // step 2.5 with the medium period 4; kinds by k alone, also below zero
        {"negative", -7, 13, {-5, -2.5f, 0, 2.5f, 5, 7.5f, 10, 12.5f}, {1, 1, 3, 1, 1, 1, 2, 1}},
        {"step-5", 43.2f, 100, {50, 60, 70, 80, 90, 100}, {2, 1, 1, 1, 1, 2}},
        {"no-number", NAN, NAN, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        nice_ticks_begin(c.a, c.b);
        float v;
        int16_t k;
        std::vector<float> values;
        std::vector<int> kinds;
        while (nice_ticks_next(&v, &k)) {
            values.push_back(v);
            kinds.push_back(k);
        }
        if (c.values.empty()) {
            // a range of no numbers gives its single tick at a, of no number, and no more
            EXPECT_LE(values.size(), 1u);
            continue;
        }
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); i++) EXPECT_NEAR(values[i], c.values[i], 1e-4f) << i;
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(Patterns, IdsAndFamilies)
{
    struct Case {
        int16_t id, index;
    } cases[] = {{0, 0},    {1, 1},    {2, 2},    {3, -1},   {100, -1}, {101, 4},  {116, 19},
                 {117, -1}, {201, 20}, {216, 35}, {217, -1}, {301, 36}, {316, 51}, {317, -1},
                 {-1, -1},  {401, -1}};
    for (const Case& c : cases) EXPECT_EQ(pattern_index(c.id), c.index) << c.id;
    // The 16 patterns of a family share no pixel: slices drawn over each other with the OR
    // rule in consecutive patterns stay visible.
    for (int family = 0; family < 3; family++) {
        SCOPED_TRACE(family);
        for (int row = 0; row < 16; row++) {
            uint16_t seen = 0;
            for (int j = 0; j < 16; j++) {
                uint16_t bits = map_pattern((int16_t)(4 + 16 * family + j))[row];
                EXPECT_EQ(seen & bits, 0) << j;
                seen |= bits;
            }
        }
    }
}

class Maps : public MapTest {};

TEST_F(Maps, RefusedPatternLeavesTheLastOne)
{
    ASSERT_EQ(set_fill_pattern(2), 0);
    EXPECT_EQ(set_fill_pattern(117), -1);
    fill_box(0, 0, 15, 15, 9);
    EXPECT_EQ(count(0, 0, 15, 15, 9), 128);   // the checkerboard, not solid
    set_fill_pattern(0);
}

TEST_F(Maps, LargeMapAtItsCoordinates)
{
    load(simplex_set());
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    map_view_draw(view_large);
    // the picture's grey outline, the black background inside it, the grey margins
    EXPECT_EQ(px(125, 100), 7);
    EXPECT_EQ(px(126, 100), 0);
    EXPECT_EQ(px(127, 100), 7);
    EXPECT_EQ(px(635, 100), 7);
    // the frame in colour [0], a plain rectangle
    for (int x : {(int)big_l, 400, (int)big_r}) {
        EXPECT_EQ(px(x, big_t), 7) << x;
        EXPECT_EQ(px(x, big_b), 7) << x;
    }
    EXPECT_EQ(px(big_l, 200), 7);
    EXPECT_EQ(px(big_r, 200), 7);
    // x ticks below the frame in colour [1] (black): 0, 20 ... 100 over 142 ... 630; 100 is a
    // medium tick (4 pixels), 20 a small one (2)
    EXPECT_EQ(px(big_r - 1, big_b + 4), 0);
    EXPECT_EQ(px(big_r - 1, big_b + 5), 7);
    int16_t x20, y20;
    value_to_pixel(large_map, obj_index_axes, 0.2f, 0, &x20, &y20);
    EXPECT_EQ(px(x20, big_b + 2), 0);
    EXPECT_EQ(px(x20, big_b + 3), 7);
    // value labels in black on grey: "0" from L, "100" ending at R, on row B + 6
    EXPECT_GT(count(big_l, 318, big_l + 7, 325, 0), 0);
    EXPECT_GT(count(big_r - 24, 318, big_r - 1, 325, 0), 0);
    EXPECT_EQ(count(big_r - 24, 317, big_r, 317, 0), 0);
    // the slices: slice criterion maximised, so the largest value is drawn last, on top; near
    // the origin the slice T = 90 (colour [9] of palette 1, brown) lies over all others
    EXPECT_EQ(px(big_x1 + 3, big_y2 - 3), 6);
    // far from the origin only the slice T = 0 (colour [0], magenta)
    int16_t fx, fy;
    value_to_pixel(large_map, obj_index_slices, 0.5f, 0.45f, &fx, &fy);
    EXPECT_EQ(px(fx, fy), 5);
    EXPECT_EQ(viz.slices_drawn, 11);
    // the legend: eleven cells of 42 pixels from 140, 45 apart, in the slice colours
    const int16_t* pal = palette_colours(1);
    for (int i = 0; i < 11; i++) {
        int x = 140 + 45 * i;
        EXPECT_EQ(px(x, 339), pal[i]) << i;
        EXPECT_EQ(px(x + 41, 339), pal[i]) << i;
        EXPECT_EQ(px(x + 42, 339), 0) << i;
    }
    // "100" in black, ending at the cell's right edge
    EXPECT_GT(count(140 + 450 + 17, 340, 140 + 450 + 41, 347, 0), 0);
    EXPECT_EQ(count(140 + 450, 340, 140 + 450 + 16, 347, 0), 0);
}

TEST_F(Maps, SliceOrderFollowsTheBetterSign)
{
    struct Case {
        char better;
        int near_origin;   // colour index in palette 1 of the slice on top near the origin
    } cases[] = {{'+', 9}, {'-', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.better);
        pictures_reset();
        viz_tables_reset();
        load(simplex_set(c.better), std::string("s") + (c.better == '+' ? "p" : "m"));
        ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
        map_view_draw(view_large);
        EXPECT_EQ(px(big_x1 + 3, big_y2 - 3), palette_colours(1)[c.near_origin]);
        // drawing positions: the minimised criterion draws slice 10 (one vertex) first
        EXPECT_EQ(viz.drawn_vertices[c.better == '+' ? 10 : 0], 1);
        EXPECT_EQ(viz.drawn_vertices[c.better == '+' ? 0 : 10], 3);
    }
}

TEST_F(Maps, NoSlicesCentredInThePicture)
{
    load(simplex_set());
    const float beyond[] = {1.5f, 2.0f};
    ASSERT_EQ(map_view_prepare(view_large, beyond, 2), map_view_ok);
    map_view_draw(view_large);
    EXPECT_EQ(viz.slices_drawn, 0);
    // "No slices" in white at (x + w/2 - 30, y + h/2) = (351, 173), nine characters
    EXPECT_GT(count(351, 173, 351 + 71, 180, 15), 0);
    EXPECT_EQ(count(300, 173, 350, 180, 15), 0);
    EXPECT_EQ(count(big_x1, 40, 630, 160, 15), 0);
    // the frame is there
    EXPECT_EQ(px(400, big_t), 7);
}

TEST_F(Maps, FailedSliceObjectShowsNothing)
{
    load(simplex_set());
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    // a slice object whose axes name one criterion twice has no half-plane system
    picture_object* o = viz.pictures[large_map]->objects[obj_index_slices];
    o->y_crit = o->x_crit;
    testing::internal::CaptureStdout();
    draw_maps(draw_large);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad * order\n");
    EXPECT_EQ(viz.slices_drawn, draw_no_system);
    EXPECT_EQ(count(big_x1, 31, 630, 311, 15), 0);   // no "No slices"
    EXPECT_EQ(count(big_x1, 31, 630, 311, 0), 489 * 281);
    EXPECT_EQ(px(400, big_t), 7);
    // a slice list that is gone
    o->y_crit = 1;
    o->slice_list = 11;
    EXPECT_EQ(draw_slices(large_map, obj_index_slices), draw_no_list);
    EXPECT_EQ(viz.slices_drawn, draw_no_list);
}

TEST_F(Maps, SlicePixelsStayInTheObjectArea)
{
    load(simplex_set());
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    // A view of the lower left quarter: the slice reaches past the plot area on two sides.
    picture* p = viz.pictures[large_map];
    p->view_right = 0.5f;
    p->view_top = 0.5f;
    slice_poly poly = {0, 0};
    pixel_poly pixels = {0, 0};
    ASSERT_GT(slice_polygon(viz.slice_lists[0]->points[0], large_map, obj_index_slices, &poly, &pixels), 2);
    ASSERT_EQ(pixels.count, poly.count);
    int16_t left, right, top, bottom;
    object_pixel_area(large_map, obj_index_slices, &left, &right, &top, &bottom);
    int on_edge = 0;
    for (int i = 0; i < pixels.count; i++) {
        const int16_t x = pixels.xy[2 * i], y = pixels.xy[2 * i + 1];
        EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << x << "," << y;
        on_edge += x == right || y == top;
    }
    EXPECT_GT(on_edge, 0);
    EXPECT_EQ(pixels.xy[0], pixels.xy[2 * pixels.count]);   // closed for the kernel
    EXPECT_EQ(pixels.xy[1], pixels.xy[2 * pixels.count + 1]);
    slice_poly_free(&poly);
    pixel_poly_free(&pixels);
}

TEST_F(Maps, PolygonsLongerThanOneRequest)
{
    // A prism over a polygon of 80 sides: every slice has 80 vertices, more than the 49 points
    // one request carries; the whole disc must be filled.
    set_plan s;
    s.crit = {{"X", '+', '2', 1, "u", "X"}, {"Y", '+', '2', 1, "u", "Y"}, {"T", '+', '2', 1, "u", "T"}};
    const int sides = 80;
    const double pi = acos(-1.0), r = 1 / cos(pi / sides);
    for (int j = 0; j < sides; j++) {
        double a = 2 * pi * j / sides;
        s.facets.push_back({(float)cos(a), (float)sin(a), 0, -1});
        for (float t : {0.0f, 1.0f}) s.points.push_back({(float)(r * cos(a + pi / sides)), (float)(r * sin(a + pi / sides)), t});
    }
    s.facets.push_back({0, 0, -1, 0});
    s.facets.push_back({0, 0, 1, -1});
    load(s);
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    map_view_draw(view_large);
    ASSERT_GT(viz.slices_drawn, 0);
    EXPECT_EQ(viz.drawn_vertices[0], sides);
    int top = palette_colours(1)[viz.slices_drawn - 1];
    int inside = 0, wrong = 0, outside_painted = 0;
    for (int y = 31; y <= 311; y++)
        for (int x = 142; x <= 630; x++) {
            float vx, vy;
            pixel_to_value(large_map, obj_index_slices, (int16_t)x, (int16_t)y, &vx, &vy);
            double d = sqrt((double)vx * vx + (double)vy * vy);
            if (d < 0.97) {
                inside++;
                wrong += ega_pixel(x, y) != top;
            } else if (d > 1.06) {
                outside_painted += ega_pixel(x, y) != 0;
            }
        }
    EXPECT_GT(inside, 50000);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(outside_painted, 0);
}

TEST_F(Maps, MatrixOfNineMaps)
{
    // five criteria: a simplex, shown 0 .. 100
    set_plan s;
    for (int c = 0; c < 5; c++) s.crit.push_back({std::string(1, (char)('A' + c)), '+', '0', 100, "pc", "Criterion"});
    for (int c = 0; c < 5; c++) {
        std::vector<float> f(6, 0.0f);
        f[c] = -1;
        s.facets.push_back(f);
    }
    s.facets.push_back({1, 1, 1, 1, 1, -1});
    s.points.push_back({0, 0, 0, 0, 0});
    for (int c = 0; c < 5; c++) {
        std::vector<float> p(5, 0.0f);
        p[c] = 1;
        s.points.push_back(p);
    }
    load(s);
    ASSERT_EQ(map_view_prepare(9, nullptr, 0), map_view_ok);
    ASSERT_EQ(viz.map_count, 9);
    map_view_draw(9);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            SCOPED_TRACE(3 * r + c);
            int x = c == 0 ? 125 : 146 + 154 * c, y = 35 + 98 * r;
            int w = c == 0 ? 171 : 150, h = r == 2 ? 104 : 94;
            int ml = c == 0 ? 26 : 5, mb = r == 2 ? 14 : 4;
            int L = x + ml, T = y + 2, R = x + w - 3, B = y + h - mb;
            // frame lines reach 2 pixels past the corners
            EXPECT_EQ(px(L - 2, T), 7);
            EXPECT_EQ(px(R + 2, B), 7);
            EXPECT_EQ(px(R, T - 2), 7);
            EXPECT_EQ(px(L, B + 2), 7);
            EXPECT_EQ(px(L - 3, T), 8);
            // value labels (white) only below the bottom row and left of the left column
            int below = count(L, B + 6, R, y + h - 2, 15);   // under the ticks
            int left = count(x + 3, T, L - 6, B, 15);
            EXPECT_EQ(below > 0, r == 2);
            EXPECT_EQ(left > 0, c == 0);
        }
    // a column level that equals its neighbour's leaves that column out
    gr_clear();
    crit_display* c4 = &viz.crit_table[viz.axis_order[3]];
    c4->levels[1] = c4->levels[2];
    draw_maps(draw_matrix);
    EXPECT_EQ(count(125, 35, 290, 340, 7), 0);
    EXPECT_GT(count(300, 35, 440, 130, 7), 0);
}

TEST_F(Maps, DrawingStopsOnEscAndAltQ)
{
    load(simplex_set());
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    // Esc waiting before a picture: nothing of it is drawn
    kbd_push(27, 1, 0);
    draw_maps(draw_large);
    EXPECT_EQ(count(0, 0, 639, 349, 7), 0);
    // Alt+Q waiting between two slices: one slice, then the drawing ends with -10
    kbd_push(0, 16, kbd_alt);
    EXPECT_EQ(draw_picture(large_map, picture_frame | picture_objects), draw_cancelled);
    EXPECT_EQ(viz.slices_drawn, 1);
    // another key is taken and the drawing goes on
    kbd_push('a', 30, 0);
    EXPECT_EQ(draw_picture(large_map, picture_frame | picture_objects), 0);
    EXPECT_EQ(viz.slices_drawn, 11);
    EXPECT_EQ(kbd_waiting(), 0);
}

TEST_F(Maps, LegendValues)
{
    load(simplex_set());
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    struct Case {
        int16_t decimals;
        float value;        // a value of the slice criterion (shown times 100)
        const char* text;
    } cases[] = {{0, 0.5f, "50"}, {2, 0.123f, "12.30"}, {2, 123.4567f, "12345"}, {1, -0.5f, "-50.0"},
                 {5, 0.01f, "1.000"}, {9, 0.01f, "1.000"},
                 // integer parts longer than the cell: a power of ten, never the first digits
                 {0, 999.99f, "99999"}, {0, 12345.67f, "1.2e6"}, {2, -123456.7f, "-1e7"},
                 {0, 99999.f, "1.0e7"}, {0, -100.f, "-1e4"}};
    for (const Case& c : cases) {
        viz.legend_decimals = c.decimals;
        char text[16];
        legend_value_text(2, c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.decimals << " " << c.value;
    }
}

TEST_F(Maps, PointPanelInBothLanguages)
{
    set_plan s = simplex_set();
    s.crit[0].decimals = '1';
    load(s);
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    std::vector<std::vector<int>> heads;
    for (int16_t russian : {0, 1}) {
        viz.ui_russian = russian;
        gr_clear();
        ASSERT_EQ(draw_point_panel(0, -1), 0);
        // grey panel from (2, 218) to (121, 218 + 20 * 3 + 14) with its grey outline around it
        EXPECT_EQ(px(2, 218), 7);
        EXPECT_EQ(px(121, 292), 7);
        EXPECT_EQ(px(0, 216), 7);
        EXPECT_EQ(px(60, 294), 7);
        EXPECT_EQ(px(60, 293), 0);
        EXPECT_EQ(px(60, 297), 0);
        EXPECT_EQ(px(60, 229), 0);   // the black line under the heading
        std::vector<int> head;
        for (int y = 220; y < 228; y++)
            for (int x = 26; x < 26 + 72; x++) head.push_back(px(x, y));
        EXPECT_GT(count(26, 220, 97, 227, 4), 0);
        heads.push_back(head);
    }
    EXPECT_NE(heads[0], heads[1]);
    // A line redrawn alone after its value got shorter keeps no digit of the old one:
    // 1234.5 then 1 (criterion A, one decimal, scale 100).
    viz.ui_russian = 0;
    viz.set_records[0].current[0] = 12.345f;
    draw_point_panel(0, -1);
    EXPECT_GT(count(44, 232, 78, 239, 4), 0);
    viz.set_records[0].current[0] = 0.01f;
    draw_point_panel(0, 0);
    EXPECT_EQ(count(44, 232, 110, 239, 4), 0);
    EXPECT_GT(count(111, 232, 119, 239, 4), 0);
    // a set that is not loaded
    EXPECT_EQ(draw_point_panel(3, -1), -1);
}

TEST_F(Maps, StatusLinesAndSliceMark)
{
    load(simplex_set());
    ASSERT_EQ(map_view_prepare(view_large, nullptr, 0), map_view_ok);
    struct Case {
        int16_t mode, russian;
        int text_x;
    } cases[] = {{status_wait, 0, 300}, {status_wait, 1, 300}, {status_press_key, 0, 150}, {status_press_key, 1, 150}};
    std::set<std::vector<int>> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.russian);
        viz.ui_russian = c.russian;
        gr_clear();
        status_line(c.mode);
        EXPECT_EQ(px(125, 0), 7);   // the outline 2 pixels outside
        EXPECT_EQ(px(639, 18), 7);
        EXPECT_EQ(px(128, 3), 7);
        EXPECT_EQ(count(127, 2, c.text_x - 1, 16, 0), 0);
        EXPECT_GT(count(c.text_x, 2, c.text_x + 40, 15, 0), 0);
        std::vector<int> row;
        for (int x = 127; x <= 637; x++) row.push_back(px(x, 9));
        lines.insert(row);
    }
    EXPECT_EQ(lines.size(), 4u);
    status_line(status_clear);
    EXPECT_EQ(count(125, 0, 639, 18, 0), 515 * 19);

    // the frontier message: the square of the slice colour falls into its gap
    viz.ui_russian = 0;
    frontier_message(0x1C);   // colour 12 with a pattern background
    EXPECT_EQ(count(390, 4, 405, 14, 12), 16 * 11);
    EXPECT_EQ(px(389, 9), 7);
    viz.ui_russian = 1;
    frontier_message(12);
    EXPECT_EQ(count(420, 4, 434, 14, 12), 15 * 11);
    EXPECT_GT(count(440, 2, 637, 15, 0), 0);   // "для T = ..."

    // the slice mark: character 31 above the cell of the current slice; the next mark clears it
    draw_slice_mark(3);
    EXPECT_GT(count(249, 331, 256, 338, 15), 0);
    draw_slice_mark(1);
    EXPECT_EQ(count(249, 331, 256, 338, 15), 0);
    EXPECT_GT(count(159, 331, 166, 338, 15), 0);
}

}  // namespace

namespace {

// The simplex in n criteria with names of 9 characters and values up to 12345.6.
set_plan long_named_simplex(int n)
{
    set_plan s;
    for (int i = 0; i < n; i++) {
        std::string name = std::string("Criterion") + (char)('A' + i);
        s.crit.push_back({name.substr(0, 9), '+', '1', 12345.6f, "units", "criterion"});
    }
    std::vector<float> origin(n, 0.0f);
    s.points.push_back(origin);
    for (int i = 0; i < n; i++) {
        std::vector<float> f(n + 1, 0.0f), p(n, 0.0f);
        f[i] = -1;
        s.facets.push_back(f);
        p[i] = 1;
        s.points.push_back(p);
    }
    std::vector<float> top(n + 1, 1.0f);
    top[n] = -1;
    s.facets.push_back(top);
    return s;
}

}  // namespace

TEST_F(Maps, PointPanelEndsAboveTheLegendForEveryCriteriaCount)
{
    for (int n = 2; n <= viz_max_criteria; n++) {
        SCOPED_TRACE(n);
        pictures_reset();
        viz_tables_reset();
        gr_clear();
        load(long_named_simplex(n), "long" + std::to_string(n));
        init_criteria_ranges();
        // Every criterion at its largest shown value, the widest the panel shows.
        for (int i = 0; i < n; i++) viz.set_records[0].current[i] = 1.0f;
        ASSERT_EQ(draw_point_panel(0, -1), 0);
        EXPECT_EQ(count(0, legend_row, 639, 349, 0), 640 * (350 - legend_row));   // nothing on the legend's rows
        // Each criterion's value is there in red, and its name stops before it.
        const int step = n > panel_full_rows ? panel_compact_step : panel_full_step;
        for (int pos = 0; pos < n; pos++) {
            SCOPED_TRACE(pos);
            const int y0 = panel_top + 14 + step * pos, y1 = y0 + 7;
            int first_red = 999, last_black = -1;
            for (int x = panel_left; x <= panel_right; x++)
                for (int y = y0; y <= y1; y++) {
                    if (px(x, y) == 4 && x < first_red) first_red = x;
                    if (px(x, y) == 0 && x > last_black && x < first_red) last_black = x;
                }
            ASSERT_LT(first_red, 999);
            EXPECT_LT(last_black, first_red - 1);
            EXPECT_GT(count(panel_left, y0, first_red - 1, y1, 0), 20);   // the name, maybe cut
        }
        // One criterion's line redrawn alone stays in its row.
        ASSERT_EQ(draw_point_panel(0, viz.axis_order[n - 1]), 0);
        EXPECT_EQ(count(0, legend_row, 639, 349, 0), 640 * (350 - legend_row));
    }
}
