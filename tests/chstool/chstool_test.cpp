// chstool approx, check, dump and goal end to end on a small generated model whose attainable
// set is known: three criteria y1, y2, y3 with 0 <= y <= 1 and y1 + y2 + y3 <= 2, plus a
// degenerate equality row whose artificial variable stays basic at zero level.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../setfile/set_fixture.h"
#include "bench/molp_model.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_format.h"

namespace {

// The model data file: columns y1, y2, y3; rows 0 = 0 (an equality without coefficients, first,
// so that its artificial variable stays basic at zero level before the criteria's rows),
// y1 <= 1, y2 <= 1, y3 <= 1, y1 + y2 + y3 <= 2.
const char model_text[] =
    "3 9 5 4\n"
    "1 2  1 5  0 0\n"
    "1 3  1 5  0 0\n"
    "1 4  1 5  0 0\n"
    "0 1\n1 0\n1 0\n1 0\n2 0\n";

std::string description()
{
    return "test model\nbox with a cut corner\nSign Col Name (Unit) Dec Scale\n"
           "c+ 1 Y1 (u) .2 1.0\nfirst\nc+ 2 Y2 (u) .2 1.0\nsecond\nc+ 3 Y3 (u) .2 1.0\nthird\n"
           "-\nlpm box.dat\n";
}

// The true set's vertices for a cut at y1 + y2 + y3 <= s (1 <= s <= 2).
std::vector<std::vector<float>> true_vertices(float s)
{
    std::vector<std::vector<float>> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float r = s - 1;
    v.push_back({1, r, 0});
    v.push_back({1, 0, r});
    v.push_back({r, 1, 0});
    v.push_back({0, 1, r});
    v.push_back({0, r, 1});
    v.push_back({r, 0, 1});
    return v;
}

struct run_result {
    int status;
    std::string out;      // standard output, then standard error
    std::string stdout_text;
    std::string err;      // standard error
};

// The run directory holding chstool: KELVO_RUN_DIR, else the directory the test started in.
std::string run_dir;

// chstool in the current directory; standard error is kept apart in chstool_err.txt.
run_result chstool(const std::string& args)
{
    std::string tool = run_dir + "/chstool";
    std::string cmd = "'" + tool + "' " + args + " 2>chstool_err.txt";
    run_result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, "", "", ""};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.stdout_text.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = read_bytes("chstool_err.txt");
    remove("chstool_err.txt");
    r.out = r.stdout_text + r.err;
    return r;
}

class ChstoolTest : public SetFileTest {
protected:
    void SetUp() override
    {
        const char* run = getenv("KELVO_RUN_DIR");
        char buf[4096];
        run_dir = run ? run : getcwd(buf, sizeof buf) ? buf : ".";
        SetFileTest::SetUp();
        write_bytes("box.dat", model_text);
        write_bytes("box.mcd", description());
        write_bytes("in.chs", set_header_text({"Y1", "Y2", "Y3"}, "box.mcd"));
        write_bytes("signed.chs", set_header_text({"Y1 +", "Y2 +", "Y3 +"}, "box.mcd"));
    }
};

// Reads a set file's body; every facet must be passed by the true set by no more than the
// precision, and every normal of a signed criterion must point its preferred way.
void expect_covers(const char* path, const std::vector<std::vector<float>>& truth, float precision,
                   const std::vector<int>& signs = {})
{
    FILE* f = fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    set_header h;
    set_body b;
    ASSERT_EQ(set_header_read(f, &h, 1), set_header_ok);
    ASSERT_EQ(set_body_read(f, h.crit_count, &b), set_body_ok);
    fclose(f);
    const long F = b.facet_count;
    for (long j = 0; j < F; j++) {
        if (b.facets[4 * F + j] == -1.0f) continue;   // the ideal facet
        double worst = -1e30;
        for (auto& v : truth) {
            double d = b.facets[3 * F + j];
            for (int t = 0; t < 3; t++) d += (double)b.facets[t * F + j] * v[t];
            worst = std::max(worst, d);
        }
        EXPECT_LE(worst, precision + 1e-5) << "facet " << j + 1;
        for (size_t t = 0; t < signs.size(); t++)
            if (signs[t]) {
                EXPECT_GE(signs[t] * b.facets[t * F + j], -1e-6) << "facet " << j + 1;
            }
    }
    set_body_free(&b);
}

