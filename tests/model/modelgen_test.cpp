// The model generator: a small source becomes the model data file the LP reader takes, texts
// become code page 866, and a faulty source is refused with the line it stands on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/model/model_tools.h"

namespace {

// Runs the model generator as a separate program on small sources written to a scratch directory,
// then compares exit status, messages and output files with literal expectations. Each test writes
// its input with write_file, calls modelgen, and reads the result back through read_file. The
// scratch directory is created on first use and shared by the tests, which is why those that
// expect a refusal delete the old output first.
std::string scratch(const std::string& name)
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kelvo_modelgen_XXXXXX";
        const char* d = mkdtemp(tmpl);
        dir = d ? d : "/tmp";
        // Registered only when mkdtemp succeeded: after the fallback, dir is /tmp itself, which
        // must not be removed.
        if (d) atexit([] { std::filesystem::remove_all(dir); });
    }
    return dir + "/" + name;
}

void write_file(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // generator starts. Binary mode keeps the bytes exact.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the generator; its exit status, with its messages in *err.
int modelgen(const std::string& args, std::string* err)
{
    // run_command captures standard output only, so the shell sends the messages to this file,
    // truncating it on each run.
    std::string log = scratch("err.txt");
    std::string out;
    int status = run_command(std::string("'") + KELVO_MODELGEN + "' " + args + " 2>'" + log + "'",
                             &out);
    *err = read_file(log);
    return status;
}

TEST(Modelgen, WritesColumnsWithTheirRowsAndRowsWithTheirTypes)
{
    write_file(scratch("small.model"),
               "# two columns, three rows\n"
               "let price 0.5\n"
               "let cost  price*2-0.25   # 0.75\n"
               "col 1 a kt\n"
               "col 2 b kha\n"
               "row 1 first = 0\n"
               "    a 1\n"
               "    b -price\n"
               "row 2 second <= 30   # a comment\n"
               "    b 1\n"
               "row 3 third >= cost\n"
               "    a 1/4\n");
    std::string err;
    ASSERT_EQ(modelgen("data '" + scratch("small.model") + "' '" + scratch("small.dat") + "'", &err), 0)
        << err;
    // The header gives 2 columns, 6 elements, 3 rows and 2 inequalities. The 6 are four
    // coefficients plus the "0 0" cost entry that ends each column. Row types are 0 for <=, 1 for
    // = and 2 for >=. The last right-hand side is cost = 0.5*2-0.25 = 0.75.
    EXPECT_EQ(read_file(scratch("small.dat")),
              "2 6 3 2\n"
              "1 1  0.25 3  0 0\n"
              "-0.5 1  1 2  0 0\n"
              "0 1\n"
              "30 0\n"
              "0.75 2\n");
}

TEST(Modelgen, RefusesAFaultySourceNamingTheLine)
{
    // Each message starts with the line number expected. An empty row is reported at its own line,
    // 2, not where the next row begins; an unused column at its declaration.
    const struct { const char* id; const char* source; const char* message; } cases[] = {
        {"unknown column", "col 1 a kt\nrow 1 r = 0\n    z 1\n", ":3: unknown column"},
        {"column twice", "col 1 a kt\nrow 1 r = 0\n    a 1\n    a 2\n", ":4: column given twice"},
        {"gap in columns", "col 2 a kt\nrow 1 r = 0\n    a 1\n", ":1: columns must be numbered"},
        {"gap in rows", "col 1 a kt\nrow 2 r = 0\n    a 1\n", ":2: rows must be numbered"},
        {"bad type", "col 1 a kt\nrow 1 r < 0\n    a 1\n", ":2: row type"},
        {"bad number", "col 1 a kt\nrow 1 r = 0\n    a 1,5\n", ":3: not a number"},
        {"unknown parameter", "col 1 a kt\nrow 1 r = 0\n    a -p\n", ":3: unknown parameter"},
        {"division by zero", "col 1 a kt\nrow 1 r = 0\n    a 1/0\n", ":3: division by zero"},
        {"zero coefficient", "col 1 a kt\nrow 1 r = 0\n    a 0\n", ":3: zero coefficient"},
        {"empty row", "col 1 a kt\nrow 1 r = 0\nrow 2 s = 0\n    a 1\n", ":2: row has no coefficients"},
        {"unused column", "col 1 a kt\ncol 2 b kt\nrow 1 r = 0\n    a 1\n", ":2: column appears in no row"},
        {"name twice", "let a 1\ncol 1 a kt\nrow 1 r = 0\n    a 1\n", ":2: name defined twice"},
        {"coefficient first", "    a 1\ncol 1 a kt\n", ":1: coefficient before any row"},
        {"unknown statement", "colum 1 a kt\n", ":1: unknown statement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        write_file(scratch("bad.model"), c.source);
        // A file left by an earlier case would make the check for no output fail.
        remove(scratch("bad.dat").c_str());
        std::string err;
        EXPECT_NE(modelgen("data '" + scratch("bad.model") + "' '" + scratch("bad.dat") + "'", &err), 0);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(std::ifstream(scratch("bad.dat")).good()) << "no data file from a faulty source";
    }
}

TEST(Modelgen, ConvertsTextsToCodePage866)
{
    // A max_line of 0 leaves the option out. With a limit of 5, four characters and a newline
    // pass, while five and a newline are refused.
    const struct { const char* id; std::string text; int max_line; int status; std::string out; } cases[] = {
        {"russian", "Доход +\nЯ\n", 0, 0, "\x84\xAE\xE5\xAE\xA4 +\n\x9F\n"},
        {"line limit kept", "1234\n", 5, 0, "1234\n"},
        {"line too long", "12345\n", 5, 1, ""},
        {"letter outside the code page", "\xC3\xA9\n", 0, 1, ""},   // e with acute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        write_file(scratch("in.txt"), c.text);
        remove(scratch("out.txt").c_str());
        std::string err;
        std::string args = "text '" + scratch("in.txt") + "' '" + scratch("out.txt") + "'";
        if (c.max_line) args += " --max-line " + std::to_string(c.max_line);
        EXPECT_EQ(modelgen(args, &err), c.status) << err;
        if (c.status == 0) EXPECT_EQ(read_file(scratch("out.txt")), c.out);
        else EXPECT_FALSE(std::ifstream(scratch("out.txt")).good());
    }
}

}  // namespace
