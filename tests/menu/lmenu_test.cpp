// The list and entry menus through scripted keys over the fake PC: scrolling with its wraps and
// window invariants, which keys reach the callback, the run's result, the initialisers' checks
// and what the drawing fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../screen/fake_pc.h"
#include "menu/amenu.h"
#include "menu/lmenu.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "base/cp866.h"

namespace {

// Checks menus that show a window of a longer list, and entry menus whose items each have their
// own position. Scripted keys drive lmenu_run while a callback records the item, the key and the
// window's first row; the results are then compared with tables. Drawing is judged from the
// request blocks kept by the recording device. The label "longest" sets the expected column width,
// and the two-character labels show which rows of the list were drawn.
const char* const texts[20] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9",
                               "b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "longest"};
uint8_t ega_image[16];   // stands in for a loaded ega.fnt (row height 14)

struct call {
    int16_t item, key;
};
// Shared by end_on_enter and the tests; SetUp empties it, and the scrolling test does so again for
// each case.
std::vector<call> calls;

int16_t end_on_enter(int16_t item, int16_t key)
{
    calls.push_back({item, key});
    return key == key_enter ? menu_answer_end : menu_answer_go_on;
}

// Enter goes in as character 13 with its scan code; other codes go in as a zero character followed
// by the low byte of the negated code. The keys must be queued before the run starts.
void press(int16_t key)
{
    if (key == key_enter)
        fake::type(13, 28);
    else
        fake::type(0, (uint8_t)-key);
}

// Holds no menu, unlike a fixture for a single kind: each test declares its own list or entry
// menu, and only the fake PC, font slot and screen size are shared.
class ListMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        gr_bind_entry(fake::recording_device, 2);
        font_slots[2].image = ega_image;
        screen_width = 640;
        screen_height = 350;
        calls.clear();
    }
    void TearDown() override
    {
        font_slots[2].image = nullptr;
        fake::reset();
    }
};

// Upper is the list index shown in the window's first row. Icurs and uppers have entries just for
// keys that reach the callback, so they can be shorter than keys; callbacks counts those entries
// plus Enter.
struct scroll_case {
    const char* id;
    int16_t size, vissize, upper, icur;
    std::vector<int16_t> keys;          // pressed before the final Enter
    std::vector<int16_t> icurs, uppers; // after each key that reaches the callback
    size_t callbacks;                   // calls after the first one (key 0), Enter included
};

TEST_F(ListMenu, KeysScrollTheWindow)
{
    // In "twenty-by-eight", Down from 7 leaves the window 0..7, so it scrolls by one to 8 with
    // upper 1; PgDn adds 8 to both, giving 16 and 9; End gives 19 with upper 20 - 8 = 12. PgDn on
    // the last item and PgUp on the first make no call at all, while End on the last item does.
    // PgUp from item 4 stops at 0 instead of going negative.
    const scroll_case cases[] = {
        {"eight-visible-wraps", 8, 8, 0, 7, {key_down, key_up, key_pgdn, key_end, key_home},
         {0, 7, 7, 0}, {0, 0, 0, 0}, 5},
        {"twenty-by-eight", 20, 8, 0, 7, {key_down, key_pgdn, key_end}, {8, 16, 19}, {1, 9, 12}, 4},
        {"up-wraps-to-last-window", 20, 8, 0, 0, {key_up, key_down}, {19, 0}, {12, 0}, 3},
        {"up-above-window", 20, 8, 5, 5, {key_up, key_pgup, key_pgup}, {4, 0}, {4, 0}, 3},
        {"pgdn-on-last-calls-nothing", 20, 8, 12, 19, {key_pgdn, key_pgup}, {11}, {4}, 2},
        {"pgup-on-first-calls-nothing", 20, 8, 0, 0, {key_pgup, key_pgdn}, {8}, {8}, 2},
        {"home-from-bottom", 20, 8, 12, 18, {key_home, key_end}, {0, 19}, {0, 12}, 3},
        {"left-right-other", 20, 8, 3, 5, {key_left, key_right, key_esc}, {5, 5, 5}, {3, 3, 3}, 4},
    };
    for (const scroll_case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::reset();
        gr_bind_entry(fake::recording_device, 2);
        calls.clear();
        lmenu m = {};
        ASSERT_EQ(lmenu_init(lmenu_vertical, &m, 120, 100, c.size, c.vissize, c.upper, c.icur, texts,
                             ega_image, end_on_enter), 1);
        for (int16_t k : c.keys) press(k);
        press(key_enter);
        std::vector<int16_t> uppers;
        // The replacement callback cannot capture, so it finds this case's menu and list through
        // statics. They are assigned on each pass because both objects are new for every case.
        static lmenu* now;
        now = &m;
        static std::vector<int16_t>* seen;
        seen = &uppers;
        m.callback = [](int16_t item, int16_t key) -> int16_t {
            // Leaves out the opening call and Enter, so that the list lines up with the expected
            // uppers.
            if (key != 0 && key != key_enter) seen->push_back(now->upper);
            // The window always holds the current item.
            EXPECT_LE(now->upper, item);
            EXPECT_LT(item, now->upper + now->vissize);
            // The window may not run past the end of the list: with 20 items and 8 rows, upper is
            // at most 12.
            EXPECT_LE(now->upper, now->size - now->vissize);
            return end_on_enter(item, key);
        };
        int16_t r = lmenu_run(&m);
        ASSERT_EQ(calls.size(), c.callbacks + 1);
        EXPECT_EQ(calls[0].key, 0);
        EXPECT_EQ(calls[0].item, c.icur);
        std::vector<int16_t> icurs;
        // Skips the opening call at index 0 and the final Enter, matching what the uppers list
        // holds.
        for (size_t i = 1; i + 1 < calls.size(); i++) icurs.push_back(calls[i].item);
        EXPECT_EQ(icurs, c.icurs);
        EXPECT_EQ(uppers, c.uppers);
        // With return_keys unset the run returns the item where the last effective key left it.
        EXPECT_EQ(r, c.icurs.empty() ? c.icur : c.icurs.back());
        EXPECT_EQ(fake::reads_past_end, 0);
    }
}