TEST_F(ChstoolTest, ApproxGivesASoundSetThatCoversTheTrueSet)
{
    struct Case {
        const char* id;
        const char* input;
        std::string options;
        float cut;
        std::vector<int> signs;
    } cases[] = {
        {"plain", "in.chs", "", 2.0f, {}},
        {"signed", "signed.chs", "", 2.0f, {1, 1, 1}},
        {"rhs-edit", "in.chs", "--rhs 5=1.5", 1.5f, {}},
        {"coarse-checked", "in.chs", "--precision 0.01 --facet-check", 2.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run_result r = chstool(std::string("approx ") + c.input + " out.chs " + c.options);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("outcome -1 THE PROCESS IS OVER\n"), 0u) << r.out;
        long vertices = 0, facets = 0, lps = 0;
        const char* line = strchr(r.out.c_str(), '\n');
        ASSERT_EQ(sscanf(line, "\nvertices %ld facets %ld lps %ld", &vertices, &facets, &lps), 3) << r.out;
        EXPECT_GT(vertices, 3);
        EXPECT_GT(lps, 0);
        run_result check = chstool("check out.chs");
        EXPECT_EQ(check.status, 0) << check.out;
        float precision = c.options.find("0.01") != std::string::npos ? 0.01f : 1e-4f;
        expect_covers("out.chs", true_vertices(c.cut), precision, c.signs);
        // The stored set resumes without a single LP.
        run_result again = chstool("approx out.chs out2.chs");
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_NE(again.out.find("lps 0\n"), std::string::npos) << again.out;
        printf("[ %s ] %ld vertices, %ld facets, %ld LPs: %.2f LPs per facet\n", c.id, vertices,
               facets, lps, (double)lps / facets);
    }
}

TEST_F(ChstoolTest, VertexLimitEndsWithAConsistentFile)
{
    run_result r = chstool("approx in.chs out.chs --vertex-limit 5");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("outcome -2 TOP LIMIT IS ACHIEVED\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("note: the vertex limit of 5 was reached"), std::string::npos) << r.out;
    EXPECT_EQ(chstool("check out.chs").status, 0);
}

TEST_F(ChstoolTest, ApproxFailuresExitWithOne)
{
    write_bytes("bad.dat", "5 13 5 4\n1 1 0 0\n");   // shorter than its counts
    write_bytes("bad.mcd", "t\nt\nt\nc+ 1 Y1 (u) .2 1\na\n-\nlpm bad.dat\n");
    write_bytes("bad.chs", set_header_text({"Y1"}, "bad.mcd"));
    // y1 >= 3 with y1 <= 1: no feasible point.
    write_bytes("inf.dat", "1 3 2 2\n1 1 1 2 0 0\n1 0 3 2\n");
    write_bytes("inf.mcd", "t\nt\nt\nc+ 1 Y1 (u) .2 1\na\n-\nlpm inf.dat\n");
    write_bytes("inf.chs", set_header_text({"Y1"}, "inf.mcd"));
    struct Case {
        const char* id;
        const char* args;
        const char* printed;   // part of the output
    } cases[] = {
        {"missing-input", "approx none.chs out.chs", "cannot open the set file none.chs"},
        {"no-output", "approx in.chs", "OUTPUT.chs"},
        {"bad-option", "approx in.chs out.chs --fast", "unknown option"},
        {"bad-precision", "approx in.chs out.chs --precision x", "--precision"},
        {"rhs-row", "approx in.chs out.chs --rhs 9=1", "outside"},
        {"rhs-form", "approx in.chs out.chs --rhs 9", "ROW=VALUE"},
        {"short-model", "approx bad.chs out.chs", "bad.dat"},
        {"infeasible", "approx inf.chs out.chs", ""},
        {"output-dir", "approx in.chs nodir/out.chs", "cannot write the output set file nodir/out.chs"},
        // y3 <= 0 makes the set flat: a failed run (outcome -6), not a set
        {"flat", "approx in.chs out.chs --rhs 4=0", "outcome -6"},
        {"same-file", "approx in.chs ./in.chs", "is the input in.chs itself"},
        {"tolerance", "approx in.chs out.chs --tolerance exact", "--tolerance wants auto"},
    };
    const std::string input = read_bytes("in.chs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run_result r = chstool(c.args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(c.printed), std::string::npos) << r.err;
        // a run that ended but could not be written still tells its outcome
        bool written_failed = !strcmp(c.id, "output-dir");
        EXPECT_EQ(r.out.find("outcome -1") == 0, written_failed) << r.out;
        EXPECT_FALSE(file_exists("out.chs"));
        EXPECT_EQ(read_bytes("in.chs"), input);
    }
}

TEST_F(ChstoolTest, ApproxRewritesItsInputOnlyWhenAsked)
{
    ASSERT_EQ(chstool("approx in.chs out.chs --vertex-limit 8").status, 0);
    const std::string coarse = read_bytes("out.chs");
    // A stored set belongs to its own right-hand sides: changing them would resume the old set.
    run_result r = chstool("approx out.chs other.chs --rhs 5=1.5");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--rhs cannot change out.chs"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(file_exists("other.chs"));
    // Continued in place on request: the old set becomes the backup.
    r = chstool("approx out.chs ./out.chs --resume");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_bytes("out.bak"), coarse);
    EXPECT_EQ(chstool("check out.chs").status, 0);
    expect_covers("out.chs", true_vertices(2.0f), 1e-4f);
}

