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
