// kelvo's first stages as a student meets them, headless from key scripts in a private copy of
// the run directory: the text pager on small fixture texts, the information section with the
// map, the land-area entry on the map, the attainable-set run against chstool approx, and the
// ways the run can fail.
#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/cp866.h"
#include "tests/support/run_kit.h"

extern char** environ;

namespace {

void shell(const std::string& cmd)
{
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The lab's font, to say what a text drawn at a place must look like.
struct font {
    std::string bytes;
    int height = 0;
    bool bit(unsigned char c, int row, int col) const
    {
        return (bytes[16 + c * height + row] >> (7 - col)) & 1;
    }
};

const font& lab_font()
{
    static font f;
    if (f.height == 0) {
        f.bytes = kit_read_file(kit_run_dir() + "/ega.fnt");
        if (f.bytes.size() > 16) f.height = (unsigned char)f.bytes[5];
    }
    return f;
}

// Pixels of the cells of text at (x, y) that differ from fg on bg (text in code page 866).
int text_misses(const kit_shot& s, int x, int y, const std::string& text, int fg, int bg)
{
    const font& f = lab_font();
    if (f.height == 0) return -1;
    int wrong = 0;
    for (size_t i = 0; i < text.size(); i++)
        for (int r = 0; r < f.height; r++)
            for (int c = 0; c < 8; c++)
                wrong += s.at(x + 8 * (int)i + c, y + r) != (f.bit((unsigned char)text[i], r, c) ? fg : bg);
    return wrong;
}

// The text of n cells at (x, y) in fg on bg, each cell matched against the characters of
// candidates (code page 866); '?' for a cell that is none of them.
std::string read_cells(const kit_shot& s, int x, int y, int n, int fg, int bg, const std::string& candidates)
{
    std::string out;
    for (int i = 0; i < n; i++) {
        char got = '?';
        for (char c : candidates)
            if (text_misses(s, x + 8 * i, y, std::string(1, c), fg, bg) == 0) got = c;
        out += got;
    }
    return out;
}

// Whether text (code page 866) is a time "%2d ч %2d м %2d с " with hours below 24 and minutes
// and seconds below 60.
bool is_time(const std::string& text)
{
    int h, m, sec;
    char tail;
    std::string f = std::string(cp866("%2d ч %2d м %2d с")) + "%c";
    if (text.size() != 15 || sscanf(text.c_str(), f.c_str(), &h, &m, &sec, &tail) != 4) return false;
    char again[32];
    snprintf(again, sizeof again, cp866("%2d ч %2d м %2d с "), h, m, sec);
    return text == again && h < 24 && m < 60 && sec < 60;
}

// Whether no pixel of colour c lies in the cell band of a text row at (x .. x2, y .. y + 13).
bool row_blank(const kit_shot& s, int x, int x2, int y, int c)
{
    return !s.any(x, y, x2, y + 13, c);
}

// A private copy of what kelvo reads (no text files, no visualizer) and one run in it.
struct lab_run {
    std::string dir, shots;
    int status = -2;
    lab_run()
    {
        dir = kit_temp_dir("entry");
        shots = dir + "/shots";
        mkdir(shots.c_str(), 0755);
        // The model files come from the build's pristine copy: a user may have rewritten those
        // of the run directory.
        shell("cd '" + kit_run_dir() + "' && cp kelvo chstool *.fnt *.drv zq* '" + dir + "'/ && " + kit_copy_model_cmd(dir));
    }
    ~lab_run() { shell("rm -rf '" + dir + "'"); }
    void put(const std::string& name, const std::string& text) { kit_write_file(dir + "/" + name, text); }
    int go(const std::string& script)
    {
        kit_write_file(dir + "/keys.txt", "@kelvo\n" + script + "\n");
        status = kit_run(dir, {dir + "/kelvo"},
                     {"KELVO_VIDEO=headless", "KELVO_KEYS=" + dir + "/keys.txt", "KELVO_SHOTS=" + shots,
                      "KELVO_SOUND_LOG=" + dir + "/sound.txt", "PATH=/usr/bin:/bin"},
                     dir + "/stdout.txt", dir + "/stderr.txt", 60);
        return status;
    }
    kit_shot get(const char* name)
    {
        kit_shot s;
        EXPECT_TRUE(kit_read_shot(shots + "/" + name + ".png", &s)) << name;
        if (s.px.empty()) s = kit_shot{640, 350, std::vector<uint8_t>(640 * 350, 255), {}};
        return s;
    }
    // How many tones of the given kind were sounded.
    int tones(int frequency, int duration)
    {
        std::string log = kit_read_file(dir + "/sound.txt"), want = std::to_string(frequency) + " " +
                                                                std::to_string(duration) + "\n";
        int n = 0;
        for (size_t p = log.find(want); p != std::string::npos; p = log.find(want, p + 1))
            if (p == 0 || log[p - 1] == '\n') n++;
        return n;
    }
    // chstool in the copy. Result: its exit status; its standard output in *out.
    int chstool(const std::vector<std::string>& args, std::string* out = nullptr)
    {
        std::vector<std::string> a = {dir + "/chstool"};
        a.insert(a.end(), args.begin(), args.end());
        int rc = kit_run(dir, a, {"PATH=/usr/bin:/bin"}, dir + "/chs-out.txt", dir + "/chs-err.txt", 60);
        if (out) *out = kit_read_file(dir + "/chs-out.txt");
        return rc;
    }
};

class LabStages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access((kit_run_dir() + "/kelvo").c_str(), X_OK) != 0) GTEST_SKIP() << "kelvo not built";
        if (lab_font().height != 14) GTEST_SKIP() << "no ega.fnt";
    }
};

