// Key scripts: the tokens and what they type, the errors with their line numbers, sections.
#include <gtest/gtest.h>
#include <string.h>

#include "platform/kbd.h"
#include "platform/keyscript.h"

namespace {

// Checks both sources of keystrokes against tables of expected characters and scan codes: key
// script text, and key events as a window reports them. Single tokens go through kscript_read_key
// and whole scripts through kscript_parse, which picks out the parts meant for one program. A
// parsed script is freed after use, while a failed parse leaves no tokens. The last test bypasses
// scripts and feeds the keyboard model, whose buffer, locks and held keys are global and so must
// be put back between cases.
struct key_case {
    const char* token;
    int ch, scan;
    int shift;  // bits that must be set in the token's shift state
};

TEST(KeyScript, KeysTypeWhatTheBiosWouldDeliver) {
    // Character 0 means that the scan code alone identifies the key. Scan codes also separate keys
    // with the same character: Enter and Ctrl+M both give 13, but with scan 28 and 50. Shift+F1
    // has a scan code of its own, 84 and not 59.
    const key_case cases[] = {
        {"a", 'a', 30, 0},          {"A", 'A', 30, kbd_left_shift}, {"2", '2', 3, 0},
        {"+", '+', 13, kbd_left_shift}, {"@", '@', 3, kbd_left_shift}, {"M", 'M', 50, kbd_left_shift},
        {"Enter", 13, 28, 0},       {"Ctrl+Enter", 10, 28, kbd_ctrl}, {"Esc", 27, 1, 0},
        {"Shift+Esc", 27, 1, kbd_left_shift}, {"Tab", 9, 15, 0}, {"Shift+Tab", 0, 15, kbd_left_shift},
        {"Backspace", 8, 14, 0},    {"Space", 32, 57, 0},           {"F1", 0, 59, 0},
        {"F10", 0, 68, 0},          {"Up", 0, 72, 0},               {"Down", 0, 80, 0},
        {"Left", 0, 75, 0},         {"Right", 0, 77, 0},            {"Home", 0, 71, 0},
        {"End", 0, 79, 0},          {"PgUp", 0, 73, 0},             {"PgDn", 0, 81, 0},
        {"Ins", 0, 82, 0},          {"Del", 0, 83, 0},              {"Ctrl+Right", 0, 116, kbd_ctrl},
        {"Ctrl+Left", 0, 115, kbd_ctrl}, {"Ctrl+A", 1, 30, kbd_ctrl}, {"Ctrl+a", 1, 30, kbd_ctrl},
        {"Ctrl+M", 13, 50, kbd_ctrl}, {"Ctrl+I", 9, 23, kbd_ctrl},  {"Alt+Q", 0, 16, kbd_alt},
        {"Alt+x", 0, 45, kbd_alt},  {"Num+8", '8', 72, kbd_num_lock}, {"Num++", '+', 78, kbd_num_lock},
        {"Num+0", '0', 82, kbd_num_lock}, {"Num+.", '.', 83, kbd_num_lock}, {"Num+*", '*', 55, kbd_num_lock},
        {"Num+-", '-', 74, kbd_num_lock}, {"Num+Enter", 13, 28, kbd_num_lock}, {"enter", 13, 28, 0},
        {"Shift+F1", 0, 84, kbd_left_shift}, {"[", '[', 26, 0},      {"~", '~', 41, kbd_left_shift},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        kscript_token t;
        const char* why = "";
        ASSERT_EQ(kscript_read_key(c.token, &t, &why), 1) << why;
        EXPECT_EQ(t.ch, c.ch);
        EXPECT_EQ(t.scan, c.scan);
        // Further bits in the token's state are allowed; just the listed ones must be present. A
        // row with 0 makes no demand on the shift state.
        EXPECT_EQ(t.shift & c.shift, c.shift);
    }
}

TEST(KeyScript, ScriptsAndSections) {
    const char* text =
        "a Enter  # typed by every program\n"
        "@kelvo\n"
        "shot:title Down sleep:250\n"
        "@gorix4m   # the visualizer's part\n"
        "click:10,20 drag:1,2,300,340 rclick:639,349\n"
        "@kelvo\n"
        "Esc\n";
    // For kelvo that makes two common keys, three tokens from its first part and one from its
    // second. A program without a section gets the common keys only, and the mouse flag depends on
    // the chosen tokens, not on the whole text.
    struct { const char* program; std::vector<int> kinds; int mouse; } cases[] = {
        {"kelvo", {kscript_key, kscript_key, kscript_shot, kscript_key, kscript_sleep, kscript_key}, 0},
        {"gorix4m", {kscript_key, kscript_key, kscript_click, kscript_drag, kscript_rclick}, 1},
        {"other", {kscript_key, kscript_key}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.program);
        kscript s;
        char err[200] = "";
        ASSERT_EQ(kscript_parse(text, strlen(text), c.program, &s, err, sizeof err), 0) << err;
        // The count must match before the loop runs, since it indexes the expected kinds by the
        // script's own count.
        ASSERT_EQ(s.count, (int)c.kinds.size());
        for (int i = 0; i < s.count; i++) EXPECT_EQ(s.tokens[i].kind, c.kinds[i]) << i;
        EXPECT_EQ(s.uses_mouse, c.mouse);
        if (strcmp(c.program, "kelvo") == 0) {
            EXPECT_STREQ(s.tokens[2].name, "title");
            EXPECT_EQ(s.tokens[2].line, 3);
            EXPECT_EQ(s.tokens[4].ms, 250);
            EXPECT_EQ(s.tokens[5].line, 7);
        }
        if (strcmp(c.program, "gorix4m") == 0) {
            // The first and last of the four drag numbers are enough to show that they are stored
            // in the order x1, y1, x2, y2.
            EXPECT_EQ(s.tokens[3].x1, 1);
            EXPECT_EQ(s.tokens[3].y2, 340);
        }
        kscript_free(&s);
    }
}

TEST(KeyScript, ErrorsNameTheirLine) {
    // Each message is searched for inside the error text, so the shorter ones check just the line.
    // Column 640 is the first past the right edge of the screen, and a shot name may not contain a
    // path.
    struct { const char* text; const char* message; } cases[] = {
        {"a\nb\nFoo\n", "line 3: cannot read \"Foo\""},
        {"Ctrl+1", "line 1: cannot read \"Ctrl+1\""},
        {"Num+a", "line 1: cannot read \"Num+a\""},
        {"Shift+", "line 1: cannot read \"Shift+\""},
        {"\n\nclick:640,10", "line 3: cannot read \"click:640,10\""},
        {"click:10", "line 1"},
        {"drag:1,2,3", "line 1"},
        {"rclick:-1,5", "line 1"},
        {"sleep:abc", "line 1"},
        {"sleep:", "line 1"},
        {"shot:", "line 1"},
        {"shot:../etc/x", "line 1: cannot read \"shot:../etc/x\""},
        {"shot:a/b", "line 1"},
        {"a @kelvo", "line 1: a section line"},
        {"@kelvo Enter", "line 1: a section line"},
        {"\xd0\x94", "line 1"},
        {"@gorix4m\nF11", "line 2: cannot read \"F11\""},  // checked whichever program plays it
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        kscript s;
        char err[200] = "";
        EXPECT_EQ(kscript_parse(c.text, strlen(c.text), "kelvo", &s, err, sizeof err), -1);
        EXPECT_NE(strstr(err, c.message), nullptr) << err;
        // The script was not initialised before the call, so the parser itself must set the
        // pointer to null on failure. That is why nothing is freed here.
        EXPECT_EQ(s.tokens, nullptr);
    }
    // A NUL byte inside a token is refused too, not taken as the token's end.
    const char nul[] = "a\nx\0b Enter";
    kscript s;
    char err[200] = "";
    EXPECT_EQ(kscript_parse(nul, sizeof nul - 1, "kelvo", &s, err, sizeof err), -1);
    EXPECT_NE(strstr(err, "line 2"), nullptr) << err;
}

}  // namespace