TEST_F(ListMenu, RunReturnsTheKeyWhenAskedAndKeepsItsPlace)
{
    lmenu m = {};
    ASSERT_EQ(lmenu_init(lmenu_vertical, &m, 120, 100, 20, 8, 0, 0, texts, ega_image, end_on_enter), 1);
    menu_return_keys(&m, 1);
    press(key_end);
    press(key_enter);
    // Asking for keys changes the return value only; the place is read from icur and upper.
    EXPECT_EQ(lmenu_run(&m), key_enter);
    EXPECT_EQ(m.icur, 19);
    EXPECT_EQ(m.upper, 12);
    // The next run starts where the last one ended, highlighted at its row.
    fake::blocks.clear();
    press(key_enter);
    EXPECT_EQ(lmenu_run(&m), key_enter);
    auto fills = fake::with_code(grq_boxfill);
    ASSERT_FALSE(fills.empty());
    // Item 19 with upper 12 is in window row 7, so the first fill of the new run starts at y = 100
    // + 98 = 198.
    EXPECT_EQ(fake::word(fills[0], 6), 100 + 7 * 14);
}

TEST_F(ListMenu, InitialiserChecksInOrderAndSizesTheArea)
{
    // The texts and the callback are switched by flags, so that a row can leave either out.
    struct init_case {
        const char* id;
        int16_t c0, l0, size, vissize, upper, icur;
        bool link, have_texts;
        const char* message;
    } cases[] = {
        {"no-link", -1, -1, 0, 0, 0, 0, false, false, "lmenu_init() - нет m_link()"},
        {"c0", 640, 100, 8, 8, 0, 0, true, true, "lmenu_init() - ошибка с c0"},
        {"l0", 120, -1, 8, 8, 0, 0, true, true, "lmenu_init() - ошибка с l0"},
        {"size", 120, 100, 0, 0, 0, 0, true, false, "lmenu_init() - ошибка с size"},
        {"vissize-over-size", 120, 100, 8, 9, 0, 0, true, true, "lmenu_init() - ошибка с vissize"},
        {"vissize-zero", 120, 100, 8, 0, 0, 0, true, true, "lmenu_init() - ошибка с vissize"},
        {"no-texts", 120, 100, 8, 8, 0, 0, true, false, "lmenu_init() - нет текстов"},
        {"upper", 120, 100, 8, 8, 8, 0, true, true, "lmenu_init() - ошибка с upper"},
        {"icur-past-window", 120, 100, 20, 8, 2, 10, true, true, "lmenu_init() - ошибка с icur"},
        {"icur-above-window", 120, 100, 20, 8, 2, 1, true, true, "lmenu_init() - ошибка с icur"},
        {"c1", 590, 100, 20, 8, 0, 0, true, true, "lmenu_init() - ошибка с c1"},
        {"l1", 120, 240, 20, 8, 0, 0, true, true, "lmenu_init() - ошибка с l1"},
        {"fits", 120, 100, 20, 8, 2, 9, true, true, nullptr},
    };
    for (const init_case& c : cases) {
        SCOPED_TRACE(c.id);
        lmenu m = {};
        testing::internal::CaptureStdout();
        int16_t r = lmenu_init(lmenu_vertical, &m, c.c0, c.l0, c.size, c.vissize, c.upper, c.icur,
                               c.have_texts ? texts : nullptr, ega_image, c.link ? end_on_enter : nullptr);
        std::string out = testing::internal::GetCapturedStdout();
        if (c.message) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(out, std::string("\n") + cp866(c.message) + "  Press any key ...");
        } else {
            EXPECT_EQ(r, 1);
            // The width comes from the whole list, not from the visible part: "longest" is item
            // 19, while this window shows 2 to 9.
            EXPECT_EQ(m.cell_width, 7 * 8);   // "longest"
            EXPECT_EQ(m.c1, 120 + 56 - 1);
            EXPECT_EQ(m.l1, 100 + 8 * 14 - 1);
            EXPECT_EQ(m.background, 1);
            EXPECT_EQ(m.text, 3);
            EXPECT_EQ(m.hl_background, 6);
            EXPECT_EQ(m.hl_text, 0);
        }
    }
}