// Main menu rows: 14 pixels from y = 120, the area x 200 .. 440.
int row_y(int item)
{
    return 120 + 14 * item + 7;
}

TEST_F(LabStages, PagerPagesRowsAndPictures)
{
    lab_run r;
    // Window 100,40 - 500,100: rows at y = 45, 61 and 77, then 93 > 85 ends the page.
    r.put("kelvo_ra.txt", "100 40 500 100 14 1 15 1 rest of the header is ignored\n"
                          "AAAA\nB\nCCCC\n"              // page 1; the one-character row is not drawn
                          "DDDD\n#\n"                    // page 2, ended by the "#" line
                          "@zq1012 300 120\r\nEEEE\r\n"); // page 3: a picture takes no row
    r.put("kelvo_rb.txt", "60 150 400 250 0 7 4 0\nONLY\n");
    ASSERT_EQ(r.go("Enter shot:p1 PgUp PgDn shot:p2 Enter shot:p3 PgDn shot:p3end PgUp shot:p2again Esc "
                   "shot:single x shot:menu Up Enter"), 0);
    kit_shot p1 = r.get("p1");
    EXPECT_EQ(p1.at(102, 42), 1);            // the window's background
    EXPECT_EQ(p1.at(98, 60), 15);            // its frame two pixels outside
    EXPECT_EQ(p1.at(5, 5), 3);               // the screen round it
    EXPECT_EQ(text_misses(p1, 485, 30, " 1 ", 15, 1), 0);
    EXPECT_EQ(text_misses(p1, 105, 45, "AAAA", 14, 1), 0);
    EXPECT_TRUE(row_blank(p1, 105, 495, 61, 14));
    EXPECT_EQ(text_misses(p1, 105, 77, "CCCC", 14, 1), 0);
    kit_shot p2 = r.get("p2");
    EXPECT_EQ(text_misses(p2, 485, 30, " 2 ", 15, 1), 0);
    EXPECT_EQ(text_misses(p2, 105, 45, "DDDD", 14, 1), 0);
    EXPECT_TRUE(row_blank(p2, 105, 495, 61, 14));
    EXPECT_TRUE(row_blank(p2, 105, 495, 77, 14));
    kit_shot p3 = r.get("p3");
    EXPECT_EQ(text_misses(p3, 485, 30, " 3 ", 15, 1), 0);
    EXPECT_EQ(text_misses(p3, 105, 45, "EEEE", 14, 1), 0);   // the line break's CR is no character
    EXPECT_EQ(p3.at(300, 120), 0);           // the title picture's black frame corner
    EXPECT_EQ(p3.at(301, 121), 8);
    // The last page's hint offers no PgDn, so PgDn there only beeps and changes nothing; PgUp
    // on page 1 beeped before.
    kit_shot end = r.get("p3end");
    EXPECT_EQ(end.px, p3.px);
    int hint_differs = 0;   // page 2 offers PgDn, the last page does not
    for (int y = 330; y <= 347; y++)
        for (int x = 3; x <= 636; x++) hint_differs += p2.at(x, y) != p3.at(x, y);
    EXPECT_GT(hint_differs, 0);
    EXPECT_EQ(r.tones(1000, 50), 2);
    kit_shot again = r.get("p2again");
    EXPECT_EQ(text_misses(again, 485, 30, " 2 ", 15, 1), 0);
    EXPECT_EQ(text_misses(again, 105, 45, "DDDD", 14, 1), 0);
    // A single page has no number and closes on any key.
    kit_shot single = r.get("single");
    EXPECT_EQ(text_misses(single, 65, 155, "ONLY", 0, 7), 0);
    EXPECT_FALSE(single.any(380, 140, 400, 149, 4) && single.any(380, 140, 400, 149, 7));
    EXPECT_EQ(r.get("menu").at(10, 10), 12);
}

