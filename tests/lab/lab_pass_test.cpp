// One student's whole pass through both programs: kelvo and the real gorix4m beside it, headless
// from one key script with an @kelvo and an @gorix4m section, and in a real window under Xvfb
// with real key events. The headless passes run with the visualizer as a child process and
// inside kelvo's process (KELVO_VISUALIZER=inside), which must give the same shots, tones and
// files byte for byte. Skipped while gorix4m is not built.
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

#include <string>
#include <vector>

#include "base/cp866.h"
#include "tests/support/run_kit.h"
#include "tests/xvfb_server.h"

extern char** environ;

namespace {

// A copy of the run directory with both programs. The gorix4m beside kelvo is a small wrapper
// that records what it was given and keeps the goal file (which kelvo deletes) for the test,
// then runs the real visualizer with exactly the same arguments. Its n-th run plays
// viz_keys_n.txt instead of the script's @gorix4m section when that file exists.
// How kelvo runs the visualizer.
enum visualizer_mode { as_child, inside };

const char* mode_name(visualizer_mode m) { return m == inside ? "inside" : "child"; }

struct both_programs {
    std::string dir;
    visualizer_mode mode;
    explicit both_programs(visualizer_mode m = as_child) : mode(m)
    {
        char t[] = "/tmp/kelvo-pass-XXXXXX";
        dir = mkdtemp(t) ? t : "";
        // The introduction and closing texts are left out: the scripts go from the title straight
        // to the main menu, whatever texts the lab ships.
        // The model files come from the build's pristine copy: a user may have rewritten those
        // of the run directory.
        std::string cmd = kit_copy_run_files_cmd(dir, "kelvo *.fnt *.drv *.hlp zq*") + " && cp gorix4m '" + dir +
                          "/gorix4m.real' && " + kit_copy_model_cmd(dir);
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        kit_write_file(dir + "/gorix4m",
             "#!/bin/sh\n"
             "n=$(cat visualizer_runs.txt 2>/dev/null || echo 0); n=$((n + 1)); echo $n > visualizer_runs.txt\n"
             "[ ! -e viz_keys_$n.txt ] || export KELVO_KEYS=\"$PWD/viz_keys_$n.txt\"\n"
             "printf '%s\\n' \"$@\" >> visualizer_args.txt\n"
             "pwd >> visualizer_args.txt\n"
             "\"$(dirname \"$0\")/gorix4m.real\" \"$@\"\n"
             "s=$?\n"
             "cat fix_file.dat >> goals_seen.txt 2>/dev/null\n"
             "exit $s\n");
        chmod((dir + "/gorix4m").c_str(), 0755);
        mkdir((dir + "/shots").c_str(), 0755);
        // Inside, no program is started: one that were would not be found.
        if (mode == inside) {
            unlink((dir + "/gorix4m").c_str());
            unlink((dir + "/gorix4m.real").c_str());
        }
    }
    ~both_programs()
    {
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::string file(const char* name) const { return dir + "/" + name; }
    kit_shot get(const char* name) const
    {
        kit_shot s;
        EXPECT_TRUE(kit_read_shot(dir + "/shots/" + name + ".png", &s)) << name;
        return s;
    }
};

bool gorix4m_built() { return access((kit_run_dir() + "/gorix4m").c_str(), X_OK) == 0; }

class LabPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gorix4m_built()) GTEST_SKIP() << "gorix4m not built";
    }
};

// The same passes with the visualizer as a child and inside kelvo.
class LabPassBothWays : public ::testing::TestWithParam<visualizer_mode> {
protected:
    void SetUp() override
    {
        if (!gorix4m_built()) GTEST_SKIP() << "gorix4m not built";
    }
};

