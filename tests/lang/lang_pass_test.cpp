// A whole pass of the lab headless in each language: entry, set, visualizer with a fixed goal,
// results, report, exit. The English lab shows and writes English (report, protocol, the
// visualizer's goal panel); the Russian one keeps its report byte for byte and gains only the
// protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_kit.h"

namespace {

struct pass_result {
    int status = -1;
    std::string dir, lab_txt, lab_prn, protocol, err;
};

// Runs kelvo through a whole pass in a fresh directory with the language lang ("" the default),
// the visualizer as a child or, with inside, in kelvo's own process (as the browser runs it).
pass_result run_pass(const char* lang, const char* student, bool inside = false)
{
    pass_result r;
    r.dir = kit_temp_dir("lang-pass");
    if (r.dir.empty()) return r;
    if (kit_command(kit_copy_run_files_cmd(r.dir, "kelvo gorix4m *.fnt *.drv zq* *.hlp kelvo_*.txt modelr9.dat "
                                                  "inlabe9.chs outpute9.mcd outpute9.mc0")) != 0 ||
        kit_command(kit_copy_model_cmd(r.dir)) != 0)
        return r;
    if (student) kit_write_file(r.dir + "/student.txt", std::string(student) + "\n");
    // Title, the two introduction texts, data entry (upper zone 25), the set; in the
    // visualizer F5 and yes; results, report, the main menu's exit, the closing text.
    kit_write_file(r.dir + "/keys.txt",
                   "@kelvo\nEnter Esc Esc Down Enter 2 5 Enter Enter shot:results Enter shot:report Enter "
                   "Up Up Up Up Enter Esc\n@gorix4m\nshot:viz F5 y\n");
    std::vector<std::string> env = {"KELVO_VIDEO=headless", "KELVO_KEYS=" + r.dir + "/keys.txt",
                                    "KELVO_SHOTS=" + r.dir + "/shots", "PATH=/usr/bin:/bin"};
    if (lang[0]) env.push_back(std::string("KELVO_LANG=") + lang);
    if (inside) env.push_back("KELVO_VISUALIZER=inside");
    r.status = kit_run(r.dir, {r.dir + "/kelvo"}, env, "/dev/null", r.dir + "/stderr.txt", 120);
    r.lab_txt = kit_read_file(r.dir + "/lab.txt");
    r.lab_prn = kit_read_file(r.dir + "/lab.prn");
    r.protocol = kit_read_file(r.dir + "/protocol.txt");
    r.err = kit_read_file(r.dir + "/stderr.txt");
    return r;
}

TEST(LanguagePass, EnglishLabWritesEnglish)
{
    pass_result r = run_pass("en", "Anna Smith");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lab_txt.rfind("Farmers' income                          :  ", 0), 0u) << r.lab_txt;
    EXPECT_NE(r.lab_txt.find("Total area:              10.00              25.00\n"), std::string::npos) << r.lab_txt;
    // lab.prn: the same report with CR LF (English needs no other code page character than the
    // rules, which are code page 866's).
    EXPECT_NE(r.lab_prn.find("% of max.\r\n"), std::string::npos);
    EXPECT_EQ(kit_lines_of(r.lab_prn, "\r\n").size(), 21u);
    EXPECT_NE(r.protocol.find("student:    Anna Smith\n"), std::string::npos) << r.protocol;
    EXPECT_NE(r.protocol.find("areas:      upper 25.0, lower 10.0 (thousand ha)\n"), std::string::npos) << r.protocol;
    EXPECT_NE(r.protocol.find("assessment: "), std::string::npos) << r.protocol;
    for (const char* russian : {"Доход", "Возникновение", "политик"})
        EXPECT_EQ(r.protocol.find(russian), std::string::npos) << r.protocol;
    // The visualizer started in English: its goal panel is titled " G O A L " in colour 4 on 7
    // at the panel's top; the Russian "ЗНАЧЕНИЯ" is drawn elsewhere in the same row.
    kit_shot viz;
    ASSERT_TRUE(kit_read_shot(r.dir + "/shots/viz.png", &viz));
    kit_shot ru_viz;
    pass_result ru = run_pass("", 0);
    ASSERT_EQ(ru.status, 0) << ru.err;
    ASSERT_TRUE(kit_read_shot(ru.dir + "/shots/viz.png", &ru_viz));
    int differ = 0;
    for (int y = 218; y < 234; y++)
        for (int x = 2; x < 122; x++) differ += viz.at(x, y) != ru_viz.at(x, y);
    EXPECT_GT(differ, 0) << "the goal panel's title is the same in both languages";
    kit_command("rm -rf '" + r.dir + "' '" + ru.dir + "'");
}

TEST(LanguagePass, EnglishWithTheVisualizerInside)
{
    pass_result r = run_pass("en", "Anna Smith", true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lab_txt.rfind("Farmers' income", 0), 0u) << r.lab_txt;
    EXPECT_NE(r.protocol.find("student:    Anna Smith\n"), std::string::npos) << r.protocol;
    EXPECT_EQ(r.protocol.find("Возникновение"), std::string::npos) << r.protocol;
    kit_command("rm -rf '" + r.dir + "'");
}

// The English lab reads its own input set: a message about a missing model file names that set.
TEST(LanguagePass, EnglishLabNamesTheFilesItReads)
{
    struct missing_case {
        const char* removed;
        const char* said;
    } cases[] = {
        {"modelr9.dat", "the model data file named by inlabe9.chs cannot be read"},
        {"inlabe9.chs", "the set file inlabe9.chs or its model description cannot be read"},
    };
    for (const missing_case& c : cases) {
        SCOPED_TRACE(c.removed);
        const std::string dir = kit_temp_dir("lang-missing");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(kit_command(kit_copy_run_files_cmd(dir, "kelvo *.fnt *.drv zq* kelvo_*.txt inlabe9.chs outpute9.mc0 outpute9.mcd") +
                              " && " + kit_copy_model_cmd(dir) + " && rm -f '" + dir + "/" + c.removed + "'"),
                  0);
        kit_write_file(dir + "/keys.txt", "Enter Esc Esc Down Enter Enter Enter\n");
        const int status = kit_run(dir, {dir + "/kelvo"},
                                   {"KELVO_VIDEO=headless", "KELVO_KEYS=" + dir + "/keys.txt",
                                    "KELVO_SHOTS=" + dir + "/shots", "KELVO_LANG=en", "PATH=/usr/bin:/bin"},
                                   "/dev/null", dir + "/stderr.txt", 60);
        const std::string err = kit_read_file(dir + "/stderr.txt");
        EXPECT_EQ(status, 1) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        kit_command("rm -rf '" + dir + "'");
    }
}

TEST(LanguagePass, RussianLabKeepsItsReportAndGainsTheProtocol)
{
    pass_result r = run_pass("", 0);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lab_txt.rfind("Доход фермеров                           :  ", 0), 0u) << r.lab_txt;
    EXPECT_EQ(kit_lines_of(r.lab_prn, "\r\n").size(), 21u);
    // No name kept: the protocol says so by an empty name.
    EXPECT_NE(r.protocol.find("--- goal run\nstudent:    \ntime:       "), std::string::npos) << r.protocol;
    EXPECT_NE(r.protocol.find("areas:      upper 25.0, lower 10.0 (thousand ha)\n"), std::string::npos);
    EXPECT_NE(r.protocol.find("assessment: "), std::string::npos) << r.protocol;
    EXPECT_EQ(r.protocol.find("Farmers"), std::string::npos) << r.protocol;
    kit_command("rm -rf '" + r.dir + "'");
}

}  // namespace