TEST_F(ListMenu, DrawShowsOnlyTheWindow)
{
    // Upper 12 is the last possible window, so the eight texts drawn must be items 12 to 19, from
    // "b2" to "longest".
    lmenu m = {};
    ASSERT_EQ(lmenu_init(lmenu_vertical, &m, 120, 100, 20, 8, 12, 12, texts, ega_image, end_on_enter), 1);
    fake::blocks.clear();
    lmenu_draw(&m);
    std::vector<std::string> drawn;
    // In a text request the characters start at byte 4 and end with a zero, so the block can be
    // read as a C string.
    for (auto& b : fake::with_code(grq_text)) drawn.push_back(std::string((const char*)&b[4]));
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn.front(), "b2");
    EXPECT_EQ(drawn.back(), "longest");
}

TEST_F(ListMenu, EntryMenuChecksAndDrawsAtItsPositions)
{
    // The second entry lies left of and below the first, so the positions cannot come from a
    // regular column or row.
    const int16_t xs[2] = {500, 170}, ys[2] = {70, 240};
    struct init_case {
        const char* id;
        int16_t size, icur;
        bool link;
        const char* message;
    } cases[] = {
        {"no-link-before-size", 0, 0, false, "amenu_init() - нет m_link()"},
        {"size", 0, 0, true, "amenu_init() - ошибка с size"},
        {"icur", 2, 2, true, "amenu_init() - ошибка с icur"},
    };
    for (const init_case& c : cases) {
        SCOPED_TRACE(c.id);
        amenu m = {};
        testing::internal::CaptureStdout();
        EXPECT_EQ(amenu_init(&m, xs, ys, c.size, c.icur, texts, ega_image, c.link ? end_on_enter : nullptr), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("\n") + cp866(c.message) + "  Press any key ...");
    }
    amenu m = {};
    ASSERT_EQ(amenu_init(&m, xs, ys, 2, 1, texts, ega_image, end_on_enter), 1);
    EXPECT_EQ(m.row_height, 14);
    // Gives the highlight a background of its own, 12 against 7, so that the last check can tell
    // the two apart.
    menu_colors(&m, 7, 0, 12, 15);
    fake::blocks.clear();
    amenu_draw(&m);
    // Drawn highlighted and last, which makes its background request the final one recorded.
    amenu_draw_item(&m, 1, 1);
    EXPECT_TRUE(fake::with_code(grq_boxfill).empty());   // nothing is filled
    auto moves = fake::with_code(grq_moveto);
    // Two moves come from drawing the whole menu and the third from drawing item 1 again. Words 6
    // and 8 are x and y.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(fake::word(moves[0], 6), 500);
    EXPECT_EQ(fake::word(moves[0], 8), 70);
    EXPECT_EQ(fake::word(moves[1], 6), 170);
    EXPECT_EQ(fake::word(moves[1], 8), 240);
    auto backs = fake::with_code(grq_bkcolor);
    EXPECT_EQ(fake::word(backs.back(), 6), 12);
}

}  // namespace
