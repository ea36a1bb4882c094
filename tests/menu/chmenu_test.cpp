// The choice menu through scripted keys over the fake PC: its moves over enabled items, the
// callback protocol and results, the initialiser's checks, enabling items, drawing and the
// shared frame.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "../screen/fake_pc.h"
#include "menu/chmenu.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "base/cp866.h"

namespace {

// Queues keystrokes in the fake keyboard, runs the menu over them, then reads back two traces: the
// callback's list of items and keys, and the graphics request blocks the recording device kept.
// The whole script goes in before chmenu_run, because the run returns once its callback gives the
// end answer, here on Enter. The fixture rebuilds the fake PC, the font slot and the screen size
// around each test, while table tests also reset between their own cases. Expected coordinates
// come from a menu at (200, 120) with 14-pixel rows.
const char* const texts[5] = {"zero", "one", "two", "three", "four"};
uint8_t ega_image[16];   // stands in for a loaded ega.fnt (row height 14)

// One callback call: the item that was current and the key that led there. Key 0 marks the opening
// call, made before a key is read.
struct call {
    int16_t item, key;
};
// Global because the callback gets just an item and a key, with no pointer through which a test
// could pass its own list. SetUp empties it, and a test that runs several cases must empty it
// between them.
std::vector<call> calls;

// Ends the run on Enter alone, so a script with no Enter would leave the menu asking for more
// keys.
int16_t end_on_enter(int16_t item, int16_t key)
{
    calls.push_back({item, key});
    return key == key_enter ? menu_answer_end : menu_answer_go_on;
}

// A keystroke for each key code the menu moves on.
void press(int16_t key)
{
    // Enter and Esc have character codes, so they go in as character plus scan code. The others
    // are extended keys: their menu code is the negated scan code, sent after a zero character.
    switch (key) {
    case key_enter: fake::type(13, 28); break;
    case key_esc: fake::type(27, 1); break;
    default: fake::type(0, (uint8_t)-key); break;
    }
}

// Owns one zeroed menu per test, so TearDown can release it even when a test never calls make.
class ChoiceMenu : public ::testing::Test {
protected:
    chmenu menu = {};
    void SetUp() override
    {
        fake::reset();
        gr_bind_entry(fake::recording_device, 2);
        // The slot points to the same image that make hands to chmenu_init. TearDown sets it back
        // to null so that no later test finds it through the global table.
        font_slots[2].image = ega_image;
        screen_width = 640;
        screen_height = 350;
        calls.clear();
    }
    void TearDown() override
    {
        chmenu_release(&menu);
        font_slots[2].image = nullptr;
        fake::reset();
    }
    // Builds the common five-item menu, whose rows run from y = 120 to 120 + 5 * 14 - 1 = 189. The
    // flags vector dies when make returns, so tests that read menu.enabled later rely on the menu
    // holding its own array. A failed ASSERT here leaves make but not the calling test.
    void make(std::vector<uint8_t> flags, int16_t icur)
    {
        ASSERT_EQ(chmenu_init(&menu, 200, 120, 440, 5, icur, texts, flags.data(), ega_image, end_on_enter), 1);
    }
};

// A script and the item expected after each of its keys. The two vectors must be equally long and
// not empty, since the test indexes them together and takes positions.back() as the result.
struct move_case {
    const char* id;
    std::vector<uint8_t> enabled;
    int16_t start;
    std::vector<int16_t> keys;       // pressed before the final Enter
    std::vector<int16_t> positions;  // icur after each key
};

TEST_F(ChoiceMenu, MovesOverEnabledItems)
{
    // With items 0, 1 and 4 enabled, Down from 1 skips 2 and 3 to reach 4, the next Down wraps to
    // 0, and Up wraps back to 4. With nothing enabled the highlight stays at 2 and the search must
    // still end. Keys that move nothing are reported to the callback all the same.
    const move_case cases[] = {
        {"down-wraps", {1, 1, 0, 0, 1}, 1, {key_down, key_down, key_up}, {4, 0, 4}},
        {"up-from-1", {1, 1, 0, 0, 1}, 1, {key_up, key_up}, {0, 4}},
        {"only-item-0", {1, 0, 0, 0, 0}, 0, {key_down, key_up, key_end, key_home}, {0, 0, 0, 0}},
        {"end-and-home", {1, 1, 0, 0, 1}, 0, {key_end, key_end, key_home, key_home}, {4, 4, 0, 0}},
        {"home-first-before", {0, 1, 1, 0, 1}, 4, {key_home}, {1}},
        {"end-last-after", {0, 1, 1, 0, 1}, 1, {key_end}, {4}},
        {"up-wraps-to-last", {0, 0, 1, 1, 0}, 2, {key_up}, {3}},
        {"down-wraps-to-first", {0, 0, 1, 1, 0}, 3, {key_down}, {2}},
        {"none-enabled", {0, 0, 0, 0, 0}, 2, {key_down, key_up, key_end, key_home}, {2, 2, 2, 2}},
        {"other-keys", {1, 1, 1, 1, 1}, 2, {key_left, key_esc, key_pgdn}, {2, 2, 2}},
    };
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::reset();
        gr_bind_entry(fake::recording_device, 2);
        calls.clear();
        // The fixture's menu is reused for each case, so the arrays of the previous one go before
        // make fills it again.
        chmenu_release(&menu);
        make(c.enabled, c.start);
        for (int16_t k : c.keys) press(k);
        press(key_enter);
        int16_t r = chmenu_run(&menu);
        // One opening call with key 0, one for each key and one for the final Enter: three keys
        // give five calls.
        ASSERT_EQ(calls.size(), c.keys.size() + 2);
        EXPECT_EQ(calls[0].item, c.start);
        EXPECT_EQ(calls[0].key, 0);
        for (size_t i = 0; i < c.keys.size(); i++) {
            EXPECT_EQ(calls[i + 1].key, c.keys[i]);
            EXPECT_EQ(calls[i + 1].item, c.positions[i]) << "after key " << i;
        }
        // Return_keys is 0 after initialisation, so the run gives the item index, not the key that
        // ended it.
        EXPECT_EQ(r, c.positions.back());
        // The run must stop at Enter and not ask the fake keyboard for a key beyond the script.
        EXPECT_EQ(fake::reads_past_end, 0);
    }
}