TEST_F(LabStages, DamagedHeadersShowNothing)
{
    // A header whose window is off the screen or upside down, or whose colours or paging are
    // none, is a damaged text: nothing is shown (the next text follows at once), as for a
    // header with fewer numbers. The first computed with such numbers before.
    const char* headers[] = {
        "40 30 600 -2147483648 0 15 1 1",
        "2147483647 30 600 310 0 15 1 1",
        "40 30 700 310 0 15 1 1",
        "600 30 40 310 0 15 1 1",
        "40 310 600 30 0 15 1 1",
        "40 30 600 310 16 15 1 1",
        "40 30 600 310 0 -1 1 1",
        "40 30 600 310 0 15 1 2",
        "40 30 600 310 0 15 1",
    };
    for (const char* h : headers) {
        SCOPED_TRACE(h);
        lab_run r;
        r.put("kelvo_ra.txt", std::string(h) + "\nAAAA\n");
        r.put("kelvo_rb.txt", "60 150 400 250 0 7 4 0\nONLY\n");
        if (r.go("Enter shot:first x Up Enter") != 0) {
            ADD_FAILURE() << "the lab did not end through its exit item";
            continue;
        }
        kit_shot first = r.get("first");
        EXPECT_EQ(text_misses(first, 65, 155, "ONLY", 0, 7), 0);
        EXPECT_EQ(first.at(45, 35), 3);   // no window of the damaged text
    }
}

TEST_F(LabStages, PictureLinesNameOnlyFilesHere)
{
    lab_run r;
    // Pictures outside the current directory, or with names too long for it, are not drawn.
    shell("mkdir -p '" + r.dir + "/sub' && cp '" + r.dir + "/zq1012' '" + r.dir + "/sub/zq1012' && cp '" + r.dir +
          "/zq1012' '" + r.dir + "/abcdefghijklm'");
    r.put("kelvo_ra.txt", "10 10 630 320 14 1 15 0\n@sub/zq1012 20 20\n@../zq1012 20 20\n"
                          "@abcdefghijklm 20 20\n@zq1012\n@zq1012 300 150\n");
    ASSERT_EQ(r.go("Enter shot:pictures Esc Up Enter"), 0);
    kit_shot s = r.get("pictures");
    EXPECT_EQ(s.at(20, 20), 1);
    EXPECT_EQ(s.at(100, 100), 1);
    EXPECT_EQ(s.at(300, 150), 0);            // only the last line's picture
}