TEST_F(ChstoolTest, ErrorsSayWhatAndWhyOnStandardError)
{
    write_bytes("nodesc.chs", set_header_text({"Y1"}, "none.mcd"));
    write_bytes("nodata.mcd", "t\nt\nt\nc+ 1 Y1 (u) .2 1\na\n-\nlpm none.dat\n");
    write_bytes("nodata.chs", set_header_text({"Y1"}, "nodata.mcd"));
    write_bytes("garbage.chs", "not a set file\n");
    struct Case {
        const char* id;
        const char* args;
        std::vector<const char*> said;   // parts of the one line on standard error
    } cases[] = {
        {"dump-missing", "dump none.chs", {"chstool: dump: ", "none.chs", "No such file"}},
        {"check-missing", "check none.chs", {"chstool: check: ", "none.chs", "No such file"}},
        {"check-garbage", "check garbage.chs", {"chstool: check: ", "garbage.chs", "magic"}},
        {"goal-missing", "goal none.chs --goal 1,2,3", {"chstool: goal: ", "none.chs", "No such file"}},
        {"approx-missing", "approx none.chs out.chs", {"chstool: approx: ", "none.chs", "No such file"}},
        {"description", "approx nodesc.chs out.chs",
         {"chstool: approx: ", "none.mcd", "nodesc.chs", "current directory", "No such file"}},
        {"model-data", "approx nodata.chs out.chs",
         {"chstool: approx: ", "none.dat", "current directory", "No such file"}},
        {"usage", "approx in.chs", {"chstool: approx: ", "OUTPUT.chs"}},
        {"check-within", "check in.chs --within x", {"chstool: check: ", "--within wants"}},
        {"check-rhs", "check in.chs --rhs 5=1", {"chstool: check: ", "--reach"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run_result r = chstool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.stdout_text, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const char* part : c.said) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    }
}

TEST_F(ChstoolTest, HelpNamesEveryCommandAndItsOptions)
{
    run_result all = chstool("--help");
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("exit status"), std::string::npos) << all.out;
    struct Case {
        const char* command;
        std::vector<const char*> options;
    } cases[] = {
        {"solve", {"--rhs", "--objective", "--verbose", "model's own costs"}},
        {"approx", {"--rhs", "--precision", "--vertex-limit", "--facet-check", "--progress", "--resume"}},
        {"goal", {"--goal", "--signs", "--rhs", "+ or -"}},
        {"dump", {"SET.chs"}},
        {"check", {"SET.chs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_NE(all.out.find(std::string("  ") + c.command + " "), std::string::npos) << all.out;
        run_result r = chstool(std::string(c.command) + " --help");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("exit status"), std::string::npos) << r.out;
        for (const char* o : c.options) EXPECT_NE(r.out.find(o), std::string::npos) << o;
    }
}

TEST_F(ChstoolTest, CheckAndDumpJudgeAndShowTheFile)
{
    ASSERT_EQ(chstool("approx in.chs out.chs").status, 0);
    run_result dump = chstool("dump out.chs");
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("criterion 2 Y2 unsigned\n"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("checksum stored"), std::string::npos);
    EXPECT_NE(dump.out.find("\nfacet 1 estimate"), std::string::npos);
    EXPECT_NE(dump.out.find("\npoint 1 owner -1"), std::string::npos);

    EXPECT_EQ(chstool("check in.chs").status, 0);   // header only: a valid input set file
    std::string good = read_bytes("out.chs");
    size_t body = read_bytes("in.chs").size() + 1;
    struct Case {
        const char* id;
        size_t offset;       // byte changed, from the start of the body header
        const char* printed;
    } cases[] = {
        {"facet-value", 28 + 5, "checksum"},
        {"point-value", 0, "outside"},   // offset filled in below: a vertex moved outwards
        {"counts", 2, "consistency"},
        {"incidence", 0, "does not name it"},   // offset filled in below: facet 1's word cleared
    };
    long F = (unsigned char)good[body] | ((unsigned char)good[body + 1] << 8);
    cases[1].offset = 28 + 4 * F * 5;   // point 1's first coordinate
    cases[3].offset = good.size() - body - 4 * F;   // facet 1's only incidence word
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string bad = good;
        if (c.offset == cases[1].offset) {
            const float far = 5.0f;
            memcpy(&bad[body + c.offset], &far, 4);
        } else if (c.offset == cases[3].offset) {
            memset(&bad[body + c.offset], 0, 4);
        } else {
            bad[body + c.offset] ^= 0x40;
        }
        write_bytes("bad.chs", bad);
        run_result r = chstool("check bad.chs");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    }
    EXPECT_EQ(chstool("check none.chs").status, 1);
    EXPECT_EQ(chstool("dump").status, 1);
}