// Runs kelvo headless in dir with the script, the visualizer as p.mode says. Result: its exit
// status, -1 when killed.
int run_headless(const both_programs& p, const std::string& script)
{
    kit_write_file(p.file("keys.txt"), script);
    std::vector<std::string> env = {"KELVO_VIDEO=headless", "KELVO_KEYS=" + p.file("keys.txt"),
                                    "KELVO_SHOTS=" + p.file("shots"), "KELVO_SOUND_LOG=" + p.file("sound.txt"),
                                    "PATH=/usr/bin:/bin"};
    if (p.mode == inside) env.push_back("KELVO_VISUALIZER=inside");
    return kit_run(p.dir, {p.file("kelvo")}, env, "/dev/null", p.file("stderr.txt"), 60);
}

// The decision of chstool goal for the goal of a goal-file line: x 1 ... x 33.
std::vector<double> chstool_decision(const std::string& dir, const std::string& goal_line)
{
    double g[3] = {0, 0, 0};
    EXPECT_EQ(sscanf(goal_line.c_str(), "%lg %lg %lg", &g[0], &g[1], &g[2]), 3) << goal_line;
    char goal[128];
    snprintf(goal, sizeof goal, "%.7g,%.7g,%.7g", g[0], g[1], g[2]);
    return kit_chstool_decision(dir, goal);
}

// Title, item 1 with areas 45 and 10, the set; in the visualizer the marker moved and the goal
// fixed; the decision, the results, the report, item 3 again, the exit.
const char pass_script[] =
    "@kelvo\n"
    "Enter Down Enter 4 5 Enter Enter\n"
    "shot:results Enter shot:report Enter\n"
    "shot:menu Enter shot:again Enter Enter\n"
    "Down Enter\n"
    "@gorix4m\n"
    "shot:map Left Left Left shot:moved F5 y\n";

TEST_P(LabPassBothWays, HeadlessWithTheRealVisualizer)
{
    both_programs p(GetParam());
    int status = run_headless(p, pass_script);
    EXPECT_EQ(status, 0) << kit_read_file(p.file("stderr.txt"));

    // It showed the regional set with the Russian point panel, and the marker moved.
    kit_shot map = p.get("map"), moved = p.get("moved");
    EXPECT_GT(map.count(26, 220, 100, 228, 4), 20);   // "ЗНАЧЕНИЯ"
    EXPECT_NE(map.px, moved.px);
    // kelvo deleted the goal file after use.
    EXPECT_NE(access(p.file("fix_file.dat").c_str(), F_OK), 0);
    // The visualizer's view settings are left for its next start.
    EXPECT_EQ(kit_read_file(p.file("media.dat")).substr(0, 9), "outputr9&");

    // lab.prn: 21 lines, code page 866, CR LF, the areas' line; lab.txt the same in UTF-8.
    std::string prn = kit_read_file(p.file("lab.prn")), txt = kit_read_file(p.file("lab.txt"));
    std::vector<std::string> lines = kit_lines_of(prn, "\r\n");
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[20], cp866("Суммарн.площадь:         10.00              45.00"));
    std::vector<std::string> t = kit_lines_of(txt, "\n");
    ASSERT_EQ(t.size(), 21u);
    for (size_t i = 0; i < lines.size(); i++) {
        char back[512];
        ASSERT_GE(cp866_to_utf8(lines[i].data(), lines[i].size(), back, sizeof back), 0);
        EXPECT_EQ(std::string(back), t[i]) << "line " << i + 1;
    }
    // The results screen at its coordinates, and again from item 3.
    kit_shot r = p.get("results");
    EXPECT_EQ(r.at(480 + 25, 65), 15);
    EXPECT_EQ(r.at(180 - 25, 240), 15);
    EXPECT_GT(r.count(120, 41, 140, 79, 14), 0);        // income bar
    EXPECT_GT(r.count(246, 126, 264, 165, 12), 0);      // profit bar
    EXPECT_EQ(p.get("again").px, r.px);
    EXPECT_GT(p.get("report").count(20, 5, 600, 320, 1), 500);   // the report's text
    EXPECT_NE(kit_read_file(p.file("sound.txt")).find("200 100\n"), std::string::npos);
    // As a child, gorix4m got exactly its command line, in the lab's directory, and wrote one
    // goal line (CR LF); the decision is chstool goal's for that goal. Inside, the same
    // decision follows from the files being those of the child's run (LabBothWays).
    if (p.mode == inside) return;
    EXPECT_EQ(kit_read_file(p.file("visualizer_args.txt")),
              "/s1outputr9\n/p123\n/x\n/mmedia.dat\n/r\n" + p.dir + "\n");
    std::string goals = kit_read_file(p.file("goals_seen.txt"));
    std::vector<std::string> g = kit_lines_of(goals, "\r\n");
    ASSERT_EQ(g.size(), 1u) << goals;
    std::vector<double> x = chstool_decision(p.dir, g[0]);
    char want[256];
    snprintf(want, sizeof want, cp866("Прибыль бизнесменов                      :  %8.2f %% от максим"),
             (double)((float)x[2] * 10.0f));
    EXPECT_EQ(lines[1], want);
    snprintf(want, sizeof want, cp866("Заболеваемость в городе                  :  %8.2f на 10 тыс чел"),
             (double)(float)x[3]);
    EXPECT_EQ(lines[2], want);
    for (int k = 1; k <= 9; k++) {
        snprintf(want, sizeof want, "    %1d           %14.2f     %14.2f", k, (double)(float)x[24 + k],
                 (double)(float)x[15 + k]);
        EXPECT_EQ(lines[10 + k], want) << "technology " << k;
    }

}