TEST_F(LabStages, InformationSectionChaptersAndMap)
{
    lab_run r;
    // A "#" as the first body line gives an empty first page.
    r.put("kelvo_r1.txt", "140 60 560 300 15 1 14 1\n#\nFFFF\n");
    ASSERT_EQ(r.go("Enter Enter shot:list Enter shot:empty PgDn shot:next Esc shot:back Down Enter shot:missing "
                   "Down Enter shot:map x shot:after Esc shot:menu Up Enter"), 0);
    kit_shot list = r.get("list");
    EXPECT_EQ(list.at(5, 5), 3);
    EXPECT_EQ(list.at(121, 101), 4);          // item 0 highlighted, the others on grey
    EXPECT_EQ(list.at(121, 101 + 14), 7);
    EXPECT_EQ(list.at(118, 150), 1);          // outline 2 pixels out in the text colour
    kit_shot empty = r.get("empty");
    EXPECT_TRUE(row_blank(empty, 145, 555, 65, 15));
    EXPECT_EQ(text_misses(empty, 545, 50, " 1 ", 14, 1), 0);
    EXPECT_EQ(text_misses(r.get("next"), 145, 65, "FFFF", 15, 1), 0);
    kit_shot back = r.get("back");
    EXPECT_EQ(back.at(121, 101), 4);          // the list is drawn afresh after the text
    EXPECT_EQ(back.at(50, 250), 3);
    kit_shot missing = r.get("missing");          // chapter 1 has no file: nothing changes
    EXPECT_EQ(missing.at(121, 101 + 14), 4);
    EXPECT_EQ(missing.at(121, 101), 7);
    kit_shot map = r.get("map");
    kit_shot after = r.get("after");
    EXPECT_EQ(map.at(424, 35), 7);            // a plate of the map at the top left of the screen
    EXPECT_EQ(map.at(0, 0), 0);
    EXPECT_EQ(text_misses(map, 8, 332, cp866("Нажмите любую клавишу"), 14, 1), 0);   // how to leave it
    EXPECT_EQ(after.at(121, 101 + 28), 4);    // back in the list on the map's item
    EXPECT_EQ(r.get("menu").at(10, 10), 12);
}

// The seven pixels of field text at field (x, y): highlighted white on light red, else black
// on grey.
int field_misses(const kit_shot& s, int x, int y, const char* text, bool current)
{
    return text_misses(s, x, y, text, current ? 15 : 0, current ? 12 : 7);
}

TEST_F(LabStages, EntryFieldsClampKeepAndStoreTheAreas)
{
    lab_run r;
    r.put("kelvo_r8.txt", "200 100 440 200 15 4 14 0\nHELP\n");
    ASSERT_EQ(r.go("Enter Down Enter shot:entry "
                   "5 2 0 Enter shot:clamped 3 Enter shot:low 4 x Enter shot:garbage 1 e 9 9 Enter shot:inf "
                   "Tab shot:second F1 shot:help Esc shot:redrawn 5 0 Enter M shot:menu "
                   "Enter shot:again Tab Tab shot:tabbed M Down Enter"), 0);
    kit_shot e = r.get("entry");
    EXPECT_EQ(field_misses(e, 500, 70, " 30.0  ", true), 0);
    EXPECT_EQ(field_misses(e, 170, 240, " 10.0  ", false), 0);
    EXPECT_EQ(text_misses(e, 430, 70, "\x8f\xab\xae\xe9\xa0\xa4\xec:", 1, 7), 0);   // "Площадь:"
    EXPECT_EQ(text_misses(e, 100, 240, "\x8f\xab\xae\xe9\xa0\xa4\xec:", 1, 7), 0);
    EXPECT_EQ(e.at(300, 340), 1);             // the hint bar over the map
    EXPECT_EQ(field_misses(r.get("clamped"), 500, 70, " 200.0 ", true), 0);
    EXPECT_EQ(field_misses(r.get("low"), 500, 70, " 5.0   ", true), 0);
    // Text with garbage after the number, and a number too large for a float, keep the value.
    EXPECT_EQ(field_misses(r.get("garbage"), 500, 70, " 5.0   ", true), 0);
    EXPECT_EQ(field_misses(r.get("inf"), 500, 70, " 5.0   ", true), 0);
    EXPECT_EQ(r.tones(3000, 50), 2);
    kit_shot second = r.get("second");
    EXPECT_EQ(field_misses(second, 500, 70, " 5.0   ", false), 0);
    EXPECT_EQ(field_misses(second, 170, 240, " 10.0  ", true), 0);
    EXPECT_EQ(text_misses(r.get("help"), 205, 105, "HELP", 15, 4), 0);
    kit_shot redrawn = r.get("redrawn");
    EXPECT_EQ(field_misses(redrawn, 500, 70, " 5.0   ", false), 0);
    EXPECT_EQ(field_misses(redrawn, 170, 240, " 10.0  ", true), 0);
    EXPECT_EQ(redrawn.at(300, 100), second.at(300, 100));   // the map again where the help was
    // M stored both fields but leads back to the menu with items 2 and 3 as they were.
    kit_shot menu = r.get("menu");
    EXPECT_EQ(menu.at(430, row_y(1)), 0);
    EXPECT_TRUE(menu.any(200, 148, 440, 175, 8));
    EXPECT_FALSE(menu.any(200, 148, 440, 175, 0));
    kit_shot again = r.get("again");
    EXPECT_EQ(field_misses(again, 500, 70, " 5.0   ", true), 0);
    EXPECT_EQ(field_misses(again, 170, 240, " 50.0  ", false), 0);
    EXPECT_EQ(field_misses(r.get("tabbed"), 500, 70, " 5.0   ", true), 0);
    EXPECT_FALSE(exists(r.dir + "/outputr9.chs"));
}

