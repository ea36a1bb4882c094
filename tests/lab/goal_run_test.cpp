// The lab's second half as a student meets it: kelvo run headless from a key script in a copy
// of the run directory, with a stand-in visualizer beside it that records how it was started
// and leaves the goal a test asks for. The decision, the report in both encodings, the results
// screen at its coordinates, and every way the goal run can fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "tests/support/run_kit.h"
#include "tests/xvfb_server.h"

extern char** environ;

namespace {

// A copy of the run directory's data with the stand-in as gorix4m beside kelvo; kelvo runs in
// it from a key script.
struct lab_copy {
    std::string dir;
    int status = -2;
    explicit lab_copy(bool with_visualizer = true)
    {
        char t[] = "/tmp/kelvo-goalrun-XXXXXX";
        dir = mkdtemp(t) ? t : "";
        // The introduction and closing texts are left out: the scripts go from the title straight
        // to the main menu, whatever texts the lab ships.
        // The model files come from the build's pristine copy: a user may have rewritten those
        // of the run directory.
        std::string cmd = kit_copy_run_files_cmd(dir, "kelvo *.fnt *.drv zq*") + " && " + kit_copy_model_cmd(dir);
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        if (with_visualizer) {
            cmd = std::string("cp '") + STANDIN + "' '" + dir + "/gorix4m'";
            if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        }
        mkdir((dir + "/shots").c_str(), 0755);
    }
    ~lab_copy()
    {
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::string file(const char* name) const { return dir + "/" + name; }
    // Runs kelvo with the script and the stand-in's goals (see viz_standin.cpp).
    void run(const std::string& script, const std::string& goals, const std::string& truncate = "")
    {
        kit_write_file(file("keys.txt"), script);
        std::vector<std::string> env = {"KELVO_VIDEO=headless", "KELVO_KEYS=" + file("keys.txt"),
                                        "KELVO_SHOTS=" + file("shots"),
                                        "KELVO_SOUND_LOG=" + file("sound.txt"), "PATH=/usr/bin:/bin",
                                        "STANDIN_LOG=" + file("standin.txt"), "STANDIN_GOAL=" + goals};
        if (!truncate.empty()) env.push_back("STANDIN_TRUNCATE=" + truncate);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::string program = file("kelvo");
        char* argv[] = {&program[0], nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        pid_t pid;
        int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, envp.data());
        ASSERT_EQ(chdir(old), 0);
        posix_spawn_file_actions_destroy(&fa);
        ASSERT_EQ(rc, 0);
        status = kit_wait_end(pid, 60);
    }
    kit_shot get(const char* name) const
    {
        kit_shot s;
        EXPECT_TRUE(kit_read_shot(dir + "/shots/" + name + ".png", &s)) << name;
        return s;
    }
    bool has_shot(const char* name) const { return access((dir + "/shots/" + name + ".png").c_str(), F_OK) == 0; }
};

// Main menu rows: 14 pixels from y = 120; an enabled, not highlighted item has black text.
bool item_enabled(const kit_shot& s, int item)
{
    for (int y = 120 + 14 * item; y < 134 + 14 * item; y++)
        for (int x = 200; x <= 440; x++)
            if (s.at(x, y) == 0 || s.at(x, y) == 15) return true;
    return false;
}

// The warning box (120, 80)-(500, 220) in light red with its white texts.
bool warning_box(const kit_shot& s)
{
    return s.all(120, 80, 500, 84, 12) && s.all(120, 200, 500, 220, 12) && s.all(120, 80, 129, 220, 12);
}

const char goal_text[] = "1.130400e+01  7.200000e+00  3.000000e+00  \r\n";

// Title, item 1, areas 45 and 10, the set, the visualizer, the results screen, the report,
// item 3 again, the exit.
const char whole_pass[] =
    "@kelvo\n"
    "Enter Down Enter 4 5 Enter Enter\n"       // item 1: field 0 becomes 45, then the computation
    "shot:results Enter shot:report Enter\n"
    "shot:menu Enter shot:again Enter Enter\n"  // item 3 is current: the results again
    "Down Enter\n";                             // the exit

TEST(GoalRun, StudentsWholePass)
{
    lab_copy lab;
    kit_write_file(lab.file("fix_file.dat"), "1 1 1\n");   // a goal left over from an earlier run
    lab.run(whole_pass, goal_text);
    EXPECT_EQ(lab.status, 0) << kit_read_file(lab.file("stderr.txt"));

    // The visualizer got exactly its command line, in the lab's directory, with no old goal.
    EXPECT_EQ(kit_read_file(lab.file("standin.txt")),
              "gorix4m\n/s1outputr9\n/p123\n/x\n/mmedia.dat\n/r\ncwd=" + lab.dir +
                  "\nwindow=\ngoal_file=0\nend\n");
    EXPECT_NE(access(lab.file("fix_file.dat").c_str(), F_OK), 0) << "goal file not deleted after use";

    // lab.prn: 21 lines in code page 866 with CR LF; lab.txt the same in UTF-8 with LF.
    std::string prn = kit_read_file(lab.file("lab.prn")), txt = kit_read_file(lab.file("lab.txt"));
    ASSERT_FALSE(prn.empty());
    std::vector<std::string> p = kit_lines_of(prn, "\r\n");
    ASSERT_EQ(p.size(), 21u);
    EXPECT_EQ(prn.substr(prn.size() - 2), "\r\n");
    EXPECT_EQ(p[20], cp866("Суммарн.площадь:         10.00              45.00"));
    std::vector<std::string> t = kit_lines_of(txt, "\n");
    ASSERT_EQ(t.size(), 21u);
    EXPECT_EQ(txt.find('\r'), std::string::npos);
    for (size_t i = 0; i < p.size(); i++) {
        char back[512];
        ASSERT_GE(cp866_to_utf8(p[i].data(), p[i].size(), back, sizeof back), 0);
        EXPECT_EQ(std::string(back), t[i]) << "line " << i + 1;
    }

    // The decision is chstool goal's for the goal in the goal file and the areas 45 and 10.
    std::vector<double> x = kit_chstool_decision(lab.dir, "11.304,7.2,3");
    char want[256];
    snprintf(want, sizeof want, cp866("Прибыль бизнесменов                      :  %8.2f %% от максим"),
             (double)((float)x[2] * 10.0f));
    EXPECT_EQ(p[1], want);
    snprintf(want, sizeof want, cp866("Заболеваемость в городе                  :  %8.2f на 10 тыс чел"),
             (double)(float)x[3]);
    EXPECT_EQ(p[2], want);
    snprintf(want, sizeof want, cp866("Попуск воды через дамбу          :  %.2f куб.м/с"), (double)(float)x[11]);
    EXPECT_EQ(p[4], want);
    for (int k = 1; k <= 9; k++) {
        snprintf(want, sizeof want, "    %1d           %14.2f     %14.2f", k, (double)(float)x[24 + k],
                 (double)(float)x[15 + k]);
        EXPECT_EQ(p[10 + k], want) << "technology " << k;
    }
    // Income in per cent of the set's maximum, the scale the description carries.
    std::string mcd = kit_read_file(lab.file("outputr9.mcd"));
    std::vector<std::string> m = kit_lines_of(mcd, "\n");
    ASSERT_GE(m.size(), 11u);
    float scale = strtof(m[3].substr(m[3].rfind(' ')).c_str(), nullptr);
    snprintf(want, sizeof want, cp866("Доход фермеров                           :  %8.2f %% от максим"),
             (double)((float)x[1] * scale));
    EXPECT_EQ(p[0], want);

    // The results screen: the map, the pies' outlines, the bars, the farmers' two messages
    // (income about 60 % against profit about 77 %).
    kit_shot r = lab.get("results");
    EXPECT_EQ(r.at(480 + 25, 65), 15);
    EXPECT_EQ(r.at(180 - 25, 240), 15);
    EXPECT_EQ(r.at(130, 79), 14);
    EXPECT_EQ(r.at(255, 165), 12);
    EXPECT_EQ(r.at(340, 239), 13);
    EXPECT_TRUE(r.all(262, 314, 269, 327, 4));
    EXPECT_TRUE(r.all(262, 299, 269, 312, 4));
    EXPECT_FALSE(r.all(310, 314, 317, 327, 2));   // no good politician
    // The report on the screen: grey page, first line at (25, 8).
    kit_shot rep = lab.get("report");
    EXPECT_EQ(rep.at(21, 6), 7);
    EXPECT_EQ(rep.at(600, 320), 7);
    bool text = false;
    for (int x = 25; x < 200; x++) text = text || rep.at(x, 12) == 1;
    EXPECT_TRUE(text);
    // Item 3 opened and current; the results come back unchanged.
    kit_shot menu = lab.get("menu");
    EXPECT_TRUE(item_enabled(menu, 3));
    EXPECT_EQ(menu.at(430, 120 + 14 * 3 + 7), 0);
    EXPECT_EQ(lab.get("again").px, r.px);
    // The tones: the set, the decision, nothing else.
    EXPECT_EQ(kit_read_file(lab.file("sound.txt")), "100 100\n200 100\n");
}

TEST(GoalRun, NoGoalFixed)
{
    // First pass without a goal: the box, its tone, one key; no results; item 3 stays closed.
    lab_copy lab;
    lab.run("@kelvo\nEnter Down Enter Enter shot:box Enter shot:menu Down Enter\n", "none");
    EXPECT_EQ(lab.status, 0) << kit_read_file(lab.file("stderr.txt"));
    kit_shot box = lab.get("box");
    EXPECT_TRUE(warning_box(box));
    kit_shot menu = lab.get("menu");
    EXPECT_FALSE(item_enabled(menu, 3));
    EXPECT_EQ(menu.at(430, 120 + 14 * 2 + 7), 0);   // item 2 current
    EXPECT_EQ(kit_read_file(lab.file("sound.txt")), "100 100\n300 100\n");
    EXPECT_NE(access(lab.file("lab.prn").c_str(), F_OK), 0);

    // After a decision, item 2 without a goal keeps the report and shows the last results.
    lab_copy again;
    again.run("@kelvo\nEnter Down Enter Enter shot:first Enter Enter\n"
              "Up Enter shot:box Enter shot:last Enter Enter shot:menu Down Down Enter\n",
              std::string(goal_text) + "|none");
    EXPECT_EQ(again.status, 0) << kit_read_file(again.file("stderr.txt"));
    std::string report = kit_read_file(again.file("lab.prn"));
    EXPECT_FALSE(report.empty());
    EXPECT_TRUE(warning_box(again.get("box")));
    EXPECT_EQ(again.get("last").px, again.get("first").px);
    EXPECT_TRUE(item_enabled(again.get("menu"), 3));
}

TEST(GoalRun, AreasChangedWithoutComputingLeaveTheSetsDecision)
{
    // A pass with 45 and 10; then the entry changes the upper zone to 60 and leaves with M, so
    // the set and its decision are still those of 45. Item 3 shows the same results, and item 2
    // with the same goal gives the same report, not a decision for 60 on the map of 45.
    lab_copy lab;
    lab.run("@kelvo\nEnter Down Enter 4 5 Enter Enter shot:first Enter Enter\n"
            "Up Up Enter 6 0 Enter M\n"
            "Down Down Enter shot:again Enter Enter\n"
            "Up Enter Enter Enter Down Enter\n",
            std::string(goal_text) + "|" + goal_text);
    EXPECT_EQ(lab.status, 0) << kit_read_file(lab.file("stderr.txt"));
    EXPECT_EQ(lab.get("again").px, lab.get("first").px);
    std::vector<std::string> p = kit_lines_of(kit_read_file(lab.file("lab.prn")), "\r\n");
    ASSERT_EQ(p.size(), 21u);
    EXPECT_EQ(p[20], cp866("Суммарн.площадь:         10.00              45.00"));
    std::vector<double> x = kit_chstool_decision(lab.dir, "11.304,7.2,3");
    for (int k = 1; k <= 9; k++) {
        char want[96];
        snprintf(want, sizeof want, "    %1d           %14.2f     %14.2f", k, (double)(float)x[24 + k],
                 (double)(float)x[15 + k]);
        EXPECT_EQ(p[10 + k], want) << "technology " << k;
    }
}

// The input set and a description of its own with the first two criteria only.
void two_criteria(const lab_copy& lab)
{
    std::vector<std::string> h = kit_lines_of(kit_read_file(lab.file("inlabr9.chs")), "\n");
    ASSERT_GE(h.size(), 5u);
    kit_write_file(lab.file("inlabr9.chs"), h[0] + "\ntwo.mcd\n2\n" + h[3] + "\n" + h[4] + "\n");
    std::vector<std::string> m = kit_lines_of(kit_read_file(lab.file("outputr9.mcd")), "\n");
    ASSERT_GE(m.size(), 11u);
    std::string two;
    for (size_t i = 0; i < m.size(); i++)
        if (i != 7 && i != 8) two += m[i] + "\n";
    kit_write_file(lab.file("two.mcd"), two);
}

TEST(GoalRun, FailuresShowABoxAndComputeNothing)
{
    struct {
        const char* id;
        bool visualizer;
        const char* goals;
        const char* truncate;   // a file the visualizer empties
        bool two_criteria;      // the input set names two criteria (and a description of two)
    } cases[] = {
        {"no gorix4m beside kelvo", false, "none", "", false},
        {"gorix4m fails", true, "fail", "", false},
        {"gorix4m crashes", true, "crash", "", false},
        {"two numbers only", true, "1.0e+01  5.0e+00  \r\n", "", false},
        {"not a number", true, "nan  5.0e+00  3.0e+00  \r\n", "", false},
        {"the model cannot be read", true, goal_text, "modelr9.dat", false},
        {"a set of two criteria", true, goal_text, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        lab_copy lab(c.visualizer);
        if (c.two_criteria) two_criteria(lab);
        lab.run("@kelvo\nEnter Down Enter Enter shot:box Enter shot:menu Down Enter\n", c.goals,
                c.truncate);
        EXPECT_EQ(lab.status, 0) << kit_read_file(lab.file("stderr.txt"));
        EXPECT_TRUE(warning_box(lab.get("box")));
        EXPECT_FALSE(item_enabled(lab.get("menu"), 3));
        EXPECT_EQ(kit_read_file(lab.file("sound.txt")), "100 100\n300 100\n");
        EXPECT_NE(access(lab.file("lab.prn").c_str(), F_OK), 0);
        EXPECT_NE(access(lab.file("fix_file.dat").c_str(), F_OK), 0);
        if (c.two_criteria) {
            EXPECT_TRUE(kit_read_file(lab.file("standin.txt")).empty()) << "visualizer started";
        }
    }
}

TEST(GoalRun, SetWithoutVerticesIsRefusedBeforeTheVisualizer)
{
    // The first visualizer run empties the set file: the next goal run finds no vertices and no
    // income maximum and says so instead of handing the visualizer a scale of nothing.
    lab_copy lab;
    lab.run("@kelvo\nEnter Down Enter Enter Enter Enter Up Enter\n",
            std::string(goal_text) + "|" + goal_text, "outputr9.chs");
    EXPECT_EQ(lab.status, 3) << kit_read_file(lab.file("stderr.txt"));   // the script ends at the box
    ASSERT_TRUE(lab.has_shot("kelvo-end"));
    EXPECT_TRUE(warning_box(lab.get("kelvo-end")));
    std::string log = kit_read_file(lab.file("standin.txt"));
    EXPECT_EQ(log.find("end\n"), log.rfind("end\n")) << "the visualizer ran twice";
}

// Whether the rows y1 ... y2 of two shots are the same.
bool same_rows(const kit_shot& a, const kit_shot& b, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// The help bar at the bottom of the screen, as the title screen shows "Нажмите любую клавишу".
bool key_hint(const kit_shot& s, const kit_shot& title) { return same_rows(s, title, 0, 328, 639, 349); }

TEST(GoalRun, EveryWarningBoxAsksForAKeyAndStandsOutFromTheMenu)
{
    // The box after a visualizer without a goal, and the box over the main menu for a set
    // without vertices: each with the key hint, and with a white edge (the menu behind is
    // light red like the box).
    lab_copy none;
    none.run("@kelvo\nshot:title Enter Down Enter Enter shot:box Enter Down Down Enter\n", "none");
    EXPECT_TRUE(warning_box(none.get("box")));
    EXPECT_TRUE(key_hint(none.get("box"), none.get("title")));

    lab_copy empty;
    empty.run("@kelvo\nshot:title Enter Down Enter Enter Enter Enter Up Enter shot:box Enter Down Enter\n",
              std::string(goal_text) + "|" + goal_text, "outputr9.chs");
    kit_shot box = empty.get("box");
    EXPECT_TRUE(warning_box(box));
    EXPECT_TRUE(key_hint(box, empty.get("title")));
    EXPECT_EQ(box.at(118, 150), 15);
    EXPECT_EQ(box.at(310, 78), 15);
    EXPECT_EQ(box.at(116, 150), 12);   // the menu's background beyond the edge

    // A visualizer that could not load the set says so by its status: the box says the set
    // was not read (its first line is that of the set without vertices), not that no values
    // were fixed.
    lab_copy noset;
    noset.run("@kelvo\nEnter Down Enter Enter shot:box Enter Down Down Enter\n", "noset");
    EXPECT_TRUE(warning_box(noset.get("box")));
    EXPECT_TRUE(same_rows(noset.get("box"), box, 130, 110, 500, 124));
    EXPECT_FALSE(same_rows(none.get("box"), box, 130, 110, 500, 124));
}

TEST(GoalRun, AReportThatCannotBeWrittenIsSaidSo)
{
    // A directory with a file in it stands where a report goes: no new set removes it and no
    // report can replace it. The box says so with the key hint (not the computing hint); the
    // report page shows this decision's report with a line saying that lab.prn was not written,
    // never an older file; with lab.txt alone failing lab.prn is shown as always.
    struct {
        const char* blocked;
        bool notice;
    } cases[] = {{"lab.prn", true}, {"lab.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        lab_copy lab;
        std::string dir = lab.file(c.blocked);
        mkdir(dir.c_str(), 0755);
        kit_write_file(dir + "/keep", "an older report\n");
        lab.run("@kelvo\nshot:title Enter Down Enter Enter shot:box Enter shot:results Enter shot:report Enter\n"
                "Down Enter\n",
                goal_text);
        EXPECT_EQ(lab.status, 0) << kit_read_file(lab.file("stderr.txt"));
        kit_shot box = lab.get("box");
        EXPECT_TRUE(warning_box(box));
        EXPECT_TRUE(key_hint(box, lab.get("title")));
        kit_shot report = lab.get("report");
        EXPECT_GT(report.count(20, 5, 600, 300, 1), 500);          // the report's text
        EXPECT_EQ(report.any(25, 302, 400, 315, 4), c.notice);      // the line about lab.prn
    }
}

// ---- the window handed over, in a real window under Xvfb

TEST(GoalRun, WindowHandedToTheVisualizerAndBack)
{
    if (!kit_have_xvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& display = xvfb.display;
    std::string env = "DISPLAY=" + display + " ", x = env + "xdotool ";

    lab_copy lab;
    pid_t kelvo = kit_start_in_window(lab.dir, lab.file("kelvo"), display, lab.file("stderr.txt"),
                                      {{"STANDIN_LOG", lab.file("standin.txt")},
                                       {"STANDIN_GOAL", goal_text},
                                       {"STANDIN_SLEEP_MS", "2500"},
                                       {"STANDIN_PLACE", "40,30,720,540,0"}});
    ASSERT_GE(kelvo, 0);
    std::string visible = env + "xdotool search --onlyvisible --name '^kelvo$' 2>/dev/null | head -1";
    std::string win = "$(" + visible + ")";
    // Real key events through the server (XTEST) to the focused window; keys sent to a
    // window by id would be lost once it hides, leaving the server with a key held down.
    auto keys = [&](const char* k) {
        kit_command(x + "windowfocus --sync " + win + " >/dev/null 2>&1; sleep 0.3");
        kit_command(x + "key --delay 300 " + k);
    };
    ASSERT_EQ(kit_command(env + "timeout 20 xdotool search --sync --onlyvisible --name '^kelvo$' >/dev/null 2>&1"), 0)
        << "no kelvo window";
    // Title, item 1, the areas as they are: the set, then the visualizer.
    keys("Return Down Return Return");
    bool hidden = false;
    for (int i = 0; i < 100 && !hidden; i++) {
        hidden = access(lab.file("standin.txt").c_str(), F_OK) == 0 &&
                 kit_command(env + "xdotool search --onlyvisible --name '^kelvo$' >/dev/null 2>&1") != 0;
        if (!hidden) usleep(50000);
    }
    EXPECT_TRUE(hidden) << "kelvo's window stayed visible while the visualizer ran";
    // Back: the window shows again where the visualizer left its own.
    EXPECT_EQ(kit_command(env + "timeout 20 xdotool search --sync --onlyvisible --name '^kelvo$' >/dev/null 2>&1"), 0)
        << "kelvo's window did not come back";
    usleep(500000);
    std::string geometry = kit_shell_out(x + "getwindowgeometry " + win + " 2>/dev/null");
    EXPECT_NE(geometry.find("720x540"), std::string::npos) << geometry;
    // The visualizer was handed kelvo's place: four numbers of a window and "not full screen".
    std::string log = kit_read_file(lab.file("standin.txt"));
    int wx, wy, ww, wh, wf;
    size_t at = log.find("window=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(sscanf(log.c_str() + at, "window=%d,%d,%d,%d,%d", &wx, &wy, &ww, &wh, &wf), 5) << log;
    EXPECT_EQ(ww, 800);
    EXPECT_EQ(wh, 600);
    EXPECT_EQ(wf, 0);
    // The results, the report, then the exit item.
    keys("Return Return Down Return");
    int status = -1;
    for (int i = 0; i < 200; i++) {
        if (waitpid(kelvo, &status, WNOHANG) == kelvo) break;
        if (i == 60) keys("Return Return Return");   // closing texts, when there are any
        usleep(50000);
        if (i == 199) {
            kill(kelvo, SIGKILL);
            waitpid(kelvo, &status, 0);
            status = -1;
        }
    }
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << kit_read_file(lab.file("stderr.txt"));
    EXPECT_FALSE(kit_read_file(lab.file("lab.prn")).empty());
}

}  // namespace
