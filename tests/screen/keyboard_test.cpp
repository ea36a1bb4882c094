// Key translation: the common table, both layouts, the look-up in the following keys, refused
// keystrokes, and key_read / key_flush / the demonstration queue over a fake BIOS.
#include <gtest/gtest.h>

#include "fake_pc.h"
#include "screen/keyboard.h"
#include "base/cp866.h"

namespace {

// The code-page-866 code of one Russian letter (or any single character).
int ru(const char* utf8)
{
    // The cast to an unsigned byte matters: Russian letters lie above 127, and where char is
    // signed they would come out negative and read as key codes. Only the first character of the
    // string counts.
    return (uint8_t)cp866(utf8)[0];
}

// Bits of the BIOS keyboard flags, joined with | in the table: RS | CTRL is 5. NUM, CAPS and INS
// are lock states that stay set between keystrokes, so a translation must not mistake them for a
// held key.
enum : uint8_t { RS = 0x01, LS = 0x02, CTRL = 0x04, ALT = 0x08, NUM = 0x20, CAPS = 0x40, INS = 0x80 };

// One keystroke with its result in each layout. A positive result is a character code, a negative
// one stands for a key such as Enter or F1, and 0 means that nothing came of the keystroke. The
// beep is expected in both layouts or in neither.
struct key_case {
    const char* id;
    uint8_t ch, scan, shift;
    int latin, cyrillic;   // expected in layout 0 and layout 1
    bool beeps;
};

// The layout is global state and the tests leave it at 1, so it is put back to 0 after each of
// them.
class KeyTranslate : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { kbd_set_modes(0, 0); }
};

TEST_F(KeyTranslate, TableInBothLayouts)
{
    // Several negative results are derived. A key without a character gives minus its scan code
    // (F1: -59), and a keypad digit gives minus (100 + its character), so '7', code 55, gives
    // -155. Esc gives -27 from its character, -227 with Shift and -427 with Ctrl alone; Shift wins
    // when both are down. A character foreign to its key is sought only in later keys: 'a' on scan
    // 16 is found at scan 30, but 'q' on scan 30 gives 0 because its own key, 16, comes earlier.
    const key_case cases[] = {
        // letters and the Russian typewriter layout
        {"a", 'a', 30, 0, 97, 228, false},
        {"A-shift", 'A', 30, LS, 65, 148, false},
        {"A-caps", 'A', 30, CAPS, 65, ru("Ф"), false},
        {"q", 'q', 16, 0, 'q', ru("й"), false},
        {"bracket", '[', 26, 0, '[', ru("х"), false},
        {"brace", '{', 26, LS, '{', ru("Х"), false},
        {"backquote", '`', 41, 0, '`', ru("ъ"), false},
        {"tilde", '~', 41, LS, '~', ru("Ъ"), false},
        {"semicolon", ';', 39, 0, ';', ru("ж"), false},
        {"quote", '"', 40, LS, '"', ru("Э"), false},
        {"comma", ',', 51, 0, ',', ru("б"), false},
        {"less", '<', 51, LS, '<', ru("Б"), false},
        {"point", '.', 52, 0, '.', ru("ю"), false},
        {"greater", '>', 52, RS, '>', ru("Ю"), false},
        {"m", 'm', 50, 0, 'm', ru("ь"), false},
        // shifted digit keys
        {"at", '@', 3, LS, 64, 34, false},
        {"dollar", '$', 5, LS, '$', ';', false},
        {"percent", '%', 6, LS, '%', ':', false},
        {"caret", '^', 7, LS, '^', ',', false},
        {"ampersand", '&', 8, LS, '&', '.', false},
        // unchanged in both layouts
        {"digit-2", '2', 3, 0, '2', '2', false},
        {"minus", '-', 12, 0, '-', '-', false},
        {"underscore", '_', 12, LS, '_', '_', false},
        {"close-bracket", ']', 27, 0, ']', ']', false},
        {"close-brace", '}', 27, LS, '}', '}', false},
        {"ctrl-a", 1, 30, CTRL, 1, 1, false},
        {"ctrl-i", 9, 23, CTRL, 9, 9, false},
        {"ctrl-m", 13, 50, CTRL, 13, 13, false},
        {"ctrl-6", 30, 7, CTRL, 30, 30, false},
        {"enter", 13, 28, 0, -28, -28, false},
        {"ctrl-enter", 10, 28, CTRL, -10, -10, false},
        // a character not on the pressed key: looked up in the keys after it
        {"b-on-a-key", 'b', 30, 0, 'b', ru("и"), false},
        {"a-on-q-key", 'a', 16, 0, 'a', 228, false},
        {"q-on-a-key", 'q', 30, 0, 0, 0, false},
        {"cyrillic-from-driver", 228, 30, 0, 0, 0, false},
        // keys without a character
        {"f1", 0, 59, 0, -59, -59, false},
        {"f9", 0, 67, 0, -67, -67, false},
        {"up", 0, 72, 0, -72, -72, false},
        {"pad-8-numlock-off", 0, 72, 0, -72, -72, false},
        {"shift-tab", 0, 15, LS, -15, -15, false},
        {"alt-q", 0, 16, ALT, -16, -16, false},
        {"ctrl-right", 0, 116, CTRL, -116, -116, false},
        // keystrokes from no ordinary key
        {"alt-keypad", 200, 0, ALT, 0, 0, true},
        {"scan-29", 'x', 29, 0, 0, 0, true},
        {"scan-58", 'x', 58, 0, 0, 0, true},
        {"scan-70", 'x', 70, 0, 0, 0, true},
        {"scan-84", 'x', 84, 0, 0, 0, true},
        // the common table
        {"esc", 27, 1, 0, -27, -27, false},
        {"esc-numlock", 27, 1, NUM, -27, -27, false},
        {"esc-capslock", 27, 1, CAPS | NUM, -27, -27, false},
        {"esc-insert", 27, 1, INS, -27, -27, false},
        {"shift-esc", 27, 1, LS, -227, -227, false},
        {"ctrl-esc", 27, 1, CTRL, -427, -427, false},
        {"shift-ctrl-esc", 27, 1, RS | CTRL, -227, -227, false},
        {"one", '1', 2, 0, '1', '1', false},
        {"bang", '!', 2, LS, '!', '!', false},
        {"foreign-on-1", '@', 2, 0, 0, 0, false},
        {"hash", '#', 4, LS, '#', '#', false},
        {"star", '*', 9, LS, '*', '*', false},
        {"paren", '(', 10, LS, '(', '(', false},
        {"zero", '0', 11, 0, '0', '0', false},
        {"plus", '+', 13, LS, '+', '+', false},
        {"backspace", 8, 14, 0, -14, -14, false},
        {"ctrl-backspace", 127, 14, CTRL, 127, 127, false},
        {"tab", 9, 15, 0, 9, 9, false},
        {"ctrl-backslash", 28, 43, CTRL, 28, 28, false},
        {"bar", '|', 43, LS, '|', '|', false},
        {"slash", '/', 53, 0, '/', '/', false},
        {"question", '?', 53, LS, '?', '?', false},
        {"pad-star", '*', 55, 0, -55, -55, false},
        {"space", ' ', 57, 0, 32, 32, false},
        {"pad-7", '7', 71, NUM, -155, -155, false},
        {"pad-8", '8', 72, NUM, -156, -156, false},
        {"pad-9", '9', 73, NUM, -157, -157, false},
        {"pad-minus", '-', 74, 0, -74, -74, false},
        {"pad-4", '4', 75, NUM, -152, -152, false},
        {"pad-5", '5', 76, NUM, -153, -153, false},
        {"pad-6", '6', 77, NUM, -154, -154, false},
        {"pad-plus", '+', 78, 0, -78, -78, false},
        {"pad-1", '1', 79, NUM, -149, -149, false},
        {"pad-2", '2', 80, NUM, -150, -150, false},
        {"pad-3", '3', 81, NUM, -151, -151, false},
        {"pad-0", '0', 82, NUM, -148, -148, false},
        {"pad-point", '.', 83, NUM, -146, -146, false},
        {"pad-7-not-digit", 'x', 71, 0, 0, 0, false},
    };
    for (const key_case& c : cases) {
        for (int layout = 0; layout < 2; layout++) {
            SCOPED_TRACE(std::string(c.id) + (layout ? " cyrillic" : " latin"));
            // Cleared for each layout, not for each row: a refused key sounds once per
            // translation, so the second pass would otherwise count two tones.
            fake::tones.clear();
            kbd_set_modes(0, (int16_t)layout);
            // A result of 0 does not imply a beep. 'q' on scan 30 is dropped silently, while 'x'
            // on scan 29 gives 0 and a tone, which is why the sound is checked separately.
            EXPECT_EQ(key_translate(c.ch, c.scan, c.shift), layout ? c.cyrillic : c.latin);
            if (c.beeps) {
                // Fatal on purpose, since the next lines index the first tone. A failure here ends
                // the whole table, not just this row.
                ASSERT_EQ(fake::tones.size(), 1u);
                // This pitch differs from the 468 that the line editor's tests expect for its own
                // refusals.
                EXPECT_EQ(fake::tones[0].frequency, 440);
                EXPECT_EQ(fake::tones[0].duration, 20);
            } else {
                EXPECT_TRUE(fake::tones.empty());
            }
        }
    }
}