// The keys that see the goal run and the results through when there is no visualizer; extra
// ones fall on the main menu, where Esc does nothing.
const char* after_set = "Esc Esc Esc Esc Esc";

TEST_F(LabStages, AttainableSetMatchesChstoolAndOpensItemTwo)
{
    lab_run r;
    for (const char* old : {"outputr9.chs", "fix_file.dat", "lab.prn", "lab.txt", "media.dat"}) r.put(old, "old\n");
    ASSERT_EQ(r.go(std::string("Enter Down Enter 4 5 Enter Tab 1 0 Enter shot:entry Enter ") + after_set +
                   " shot:menu Up Enter m shot:left Down Down Enter"), 0);
    kit_shot e = r.get("entry");
    EXPECT_EQ(field_misses(e, 500, 70, " 45.0  ", false), 0);
    EXPECT_EQ(field_misses(e, 170, 240, " 10.0  ", true), 0);
    kit_shot menu = r.get("menu");
    EXPECT_EQ(menu.at(430, row_y(2)), 0);     // item 2 open and current
    EXPECT_TRUE(menu.any(200, 162, 440, 175, 8));
    for (const char* old : {"fix_file.dat", "lab.prn", "lab.txt", "media.dat"}) EXPECT_FALSE(exists(r.dir + "/" + old)) << old;
    std::string lab_set = kit_read_file(r.dir + "/outputr9.chs");
    ASSERT_EQ(r.chstool({"approx", "inlabr9.chs", "tool.chs", "--rhs", "15=45", "--rhs", "19=10", "--lp-start", "previous"}), 0);
    std::string tool_set = kit_read_file(r.dir + "/tool.chs");
    ASSERT_GT(tool_set.size(), 100u);
    EXPECT_TRUE(lab_set == tool_set) << "outputr9.chs differs from chstool's set";
    std::string out;
    EXPECT_EQ(r.chstool({"check", "outputr9.chs"}, &out), 0) << out;
    EXPECT_EQ(r.tones(100, 100), 1);
    // Leaving a later entry with m keeps item 2 open: the set is still there.
    kit_shot left = r.get("left");
    EXPECT_EQ(left.at(430, row_y(1)), 0);
    EXPECT_TRUE(left.any(200, 148, 440, 161, 0));
    EXPECT_TRUE(kit_read_file(r.dir + "/outputr9.chs") == tool_set);
}

TEST_F(LabStages, CyrillicLayoutLeavesOnlyEnterToEndTheEntry)
{
    lab_run r;
    // F9 in the editor switches the layout for the rest of the run: m and c then type Cyrillic
    // letters, which do not end the entry.
    ASSERT_EQ(r.go(std::string("Enter Down Enter 1 2 F9 Enter m shot:m c Enter ") + after_set +
                   " shot:menu Down Enter"), 0);
    EXPECT_EQ(field_misses(r.get("m"), 500, 70, " 12.0  ", true), 0);
    EXPECT_EQ(r.get("menu").at(430, row_y(2)), 0);
    ASSERT_EQ(r.chstool({"approx", "inlabr9.chs", "tool.chs", "--rhs", "15=12", "--rhs", "19=10", "--lp-start", "previous"}), 0);
    EXPECT_TRUE(kit_read_file(r.dir + "/outputr9.chs") == kit_read_file(r.dir + "/tool.chs"));
}