namespace {

// The window's key events through the BIOS model: locks, Alt with keypad digits, a full buffer.
TEST(BiosKeyboard, KeyEventsGiveTheBiosKeystrokes) {
    // The extended flag tells the grey keys from the keypad: scan 72 is Up on both, but with num
    // lock on only the keypad one types 8.
    struct step { int scan, extended, down; };
    // Shift cancels caps lock for letters and num lock for the keypad. With Alt held, keypad scans
    // 79, 77 and 75 collect the digits 1, 6 and 4, and releasing Alt types character 164 with scan
    // code 0.
    struct { const char* id; int num, caps; std::vector<step> steps; std::vector<std::pair<int, int>> want; } cases[] = {
        {"caps lock letter", 0, 1, {{30, 0, 1}, {30, 0, 0}}, {{'A', 30}}},
        {"caps lock with shift", 0, 1, {{42, 0, 1}, {30, 0, 1}, {42, 0, 0}}, {{'a', 30}}},
        {"keypad 8, num lock off", 0, 0, {{72, 0, 1}}, {{0, 72}}},
        {"keypad 8, num lock on", 1, 0, {{72, 0, 1}}, {{'8', 72}}},
        {"keypad 8, num lock and shift", 1, 0, {{42, 0, 1}, {72, 0, 1}}, {{0, 72}}},
        {"grey up, num lock on", 1, 0, {{72, 1, 1}}, {{0, 72}}},
        {"alt and keypad 1 6 4", 0, 0, {{56, 0, 1}, {79, 0, 1}, {77, 0, 1}, {75, 0, 1}, {56, 0, 0}}, {{164, 0}}},
        {"alt letter", 0, 0, {{56, 0, 1}, {16, 0, 1}, {56, 0, 0}}, {{0, 16}}},
        {"ctrl enter", 0, 0, {{29, 0, 1}, {28, 0, 1}}, {{10, 28}}},
        {"ctrl 1 gives nothing", 0, 0, {{29, 0, 1}, {2, 0, 1}}, {}},
        {"key release types nothing", 0, 0, {{30, 0, 0}}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        kbd_clear();
        kbd_set_locks(c.num, c.caps);
        for (auto& s : c.steps) kbd_key_event(s.scan, s.extended, s.down);
        std::vector<std::pair<int, int>> got;
        kbd_stroke k;
        while (kbd_pop(&k)) got.push_back({k.ch, k.scan});
        EXPECT_EQ(got, c.want);
        // Several cases end with Shift, Ctrl or Alt still down. Releasing all three keeps them
        // from changing the keys of the next case.
        kbd_key_event(42, 0, 0);
        kbd_key_event(29, 0, 0);
        kbd_key_event(56, 0, 0);
    }
    kbd_clear();
    kbd_set_locks(0, 0);
    // Presses without a release between them count like a held key repeating, and 20 are more than
    // the buffer takes.
    for (int i = 0; i < 20; i++) kbd_key_event(30, 0, 1);
    EXPECT_EQ(kbd_waiting(), kbd_buffer_size - 1);  // a full buffer drops further keys
    // Empties the shared buffer so that later tests do not read these keys.
    kbd_clear();
}

}  // namespace
