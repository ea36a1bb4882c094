// chstool solve end to end: the program beside the tests, on good and malformed models and
// with objective sequences.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

struct run_result {
    int status;
    std::string out;
};

std::string tool()
{
    const char* dir = getenv("KELVO_RUN_DIR");
    return std::string(dir ? dir : ".") + "/chstool";
}

// A directory of this test program's own for its model files, removed when it ends.
std::string scratch()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kelvo-solve-XXXXXX";
        const char* d = mkdtemp(tmpl);
        dir = d ? d : "/tmp";
        if (d) atexit([] { std::filesystem::remove_all(dir); });
    }
    return dir;
}

// chstool with the given arguments; standard error goes to *err when asked for.
run_result run(const std::string& args, std::string* err = nullptr)
{
    run_result r;
    const std::string err_path = scratch() + "/err.txt";
    std::string cmd = tool() + " " + args + " 2>" + (err ? err_path : "/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) r.out += buf;
    int st = p ? pclose(p) : -1;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (err) {
        err->clear();
        FILE* f = fopen(err_path.c_str(), "r");
        while (f && fgets(buf, sizeof buf, f)) *err += buf;
        if (f) fclose(f);
        remove(err_path.c_str());
    }
    return r;
}

std::string write_text(const char* name, const char* text)
{
    std::string path = scratch() + "/" + name + ".dat";
    FILE* f = fopen(path.c_str(), "w");
    fputs(text, f);
    fclose(f);
    return path;
}

// max 3x + 2y; x + y <= 4, x + 3y <= 6, x <= 3.
const char* good =
    "2 7 3 3\n"
    "1 1  1 2  1 3  3 0\n"
    "1 1  3 2  2 0\n"
    "4 0  6 0  3 0\n";

TEST(chstool_solve, good_model_with_objective_sequence)
{
    std::string path = write_text("good", good);
    run_result r = run("solve " + path + " --objective 1=1,2=1 --objective 1=-1,2=-1 --objective 2=5");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "optimal 11\nx 1 3\nx 2 1\n"
              "optimal 4\nx 1 3\nx 2 1\n"
              "optimal 0\n"
              "optimal 10\nx 2 2\n");
    // Row 3 (x <= 3) replaced by x <= 1.5.
    r = run("solve " + path + " --rhs 3=1.5");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "optimal 7.5\nx 1 1.5\nx 2 1.5\n");
    remove(path.c_str());
}

TEST(chstool_solve, outcomes)
{
    struct {
        const char* id;
        const char* text;
        const char* args;
        const char* expected;
    } cases[] = {
        {"unbounded", "1 2 1 1\n-1 1 1 0\n1 0\n", "", "unbounded\n"},
        // x >= 3 with x having only a negative coefficient: refused by the preparation.
        {"impossible-row", "1 2 1 1\n-1 1 1 0\n3 2\n", "", "infeasible\n"},
        // x <= 1 and x >= 2: the optimum keeps a penalised variable.
        {"contradiction", "1 3 2 2\n1 1 1 2 1 0\n1 0 2 2\n", " --objective 1=-1",
         "infeasible\ninfeasible\n"},
        {"wrong-type", "1 2 1 0\n1 1 1 0\n1 5\n", "", "failed -9 Wrong type of row\n"},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        std::string path = write_text(t.id, t.text);
        run_result r = run("solve " + path + t.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, t.expected);
        remove(path.c_str());
    }
}

// Models whose coefficients span 1e-6 ... 1e6 (generated, rows and columns scaled by powers of
// ten): solved on the model as given, the first ended "infeasible" and the second with -4;
// scaled inside the solver both have GLPK's optimum, the values in the model's units.
TEST(chstool_solve, badly_scaled_models)
{
    struct {
        const char* id;
        const char* text;
        const char* expected;
    } cases[] = {
        {"span-1e6-a",
         "8 37 7 6\n"
         "720000 3 -2.2 5 -1.47 6 1 7 -1.32 0\n"
         "-0.0368 1 0.00237 6 1 7 -2 0\n"
         "-7.3 4 -0.00714 5 0.000381 6 1 7 8.83 0\n"
         "974000 2 880000 4 1 7 8.77 0\n"
         "3430000 3 -802 5 1 7 -1.26 0\n"
         "15460 2 14370 3 13340 4 -0.756 5 0.1583 6 1 7 9.32 0\n"
         "160 2 -1.2 3 1 7 1.86 0\n"
         "667000 4 16.91 6 1 7 1.47 0\n"
         "7.83 0  144428.8 1  110645.55 2  101196.06 0  1.99326 0  9.099719 0  1110 0\n",
         "optimal 8985.263185\n"},
        {"span-1e6-b",
         "8 42 7 7\n"
         "-172.9 2 261 4 0.01039 6 1 7 -2.86 0\n"
         "-25 2 5980 3 1.97 5 1 7 8.06 0\n"
         "-1567000 2 -2760000 3 1 7 11.29 0\n"
         "0.000245 1 51.3 3 115.6 4 0.0852 5 0.000753 6 1 7 4.58 0\n"
         "-14000 2 -380000 3 570 5 76.4 6 1 7 4.53 0\n"
         "0.001315 1 36 3 -30.7 4 0.0756 5 0.000116 6 1 7 0.43 0\n"
         "-33400 4 1.476 6 1 7 3.73 0\n"
         "-0.55 1 -9000 3 1 7 -1.28 0\n"
         "18.94 0  -31901.69 0  33770.53 0  25648.95 0  30.9009 0  3.440298 0  226 0\n",
         "optimal 2551.54\n"},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        std::string path = write_text(t.id, t.text);
        run_result r = run("solve " + path);
        EXPECT_EQ(r.status, 0);
        // The optimum's line (the values follow it).
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), t.expected);
        remove(path.c_str());
    }
}

TEST(chstool_solve, malformed_models_exit_1)
{
    struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"short", "2 7 3 3\n1 1 1 2 1 3 3 0\n"},
        {"word", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 three 2 2 0\n4 0 6 0 3 0\n"},
        {"k-mismatch", "2 7 3 1\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n"},
        {"row-999", "2 7 3 3\n1 1 1 999 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n"},
        {"too-large", "2 20000 3 3\n"},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        std::string path = write_text(t.id, t.text);
        std::string err;
        run_result r = run("solve " + path, &err);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // One clear line naming the file.
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        remove(path.c_str());
    }
    EXPECT_EQ(run("solve " + scratch() + "/none.dat").status, 1);
    std::string path = write_text("args", good);
    for (const char* bad : {" --rhs 4=1", " --rhs 1=nan", " --objective 3=1", " --objective 1=x",
                            " --objective 1=1,1=2", " --verbose 9", " extra.dat"}) {
        SCOPED_TRACE(bad);
        run_result r = run("solve " + path + bad);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");   // refused before any solve prints its outcome
    }
    // The columns named are the model's own, two of them.
    std::string err;
    run("solve " + path + " --objective 3=1", &err);
    EXPECT_NE(err.find("columns 1 ... 2\n"), std::string::npos) << err;
    remove(path.c_str());
}

TEST(chstool_solve, help_shows_solve)
{
    run_result r = run("solve --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("chstool solve MODEL"), std::string::npos);
}

}  // namespace