TEST_F(KeyTranslate, ReadFlushAndDemonstrationKeys)
{
    kbd_set_modes(0, 1);
    // The insert flag is set here to show that it leaves a letter alone: 'a' still becomes 228 in
    // layout 1.
    fake::type('a', 30, INS);
    EXPECT_EQ(key_read(), 228);
    // The sense is inverted: 1 means that no key waits, 0 that one does.
    EXPECT_EQ(no_key_waiting(), 1);

    // Demonstration keys play only while nothing is typed; key_flush leaves them queued.
    key_demo_clear();
    ASSERT_EQ(key_demo_push(-80), 1);
    ASSERT_EQ(key_demo_push(-28), 1);
    // Typed after both pushes, yet it must be read first: the order out is -72, -80, and -28 only
    // once the keyboard is empty again.
    fake::type(0, 72);
    EXPECT_EQ(no_key_waiting(), 0);
    EXPECT_EQ(key_read(), -72);
    EXPECT_EQ(key_read(), -80);
    fake::type('x', 45);
    fake::type('y', 21);
    key_flush();
    // Answers 1 although -28 is still queued, so demonstration keys do not count as waiting.
    EXPECT_EQ(no_key_waiting(), 1);
    // Both keystrokes were really taken from the fake BIOS by the flush, not merely hidden from
    // the check above.
    EXPECT_EQ(fake::next_key, fake::keys.size());
    EXPECT_EQ(key_read(), -28);
    key_demo_clear();
    fake::type(13, 28);
    EXPECT_EQ(key_read(), -28);
    // Counts requests made when no key was left. A real BIOS would wait there, so playing a queued
    // key must not touch the keyboard.
    EXPECT_EQ(fake::reads_past_end, 0);

    // Needs the empty queue left by the clear above: exactly key_demo_max pushes fit, and the next
    // one is refused with 0.
    for (int i = 0; i < key_demo_max; i++) key_demo_push(1);
    EXPECT_EQ(key_demo_push(2), 0);
    // The queue outlives the test, and leftover entries would be played to whichever test reads
    // keys next.
    key_demo_clear();
}

}  // namespace