TEST_F(LabStages, UnreadableInputsEndWithStatusOne)
{
    struct failure_case {
        const char* id;
        const char* damage;   // shell command run in the copy
    } cases[] = {
        {"damaged-set-file", "printf 'not a set file\\n' > inlabr9.chs"},
        {"missing-model", "rm modelr9.dat"},
        {"short-model", "head -c 300 modelr9.dat > m && mv m modelr9.dat"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.id);
        lab_run r;
        r.put("outputr9.chs", "old\n");
        shell("cd '" + r.dir + "' && " + c.damage);
        EXPECT_EQ(r.go("Enter Down Enter Enter"), 1);
        std::string err = kit_read_file(r.dir + "/stderr.txt");
        EXPECT_NE(err.find("kelvo: "), std::string::npos) << err;
        EXPECT_FALSE(exists(r.dir + "/outputr9.chs"));
    }
}

TEST_F(LabStages, LpFailureShowsItsMessageAndWaitsForAKey)
{
    lab_run r;
    // Row 1 made a greater-or-equal row: the farmers' income has no upper bound.
    shell("cd '" + r.dir + "' && sed -i '1s/.*/33 163 21 9/; 35s/.*/0 2/' modelr9.dat");
    EXPECT_EQ(r.go("Enter Down Enter Enter shot:failed x"), 1);
    kit_shot s = r.get("failed");
    EXPECT_EQ(s.at(5, 5), 9);                 // the computing screen
    EXPECT_EQ(s.at(121, 81), 1);              // the blue box 120,80 - 500,220
    EXPECT_EQ(s.at(501, 221), 9);
    EXPECT_EQ(text_misses(s, 125, 130, cp866("Ошибка в LP-системе"), 15, 1), 0);
    EXPECT_EQ(text_misses(s, 140, 95, cp866("Расчет множества достижимых значений"), 10, 1), 0);
    std::string start = read_cells(s, 365, 120, 15, 15, 1, std::string("0123456789 ") + cp866("чмс"));
    EXPECT_TRUE(is_time(start)) << start;
    EXPECT_EQ(s.at(300, 340), 1);
    EXPECT_NE(kit_read_file(r.dir + "/stderr.txt").find("kelvo: "), std::string::npos);
}

TEST_F(LabStages, SetThatCannotBeWrittenLeavesItemTwoClosed)
{
    lab_run r;
    // A directory in the set file's place: it cannot be deleted at the start nor written over.
    shell("mkdir -p '" + r.dir + "/outputr9.chs/x'");
    ASSERT_EQ(r.go("Enter Down Enter Enter shot:message x shot:menu Down Enter"), 0);
    kit_shot s = r.get("message");
    EXPECT_EQ(s.at(121, 81), 1);               // the computing box stays behind the message
    EXPECT_EQ(text_misses(s, 140, 120, cp866("Начало счета:"), 14, 1), 0);
    EXPECT_EQ(text_misses(s, 140, 140, cp866("Время счета: "), 14, 1), 0);
    std::string elapsed = read_cells(s, 365, 140, 15, 15, 1, std::string("0123456789 ") + cp866("чмс"));
    EXPECT_TRUE(is_time(elapsed)) << elapsed;
    EXPECT_EQ(s.at(131, 166), 4);              // the red message box
    EXPECT_EQ(text_misses(s, 140, 172, cp866("Множество не записано:"), 14, 4), 0);
    EXPECT_EQ(r.tones(300, 100), 1);
    kit_shot menu = r.get("menu");
    EXPECT_EQ(menu.at(430, row_y(1)), 0);      // item 1 still current
    EXPECT_TRUE(menu.any(200, 148, 440, 175, 8));
    EXPECT_FALSE(menu.any(200, 148, 440, 175, 0));
}

}  // namespace