TEST_F(ChoiceMenu, RunReturnsTheItemOrTheKey)
{
    make({1, 1, 1, 1, 1}, 2);
    press(key_enter);
    EXPECT_EQ(chmenu_run(&menu), 2);
    // The menu is left with no item highlighted: the last fill is in the background colour.
    auto colours = fake::with_code(grq_color);
    auto fills = fake::with_code(grq_boxfill);
    ASSERT_FALSE(fills.empty());
    // Word 6 of a fill is its top y: item 2 starts at 120 + 28 = 148.
    EXPECT_EQ(fake::word(fills.back(), 6), 120 + 2 * 14);
    // The last colour set is for the item's text, so the one before it is what the fill used: 7,
    // the menu background.
    EXPECT_EQ(fake::word(colours[colours.size() - 2], 6), 7);

    // From here the run returns the ending key. The menu still stands on 2 from the first run, so
    // Down takes it to 3.
    menu_return_keys(&menu, 1);
    press(key_down);
    press(key_enter);
    EXPECT_EQ(chmenu_run(&menu), key_enter);
    EXPECT_EQ(menu.icur, 3);   // icur persists between runs
}

TEST_F(ChoiceMenu, CallbackMayOpenItemsAndMoveTheHighlight)
{
    make({1, 0, 0, 0, 1}, 0);
    // A lambda without captures is needed to convert to the plain callback pointer, so it reaches
    // the menu through a static. It is assigned separately because a static initialiser would run
    // once and keep an old fixture's address if the test is repeated.
    static chmenu* m;
    m = &menu;
    menu.callback = [](int16_t item, int16_t key) -> int16_t {
        calls.push_back({item, key});
        // The test on enabled[2] makes the jump happen once. The first Down goes from 0 to 4, the
        // callback opens item 2 and moves there, and the second Down reaches 4 again; without the
        // guard that call would jump back to 2 and Enter would return 2.
        if (key == key_down && item == 4 && !m->enabled[2]) {
            chmenu_enable(m, 2, 1);
            m->icur = 2;
        }
        return key == key_enter ? menu_answer_end : menu_answer_go_on;
    };
    press(key_down);
    press(key_down);
    press(key_enter);
    EXPECT_EQ(chmenu_run(&menu), 4);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].item, 4);
    EXPECT_EQ(calls[2].item, 4);   // from 2 the next enabled item is 4 again
}

struct init_case {
    const char* id;
    int16_t c0, l0, c1, size, icur;
    bool link;
    const char* message;   // null: succeeds
};