INSTANTIATE_TEST_SUITE_P(Visualizer, LabPassBothWays, ::testing::Values(as_child, inside),
                         [](const ::testing::TestParamInfo<visualizer_mode>& i) {
                             return std::string(mode_name(i.param));
                         });

// The files of a headless run that must be the same byte for byte whichever way the visualizer
// ran: every shot, the tones, the report, the set and its description, the view settings
// without their time line, the messages and the exit status.
std::vector<std::pair<std::string, std::string>> outcome(const both_programs& p, int status)
{
    std::vector<std::pair<std::string, std::string>> files;
    files.push_back({"status", std::to_string(status)});
    for (const char* f : {"sound.txt", "lab.prn", "lab.txt", "outputr9.chs", "outputr9.mcd", "stderr.txt"})
        files.push_back({f, kit_read_file(p.file(f))});
    std::vector<std::string> media = kit_lines_of(kit_read_file(p.file("media.dat")), "\r\n");
    if (media.size() > 1) media.erase(media.begin() + 1);
    std::string m;
    for (const std::string& l : media) m += l + "\n";
    files.push_back({"media.dat", m});
    std::string names = kit_shell_out("cd '" + p.dir + "/shots' && ls");
    files.push_back({"shots", names});
    for (const std::string& n : kit_lines_of(names, "\n"))
        if (!n.empty()) files.push_back({"shots/" + n, kit_read_file(p.dir + "/shots/" + n)});
    return files;
}