// A generated model of 3 criteria with values of about 40 ... 60, where the standard tolerance
// resolves no finer than about 5e-4: by default approx takes the fine one and reaches 1e-4, which
// the set's LPs confirm; with the standard one it stops at its floor and says so, and the LPs
// find facets farther out than 1e-4. A coarse set continued at 1e-4 switches at once, or is
// continued with the fine tolerance from the start, and measures again the facets its standard
// tolerance had settled (had it not, their reach would be missed).
TEST_F(ChstoolTest, ApproxTakesTheFineToleranceForAPrecisionTheStandardCannotTell)
{
    // (the benchmarks' generator, outside this file's own box model)
    write_bytes("g.dat", ::model_text(::generated(3, 30, 40, 1)));
    write_bytes("g.mcd", ::description(3, "g.dat"));
    write_bytes("g.chs", ::header(3, "g.mcd"));
    ASSERT_EQ(chstool("approx g.chs coarse.chs --precision 1e-2 --vertex-limit 0").status, 0);
    struct Case {
        const char* id;
        const char* args;
        const char* tolerance;   // the line naming the tolerance, up to its first ':' ...
        bool reached;            // 1e-4 reached, by the run's account and by the LPs
    } cases[] = {
        {"auto", "g.chs out.chs", "tolerance fine: a distance within 3e-07 of its largest term "
                                  "counts as 0, from LP ", true},
        {"fine", "g.chs out.chs --tolerance fine", "tolerance fine: a distance within 3e-07 of "
                                                   "its largest term counts as 0\n", true},
        {"standard", "g.chs out.chs --tolerance standard", "tolerance standard: a distance "
                                                           "within 1e-05", false},
        {"lab sequence", "g.chs out.chs --lp-start previous", "tolerance standard:", false},
        {"resumed", "coarse.chs out.chs", "counts as 0, from LP 1 on: the standard 1e-05 "
                                          "resolves only", true},
        {"resumed fine", "coarse.chs out.chs --tolerance fine", "tolerance fine: a distance "
                                                               "within 3e-07 of its largest term "
                                                               "counts as 0\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run_result r = chstool(std::string("approx ") + c.args + " --precision 1e-4 --vertex-limit 0");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.tolerance), std::string::npos) << r.out;
        float reached = -1, asked = -1;
        const char* line = strstr(r.out.c_str(), "precision reached ");
        ASSERT_NE(line, nullptr) << r.out;
        ASSERT_EQ(sscanf(line, "precision reached %f asked %f", &reached, &asked), 2) << r.out;
        EXPECT_EQ(reached <= 1e-4f, c.reached) << r.out;
        EXPECT_EQ(r.out.find("outcome -1 THE PROCESS IS OVER\n") == 0, c.reached) << r.out;
        run_result check = chstool("check out.chs --within 1e-4");
        EXPECT_EQ(check.status, c.reached ? 0 : 1) << check.out;
        EXPECT_NE(check.out.find(c.reached ? ", within the precision\n" : "more than 0.0001\n"),
                  std::string::npos) << check.out;
        // whichever tolerance made it, the set is sound, its reach within what the run reported
        char within[64];
        snprintf(within, sizeof within, "check out.chs --within %.9g", reached);
        check = chstool(within);
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

// Which vertices lie on a facet depends on the distance tolerance the set was made with: the
// check takes an incidence that names every vertex on its facet by the standard tolerance or by
// the fine one, says which, and still finds a bit that is missing by both or names a vertex far
// inside. The facet x <= 100 with vertices on it at y = 0 and y = 10 and one 2e-4 inside at
// y = 5: on it by the standard tolerance (1e-5 of the terms of 100), not by the fine one.
TEST_F(ChstoolTest, CheckJudgesTheIncidenceByEitherTolerance)
{
    struct Case {
        const char* id;
        uint32_t word;       // the facet's incidence: identifiers 0, 1, 2 are bits 31, 30, 29
        float inner_x;       // x of the third vertex
        int status;
        const char* printed;
    } cases[] = {
        {"all named", 0xE0000000u, 100.0f - 2e-4f, 0, "incidence by the standard tolerance"},
        {"near one unnamed", 0xC0000000u, 100.0f - 2e-4f, 0, "incidence by the fine tolerance"},
        {"vertex on it unnamed", 0x60000000u, 100.0f - 2e-4f, 1,
         "facet 1: vertex 1 lies on it, but the incidence does not name it"},
        {"inner vertex named", 0xE0000000u, 50.0f, 1, "incidence names vertex 3, which lies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        body_plan b;
        b.k = 2;
        b.tops = 3;
        b.facets = {{1}, {0}, {-100}, {0}};
        b.points = {{100, 100, c.inner_x}, {0, 10, 5}};
        b.owners = {-1, -1, -1};
        b.incidence = {{c.word}};
        write_bytes("t.chs", set_header_text({"Y1", "Y2"}, "box.mcd") + "\x1A" + body_text(b));
        run_result r = chstool("check t.chs");
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    }
}

// More vertices than identifiers: the surplus vertices have no incidence bit to judge, and the
// check must not look for one before the incidence words.
TEST_F(ChstoolTest, CheckReportsVerticesWithoutIdentifiers)
{
    body_plan b;
    b.k = 2;
    b.tops = 1;
    b.facets = {{1}, {0}, {-1}, {0}};   // x <= 1
    const int V = 34;
    b.points = {std::vector<float>(V, 1.0f), std::vector<float>(V, 0.0f)};
    for (int p = 0; p < V; p++) b.points[1][p] = (float)p;
    b.owners.assign(V, -1);
    b.incidence = {{0x80000000u}};   // identifier 0: the newest vertex
    write_bytes("many.chs", set_header_text({"Y1", "Y2"}, "box.mcd") + "\x1A" + body_text(b));
    run_result r = chstool("check many.chs");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("34 vertices but only 1 identifiers\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n1 problem\n"), std::string::npos) << r.out;
}

TEST_F(ChstoolTest, GoalGivesTheGoalLPDecision)
{
    ASSERT_EQ(chstool("approx in.chs out.chs").status, 0);
    struct Case {
        const char* id;
        std::string args;
        std::vector<float> criteria;
    } cases[] = {
        // max min(y_t - 0.5) on the cut box: the centre of the cut, 2/3 each
        {"even", "--goal 0.5,0.5,0.5", {0.6666667f, 0.6666667f, 0.6666667f}},
        {"rhs-edit", "--goal 0.5,0.5,0.5 --rhs 5=1.5", {0.5f, 0.5f, 0.5f}},
        // the third criterion to be decreased: y3 = 0 and y1 = y2 = 1
        {"signs", "--goal 0.5,0.5,0.5 --signs 1,1,-1", {1.0f, 1.0f, 0.0f}},
        {"sign-marks", "--goal 0.5,0.5,0.5 --signs +,+,-", {1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run_result r = chstool("goal out.chs " + c.args);
        ASSERT_EQ(r.status, 0) << r.out;
        const char* s = r.out.c_str();
        for (int t = 0; t < 3; t++) {
            int index;
            char name[16];
            float value;
            int used = 0;
            ASSERT_EQ(sscanf(s, "criterion %d %15s %f\n%n", &index, name, &value, &used), 3) << r.out;
            EXPECT_EQ(index, t + 1);
            EXPECT_NEAR(value, c.criteria[t], 1e-4) << r.out;
            s += used;
        }
        // The three structural columns of the model, which are the criteria.
        for (int j = 1; j <= 3; j++) {
            int column;
            float value;
            int used = 0;
            ASSERT_EQ(sscanf(s, "x %d %f\n%n", &column, &value, &used), 2) << r.out;
            EXPECT_EQ(column, j);
            if (j <= 3) {
                EXPECT_NEAR(value, c.criteria[j - 1], 1e-4);
            } else {
                EXPECT_NEAR(value, 0.0f, 1e-6);
            }
            s += used;
        }
        EXPECT_EQ(*s, 0) << r.out;
    }
    struct Bad {
        const char* id;
        const char* args;
    } bad[] = {
        {"goal-count", "goal out.chs --goal 1,2"},
        {"goal-nan", "goal out.chs --goal 1,nan,2"},
        {"no-goal", "goal out.chs"},
        {"signs-count", "goal out.chs --goal 1,2,3 --signs 1"},
        {"rhs-row", "goal out.chs --goal 1,2,3 --rhs 6=1"},
        {"missing-set", "goal none.chs --goal 1,2,3"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.id);
        EXPECT_EQ(chstool(b.args).status, 1);
    }
}

// A generated model with k criteria y_t = w_t . x (w >= 0, rows 1 ... k) and a few <= rows on
// x with positive coefficients, in the model data file format.
std::string criteria_model(std::mt19937& rng, int k)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto two = [](double v) { return std::round(v * 100.0) / 100.0; };
    int nx = 4 + (int)(u(rng) * 4), nr = 3 + (int)(u(rng) * 3);
    std::vector<std::vector<std::pair<int, double>>> cols;
    for (int t = 0; t < k; t++) cols.push_back({{t + 1, 1.0}});
    for (int j = 0; j < nx; j++) {
        std::vector<std::pair<int, double>> c;
        for (int t = 0; t < k; t++)
            if (u(rng) < 0.7) c.push_back({t + 1, -two(u(rng) * 9.99)});
        bool bounded = false;
        for (int i = 0; i < nr; i++)
            if (u(rng) < 0.6) {
                c.push_back({k + i + 1, two(0.1 + u(rng) * 9.89)});
                bounded = true;
            }
        if (!bounded) c.push_back({k + 1, 1.0});
        cols.push_back(c);
    }
    int nz = 0;
    for (auto& c : cols) nz += (int)c.size() + 1;
    std::string text = std::to_string(cols.size()) + " " + std::to_string(nz) + " " +
                       std::to_string(k + nr) + " " + std::to_string(nr) + "\n";
    char buf[64];
    for (auto& c : cols) {
        for (auto& e : c) {
            snprintf(buf, sizeof buf, "%.2f %d ", e.second, e.first);
            text += buf;
        }
        text += "0 0\n";
    }
    for (int t = 0; t < k; t++) text += "0 1\n";
    for (int i = 0; i < nr; i++) {
        snprintf(buf, sizeof buf, "%.1f 0\n", 10.0 + std::round(u(rng) * 900.0) / 10.0);
        text += buf;
    }
    return text;
}

// Generated models of 3 and 4 unsigned criteria under the lab's settings (facet check off):
// each run ends over (or finds the set flat) and writes a set that check accepts. The fixed
// model once left facets tilted by their rotations, naming vertices that lay well inside them.
TEST_F(ChstoolTest, GeneratedModelsGiveSetsThatPassTheCheck)
{
    std::vector<std::pair<int, std::string>> models = {
        {4, "10 40 7 3\n1 1 0 0\n1 2 0 0\n1 3 0 0\n1 4 0 0\n"
            "-0.44 2 -3.8 3 7.79 5 9.77 6 0 0\n-3.26 1 -4.01 2 -9.55 3 -3.58 4 1.0 5 0 0\n"
            "-3.59 1 -9.56 3 -7.74 4 6.04 7 0 0\n-1.24 2 -1.65 3 -9.93 4 9.6 5 2.41 7 0 0\n"
            "-1.02 2 -8.7 3 2.45 6 0.41 7 0 0\n-9.13 1 -2.25 3 -9.06 4 5.36 5 0 0\n"
            "0 1\n0 1\n0 1\n0 1\n36.5 0\n39.8 0\n52.9 0\n"}};
    std::mt19937 rng(4242);
    for (int t = 0; t < 150; t++) models.push_back({3, criteria_model(rng, 3)});
    for (int t = 0; t < 150; t++) models.push_back({4, criteria_model(rng, 4)});
    int over = 0, flat = 0, rejected = 0;
    for (size_t t = 0; t < models.size(); t++) {
        int k = models[t].first;
        SCOPED_TRACE("model " + std::to_string(t) + "\n" + models[t].second);
        write_bytes("g.dat", models[t].second);
        std::vector<std::pair<std::string, int>> vars;
        std::vector<std::string> names;
        for (int i = 1; i <= k; i++) {
            vars.push_back({"Y" + std::to_string(i), i});
            names.push_back("Y" + std::to_string(i));
        }
        write_bytes("g.mcd", description_text(vars, "lpm", "g.dat"));
        write_bytes("g.chs", set_header_text(names, "g.mcd"));
        remove("out.chs");
        run_result r = chstool("approx g.chs out.chs");
        // A flat set is a failed run for chstool: status 1 and no file left behind.
        bool is_over = r.status == 0 && r.out.find("outcome -1 ") == 0;
        bool is_flat = r.status == 1 && r.err.find("outcome -6 ") != std::string::npos &&
                       access("out.chs", F_OK) != 0;
        EXPECT_TRUE(is_over || is_flat) << r.out;
        over += is_over;
        flat += is_flat;
        if (!is_over) continue;
        run_result check = chstool("check out.chs");
        EXPECT_EQ(check.status, 0) << r.out << check.out;
        rejected += check.status != 0;
    }
    printf("[ generated models ] %zu runs: %d over, %d flat, %d sets rejected\n", models.size(),
           over, flat, rejected);
}

// The largest distance by which the regional model's set (areas a, b) reaches beyond a facet of
// the set file, each facet's LP solved afresh and its distance summed in double; -1 when a
// file or an LP fails.
double true_reach(const char* path, double a, double b)
{
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    set_header h;
    set_body body;
    bool ok = set_header_read(f, &h, 1) == set_header_ok &&
              set_body_read(f, h.crit_count, &body) == set_body_ok;
    fclose(f);
    if (!ok) return -1;
    int16_t m, n, c;
    double worst = -1e30;
    if (lp_read_model("modelr9.dat", &m, &n, &c) != lp_ok) return -1;
    lp_verbosity = 0;
    lp.rhs[14] = a;
    lp.rhs[18] = b;
    const int16_t crit[3] = {1, 2, 3};
    const long F = body.facet_count;
    if (lp_prepare(m, lp.struct_count, lp.struct_elems) != lp_ok) worst = 1e30;
    for (long j = 0; j < F && worst < 1e30; j++) {
        if (body.facets[4 * F + j] == -1.0f) continue;   // the ideal facet
        float d[3] = {body.facets[j], body.facets[F + j], body.facets[2 * F + j]};
        if (lp_set_objective(d, crit, 3) != lp_ok || lp_solve(m, n, c) != lp_optimal) {
            worst = 1e30;
            break;
        }
        double y[3] = {0, 0, 0};
        for (int16_t i = 0; i < m; i++)
            if (lp.basis_header[i] >= 1 && lp.basis_header[i] <= 3)
                y[lp.basis_header[i] - 1] = lp.x_basic[i];
        double dist = body.facets[3 * F + j];
        for (int t = 0; t < 3; t++) dist += (double)d[t] * y[t];
        if (dist > worst) worst = dist;
    }
    lp_free();
    set_body_free(&body);
    return worst >= 1e30 ? -1 : worst;
}

// The regional model over a grid of the two zones' areas (5 ... 200 thousand hectares, rows 15
// and 19), with the lab's settings: every run ends over and writes a set that check accepts,
// and no point of the set lies farther beyond a facet than the precision the run reports. The
// three named pairs once gave facets that missed a vertex lying on them.
TEST_F(ChstoolTest, RegionalModelSetsPassTheCheckOverTheAreaGrid)
{
    for (const char* name : {"inlabr9.chs", "outputr9.mcd", "modelr9.dat"}) {
        FILE* f = fopen((run_dir + "/" + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        std::string bytes;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        fclose(f);
        write_bytes(name, bytes);
    }
    std::vector<std::pair<double, double>> areas = {{171.8, 38}, {22.9, 24.4}, {180, 34.1}};
    for (int i = 0; i <= 12; i++)
        for (int j = 0; j <= 12; j++) areas.push_back({5 + 16.25 * i, 5 + 16.25 * j});
    int rejected = 0, beyond_asked = 0;
    double worst_reach = 0, worst_reported = 0;
    for (auto& a : areas) {
        char args[160];
        snprintf(args, sizeof args, "approx inlabr9.chs out.chs --rhs 15=%g --rhs 19=%g", a.first,
                 a.second);
        SCOPED_TRACE(args);
        run_result r = chstool(args);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("outcome -1 THE PROCESS IS OVER"), 0u) << r.out;
        run_result check = chstool("check out.chs");
        EXPECT_EQ(check.status, 0) << check.out;
        rejected += check.status != 0;
        const char* line = strstr(r.out.c_str(), "precision reached ");
        float reached = -1, asked = -1;
        ASSERT_NE(line, nullptr) << r.out;
        ASSERT_EQ(sscanf(line, "precision reached %f asked %f", &reached, &asked), 2) << r.out;
        // the outcome line claims the precision asked only when it was reached
        bool claims = r.out.find("OVER\n") != std::string::npos;
        EXPECT_EQ(claims, reached <= asked) << r.out;
        double reach = true_reach("out.chs", a.first, a.second);
        ASSERT_GE(reach, -1e-3) << r.out;
        EXPECT_LE(reach, reached * 1.001 + 1e-6) << r.out;
        worst_reach = std::max(worst_reach, reach);
        worst_reported = std::max(worst_reported, (double)reached);
        beyond_asked += reach > asked;
    }
    printf("[ regional grid ] %zu area pairs, %d sets rejected; true reach up to %.3g beyond a "
           "facet (%d pairs beyond the precision asked), reported up to %.3g\n",
           areas.size(), rejected, worst_reach, beyond_asked, worst_reported);
}

}  // namespace