TEST_F(ChoiceMenu, InitialiserChecksInOrder)
{
    // Several rows break more than one rule to fix the order of the checks: "no-link" has every
    // number wrong too, yet the callback is reported. The limits are tried from both sides: c1 =
    // 207 gives 8 pixels, one character, and fails while 208 passes; l0 = 280 ends at 280 + 70 - 1
    // = 349, the last screen row, while 300 ends at 369.
    const init_case cases[] = {
        {"no-link", -1, -1, 0, 0, 9, false, "chmenu_init() - нет chm_link()"},
        {"c0-negative", -1, 120, 440, 5, 0, true, "chmenu_init() - ошибка с c0"},
        {"c0-wide", 640, 120, 700, 5, 0, true, "chmenu_init() - ошибка с c0"},
        {"l0-negative", 200, -1, 440, 5, 0, true, "chmenu_init() - ошибка с l0"},
        {"l0-high", 200, 350, 440, 5, 0, true, "chmenu_init() - ошибка с l0"},
        {"c1-narrow", 200, 120, 207, 5, 0, true, "chmenu_init() - ошибка с c1"},
        {"c1-wide", 200, 120, 640, 5, 0, true, "chmenu_init() - ошибка с c1"},
        {"size", 200, 120, 440, 0, 0, true, "chmenu_init() - ошибка с size"},
        {"icur-negative", 200, 120, 440, 5, -1, true, "chmenu_init() - ошибка с icur"},
        {"icur-size", 200, 120, 440, 5, 5, true, "chmenu_init() - ошибка с icur"},
        {"l1", 200, 300, 440, 5, 0, true, "chmenu_init() - ошибка с l1"},
        {"c1-just-wide-enough", 200, 120, 208, 5, 0, true, nullptr},
        {"l1-last-row", 200, 280, 440, 5, 0, true, nullptr},
    };
    for (const init_case& c : cases) {
        SCOPED_TRACE(c.id);
        chmenu m = {};
        fake::keys.clear();
        fake::next_key = 0;
        testing::internal::CaptureStdout();
        int16_t r = chmenu_init(&m, c.c0, c.l0, c.c1, c.size, c.icur, texts, nullptr, ega_image,
                                c.link ? end_on_enter : nullptr);
        std::string out = testing::internal::GetCapturedStdout();
        if (c.message) {
            EXPECT_EQ(r, 0);
            // The source literal is converted to code page 866 before comparing, as the program
            // prints its messages in that encoding.
            EXPECT_EQ(out, std::string("\n") + cp866(c.message) + "  Press any key ...");
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(out, "");
        }
        chmenu_release(&m);
    }
}

// Neither a failed initialisation nor initialising a menu again may strand its arrays: a
// thousand of each leave the heap as it was.
TEST_F(ChoiceMenu, InitialiserKeepsNoStrandedArrays)
{
    const int16_t size = 20;
    const char* many[size];
    for (int i = 0; i < size; i++) many[i] = "item";
    chmenu m = {};
    testing::internal::CaptureStdout();
    // Reserved before the first measurement, so that growth of the recorder's own list is not
    // counted as memory lost by the menu.
    fake::blocks.reserve(4096);
    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 1000; i++) {
        // 20 rows from y = 0 fit; from y = 300 they run past the screen (the l1 check).
        EXPECT_EQ(chmenu_init(&m, 200, 0, 440, size, 0, many, nullptr, ega_image, end_on_enter), 1);
        fake::keys.clear();
        fake::next_key = 0;
        EXPECT_EQ(chmenu_init(&m, 200, 300, 440, size, 0, many, nullptr, ega_image, end_on_enter), 0);
        EXPECT_EQ(m.rows, nullptr);
        fake::blocks.clear();   // the complaint's drawing is recorded, not leaked
    }
    // Measured before the captured text is fetched, since that string would add to the bytes in
    // use.
    size_t after = mallinfo2().uordblks;
    testing::internal::GetCapturedStdout();
    chmenu_release(&m);
    // The margin is under 8 bytes per round, less than any heap block takes, so one array lost in
    // each round would exceed it.
    EXPECT_LT(after, before + 8000) << "bytes in use grew from " << before << " to " << after;
}