TEST_F(LabPass, TheVisualizerInsideGivesTheChildsShotsSoundAndFiles)
{
    struct {
        const char* id;
        const char* script;
        const char* differ[2];   // two results shots that must differ (the runs did not repeat)
    } cases[] = {
        {"one pass", pass_script, {0, 0}},
        // Three goal runs in one process: the view settings carry the marker and the turned axes
        // from run to run, so the three goals differ, as three children's do.
        {"three goal runs",
         "@kelvo\n"
         "Enter Down Enter Enter shot:r1 Enter Enter\n"
         "Up Enter shot:r2 Enter Enter\n"
         "Up Enter shot:r3 Enter Enter\n"
         "Down Enter\n"
         "@gorix4m\n"
         "shot:start F2 Left Left F5 y\n",
         {"r1.png", "r2.png"}},
        // Esc twice: the warning box each time, no decision, the last results kept.
        {"Esc",
         "@kelvo\n"
         "Enter Down Enter Enter shot:box Enter shot:none Enter\n"
         "Up Enter shot:box2 Enter Enter\n"
         "Down Down Enter\n"
         "@gorix4m\n"
         "shot:map Esc\n",
         {0, 0}},
        // The visualizer's part of the script runs out: it ends (its end shot and message), the
        // lab says no values were fixed and goes on with its own part.
        {"the visualizer's script runs out",
         "@kelvo\n"
         "Enter Down Enter Enter shot:box Enter Enter\n"
         "Down Down Enter\n"
         "@gorix4m\n"
         "Left Left\n",
         {0, 0}},
        // The lab's part runs out while it shows the results.
        {"the lab's script runs out", "@kelvo\nEnter Down Enter Enter\n@gorix4m\nF5 y\n", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::pair<std::string, std::string>> seen[2];
        for (visualizer_mode m : {as_child, inside}) {
            both_programs p(m);
            seen[m] = outcome(p, run_headless(p, c.script));
        }
        ASSERT_EQ(seen[as_child].size(), seen[inside].size()) << seen[as_child][0].second;
        for (size_t i = 0; i < seen[as_child].size(); i++) {
            EXPECT_EQ(seen[as_child][i].first, seen[inside][i].first);
            EXPECT_TRUE(seen[as_child][i].second == seen[inside][i].second)
                << seen[as_child][i].first << " differs:\n" << seen[as_child][i].second.substr(0, 300)
                << "\n--- inside:\n" << seen[inside][i].second.substr(0, 300);
        }
        if (c.differ[0]) {
            std::string a, b;
            for (const auto& f : seen[inside]) {
                if (f.first == std::string("shots/") + c.differ[0]) a = f.second;
                if (f.first == std::string("shots/") + c.differ[1]) b = f.second;
            }
            EXPECT_FALSE(a.empty());
            EXPECT_NE(a, b);
        }
    }
}

TEST_F(LabPass, ViewSettingsCarryOverUntilTheNextSet)
{
    // The first visualizer run swaps the axes (F2) and fixes a goal; the second starts with
    // criterion 2 on the x axis although kelvo passes /p123; a new set (item 1) deletes the
    // settings, so the third starts in criterion order again.
    both_programs p;
    kit_write_file(p.file("viz_keys_1.txt"), "@gorix4m\nF2 F5 y\n");
    kit_write_file(p.file("viz_keys_2.txt"), "@gorix4m\nshot:second F5 y\n");
    kit_write_file(p.file("viz_keys_3.txt"), "@gorix4m\nshot:third F5 y\n");
    int status = run_headless(p,
                              "@kelvo\n"
                              "Enter Down Enter Enter Enter Enter\n"   // item 1: set, first goal, results
                              "Up Enter Enter Enter\n"                 // item 2: second goal, results
                              "Up Up Enter Enter Enter Enter\n"        // item 1 again: third goal
                              "Down Enter\n");
    EXPECT_EQ(status, 0) << kit_read_file(p.file("stderr.txt"));
    EXPECT_EQ(kit_read_file(p.file("visualizer_runs.txt")), "3\n");
    std::vector<std::string> goals = kit_lines_of(kit_read_file(p.file("goals_seen.txt")), "\r\n");
    EXPECT_EQ(goals.size(), 3u);
    // The second map has profit on its x axis, the third income again: their x-axis texts differ.
    kit_shot second = p.get("second"), third = p.get("third");
    bool same = true;
    for (int y = 315; y <= 328 && same; y++)
        for (int x = 140; x < 630 && same; x++) same = second.at(x, y) == third.at(x, y);
    EXPECT_FALSE(same) << "the second run did not keep the swapped axes";
    EXPECT_NE(kit_read_file(p.file("media.dat")).find("\r\n0 1 2 \r\n"), std::string::npos);
}

TEST_F(LabPass, EscInTheVisualizerFixesNoGoal)
{
    // A decision first; then item 2, where the student leaves the visualizer with Esc: the
    // warning box with its tone, the report of the first goal kept, the last results shown.
    both_programs p;
    kit_write_file(p.file("viz_keys_1.txt"), "@gorix4m\nF5 y\n");
    kit_write_file(p.file("viz_keys_2.txt"), "@gorix4m\nEsc\n");
    int status = run_headless(p,
                              "@kelvo\n"
                              "Enter Down Enter Enter shot:first Enter Enter\n"
                              "Up Enter shot:box Enter shot:last Enter Enter\n"
                              "Down Down Enter\n");
    EXPECT_EQ(status, 0) << kit_read_file(p.file("stderr.txt"));
    EXPECT_EQ(kit_read_file(p.file("visualizer_runs.txt")), "2\n");
    EXPECT_EQ(kit_lines_of(kit_read_file(p.file("goals_seen.txt")), "\r\n").size(), 1u);
    kit_shot box = p.get("box");
    EXPECT_EQ(box.count(120, 80, 500, 220, 12) + box.count(120, 80, 500, 220, 15), 381 * 141);
    EXPECT_NE(kit_read_file(p.file("sound.txt")).find("300 100\n"), std::string::npos);
    EXPECT_EQ(kit_lines_of(kit_read_file(p.file("lab.prn")), "\r\n").size(), 21u);
    EXPECT_EQ(p.get("last").px, p.get("first").px);
}

// ---- a real window under Xvfb

TEST_F(LabPass, RealWindowsUnderXvfb)
{
    if (!kit_have_xvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    const std::string& display = xvfb.display;
    std::string env = "DISPLAY=" + display + " ", x = env + "xdotool ";

    both_programs p;
    pid_t kelvo = kit_start_in_window(p.dir, p.file("kelvo"), display, p.file("stderr.txt"));
    ASSERT_GE(kelvo, 0);
    auto visible = [&](const char* name) {
        return kit_command(env + "xdotool search --onlyvisible --name '^" + name + "$' >/dev/null 2>&1") == 0;
    };
    auto wait_visible = [&](const char* name) {
        return kit_command(env + "timeout 20 xdotool search --sync --onlyvisible --name '^" + name +
                       "$' >/dev/null 2>&1") == 0;
    };
    // Real key events through the server (XTEST) to the named program's focused window.
    auto keys = [&](const char* name, const char* k) {
        std::string win = "$(" + env + "xdotool search --onlyvisible --name '^" + name + "$' | head -1)";
        kit_command(x + "windowfocus --sync " + win + " >/dev/null 2>&1; sleep 0.3");
        kit_command(x + "key --delay 300 " + k);
    };
    auto geometry = [&](const char* name) {
        std::string win = "$(" + env + "xdotool search --onlyvisible --name '^" + name + "$' | head -1)";
        std::string g = kit_shell_out(x + "getwindowgeometry " + win + " 2>/dev/null");
        size_t at = g.find("Geometry:");
        return at == std::string::npos ? std::string() : g.substr(at, g.find('\n', at) - at);
    };

    ASSERT_TRUE(wait_visible("kelvo")) << "no kelvo window";
    std::string kelvo_geometry = geometry("kelvo");
    keys("kelvo", "Return Down Return 4 5 Return Return");
    ASSERT_TRUE(wait_visible("gorix4m")) << "no gorix4m window";
    EXPECT_FALSE(visible("kelvo")) << "kelvo's window stayed while gorix4m's was shown";
    EXPECT_EQ(geometry("gorix4m"), kelvo_geometry);
    usleep(500000);
    keys("gorix4m", "Left Left F5 y");
    EXPECT_TRUE(wait_visible("kelvo")) << "kelvo's window did not come back";
    EXPECT_FALSE(visible("gorix4m"));
    // The results, the report, then the exit item.
    keys("kelvo", "Return Return Down Return");
    int status = -1;
    for (int i = 0; i < 200; i++) {
        if (waitpid(kelvo, &status, WNOHANG) == kelvo) break;
        if (i == 60) keys("kelvo", "Return Return Return");   // closing texts, when there are any
        usleep(50000);
        if (i == 199) {
            kill(kelvo, SIGKILL);
            waitpid(kelvo, &status, 0);
            status = -1;
        }
    }
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << kit_read_file(p.file("stderr.txt"));
    EXPECT_EQ(kit_lines_of(kit_read_file(p.file("goals_seen.txt")), "\r\n").size(), 1u);
    EXPECT_EQ(kit_lines_of(kit_read_file(p.file("lab.prn")), "\r\n").size(), 21u);
}

TEST_F(LabPass, ClosingTheWindowInsideTheVisualizerReturnsToTheLab)
{
    // With the visualizer inside kelvo there is one window: closing it while the visualizer
    // runs ends the visualizer (as closing its own window ends a child), not the lab, which
    // says that no values were fixed and goes on.
    if (!kit_have_xvfb())
        GTEST_SKIP() << "Xvfb or xdotool missing";
    xvfb_server xvfb;
    ASSERT_TRUE(xvfb_start(&xvfb, "1024x768x24")) << "Xvfb did not start";
    std::string env = "DISPLAY=" + xvfb.display + " ", x = env + "xdotool ";
    both_programs p(inside);
    pid_t kelvo = kit_start_in_window(p.dir, p.file("kelvo"), xvfb.display, p.file("stderr.txt"),
                                      {{"KELVO_VISUALIZER", "inside"}, {"KELVO_SOUND_LOG", p.file("sound.txt")}});
    ASSERT_GE(kelvo, 0);
    std::string win = kit_shell_out(env + "timeout 20 xdotool search --sync --onlyvisible --name '^kelvo$' 2>/dev/null | head -1");
    win = win.substr(0, win.find('\n'));
    ASSERT_FALSE(win.empty()) << "no kelvo window";
    kit_command(x + "windowfocus --sync " + win + " >/dev/null 2>&1; sleep 0.3");
    kit_command(x + "key --delay 300 Return Down Return Return");
    // The set's tone says it is computed; the visualizer then draws its maps, and the window is
    // closed.
    for (int i = 0; i < 200 && kit_read_file(p.file("sound.txt")).find("100 100") == std::string::npos; i++)
        usleep(100000);
    usleep(1000000);
    kit_command(env + XCLOSE + " " + win);
    usleep(1500000);
    int status = 0;
    EXPECT_EQ(waitpid(kelvo, &status, WNOHANG), 0) << "kelvo ended with the visualizer";
    // The warning box, then the results stage shows nothing, then the exit item (item 3 is
    // still closed: one step down from item 2).
    win = kit_shell_out(x + "search --onlyvisible --name '^kelvo$' 2>/dev/null | head -1");
    win = win.substr(0, win.find('\n'));
    kit_command(x + "windowfocus --sync " + win + " >/dev/null 2>&1; sleep 0.3");
    kit_command(x + "key --delay 300 Return Down Return");
    int code = -1;
    for (int i = 0; i < 100 && code < 0; i++) {
        if (waitpid(kelvo, &status, WNOHANG) == kelvo) code = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        else if (i == 40) kit_command(x + "key --delay 300 Return Return Return");   // closing texts
        usleep(100000);
    }
    if (code < 0) {
        kill(kelvo, SIGKILL);
        waitpid(kelvo, &status, 0);
    }
    EXPECT_EQ(code, 0) << kit_read_file(p.file("stderr.txt"));
    EXPECT_EQ(kit_read_file(p.file("sound.txt")), "100 100\n300 100\n");   // the set, the box
}

}  // namespace