TEST_F(ChoiceMenu, InitialiserStoresRowsAndDefaults)
{
    make({1, 1, 0, 0, 1}, 1);
    EXPECT_EQ(menu.row_height, 14);
    EXPECT_EQ(menu.font_width, 8);
    EXPECT_EQ(menu.l1, 189);
    for (int i = 0; i < 5; i++) EXPECT_EQ(menu.rows[i], 120 + 14 * i);
    EXPECT_EQ(menu.background, 7);
    EXPECT_EQ(menu.text, 0);
    EXPECT_EQ(menu.hl_background, 0);
    EXPECT_EQ(menu.hl_text, 15);
    EXPECT_EQ(menu.disabled_text, 8);
    EXPECT_EQ(menu.return_keys, 0);

    chmenu all = {};
    // Null flags mean that the items all start enabled. This menu is not the fixture's, so the
    // test releases it itself.
    ASSERT_EQ(chmenu_init(&all, 0, 0, 100, 3, 0, texts, nullptr, ega_image, end_on_enter), 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(all.enabled[i], 1);
    chmenu_release(&all);
}

TEST_F(ChoiceMenu, EnableIgnoresIndexesOutside)
{
    make({1, 1, 0, 0, 1}, 0);
    chmenu_enable(&menu, -1, 1);
    chmenu_enable(&menu, 5, 1);
    std::vector<uint8_t> now(menu.enabled, menu.enabled + 5);
    EXPECT_EQ(now, (std::vector<uint8_t>{1, 1, 0, 0, 1}));
    chmenu_enable(&menu, 2, 0x101);   // low byte 1
    // Item 1 was enabled before, so this shows that 2 switches it off rather than leaving it
    // alone.
    chmenu_enable(&menu, 1, 2);       // low byte not 1
    EXPECT_EQ(menu.enabled[2], 1);
    EXPECT_EQ(menu.enabled[1], 0);
}

TEST_F(ChoiceMenu, DrawsDisabledItemsGrey)
{
    make({1, 0, 1, 0, 1}, 0);
    fake::blocks.clear();
    chmenu_draw(&menu);
    // fill, font, background, then colour and text per item
    std::vector<int16_t> item_colours;
    int16_t colour = -1;
    for (auto& b : fake::blocks) {
        // Colour requests apply to what follows, so each text is paired with the latest colour
        // seen: 0 for enabled items, 8 for disabled ones.
        if (fake::word(b, 0) == grq_color) colour = fake::word(b, 6);
        if (fake::word(b, 0) == grq_text) item_colours.push_back(colour);
    }
    EXPECT_EQ(item_colours, (std::vector<int16_t>{0, 8, 0, 8, 0}));
    auto fonts = fake::with_code(grq_font);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fake::word(fonts[0], 8), 14);
}

struct frame_case {
    const char* id;
    int16_t style;
    int band;
    size_t outlines;
};

TEST_F(ChoiceMenu, FrameBandsAndOutlines)
{
    // Style 256 has a zero low byte and must look like style 0: a 4-pixel band and one outline.
    const frame_case cases[] = {
        {"style-1", 1, 6, 2},
        {"style-0", 0, 4, 1},
        {"style-2", 2, 6, 1},
        {"style-256", 256, 4, 1},
    };
    make({1, 1, 1, 1, 1}, 0);
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.id);
        fake::blocks.clear();
        menu_frame(&menu, c.style);
        auto fills = fake::with_code(grq_boxfill);
        ASSERT_EQ(fills.size(), 4u);
        // Words 4, 6, 8 and 10 of a box are its left, top, right and bottom. A 6-pixel band left
        // of x = 200 covers 194 to 199, so the frame lies wholly outside the menu's area.
        EXPECT_EQ(fake::word(fills[0], 4), 200 - c.band);        // left band
        EXPECT_EQ(fake::word(fills[0], 8), 199);
        EXPECT_EQ(fake::word(fills[0], 10), 189 + c.band);
        EXPECT_EQ(fake::word(fills[1], 4), 441);                 // right band
        EXPECT_EQ(fake::word(fills[1], 8), 440 + c.band);
        EXPECT_EQ(fake::word(fills[2], 6), 120 - c.band);        // top band
        EXPECT_EQ(fake::word(fills[2], 10), 119);
        EXPECT_EQ(fake::word(fills[3], 6), 190);                 // bottom band
        EXPECT_EQ(fake::word(fills[3], 10), 189 + c.band);
        auto outlines = fake::with_code(grq_box);
        ASSERT_EQ(outlines.size(), c.outlines);
        // The first outline runs 2 pixels outside the area, at 200 - 2 and 189 + 2; the second,
        // drawn for style 1, starts 4 pixels out.
        EXPECT_EQ(fake::word(outlines[0], 4), 198);
        EXPECT_EQ(fake::word(outlines[0], 10), 191);
        if (c.outlines == 2) {
            EXPECT_EQ(fake::word(outlines[1], 4), 196);
        }
        auto colours = fake::with_code(grq_color);
        EXPECT_EQ(fake::word(colours.front(), 6), 7);
        EXPECT_EQ(fake::word(colours.back(), 6), 0);
    }
}

}  // namespace
