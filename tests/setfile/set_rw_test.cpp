// kelvo's set-file reader and writer: header-only starts, round trips of refined polytopes, the
// checksum, the backup, the writer's and readers' failure paths, set_ranges.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <math.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "approx/approx.h"
#include "approx/polytope.h"
#include "set_fixture.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"

namespace {

// Everything of the store that a set file carries, in a comparable form.
struct snapshot {
    // The vectors follow the order of the facet list, so a reordered list counts as a difference
    // too.
    std::vector<std::vector<float>> coef;        // per facet, k + 2 values
    std::vector<std::vector<uint32_t>> words;    // per facet, ceil(T/32) incidence words
    // A facet without a support point still adds an empty entry, which keeps the indexes in step
    // with `coef`.
    std::vector<std::vector<float>> points;      // per facet, its support point or empty
    std::vector<std::vector<float>> vertices;    // newest first
    long facets = 0, tops = 0, estimated = 0;
    float max_inconsistency = 0, min_extent = 0;
};

// Copies the values out of the global store, because the next set_read replaces what the lists
// hold. A snapshot taken earlier can thus be compared with the store as it is after writing or
// reading.
snapshot take_snapshot()
{
    snapshot s;
    const int k = crit_count;
    for (facet* f = polytope.facet_list; f; f = f->next) {
        s.coef.emplace_back(f->coef, f->coef + k + 2);
        std::vector<uint32_t> w;
        // The number of words comes from the identifiers in use, rounded up: 32 need one word and
        // 33 need two. A word opened beyond them is not part of the comparison.
        for (long i = 0; i < (polytope.top_count + 31) / 32; i++) w.push_back(f->incidence[i]);
        s.words.push_back(w);
        if (facet_has_support(f)) s.points.emplace_back(f->point, f->point + k);
        else s.points.emplace_back();
    }
    for (vertex* v = polytope.vertex_list; v; v = v->next) s.vertices.emplace_back(v->coords, v->coords + k);
    s.facets = polytope.facet_count;
    s.tops = polytope.top_count;
    s.estimated = polytope.estimated_count;
    s.max_inconsistency = polytope.max_inconsistency;
    s.min_extent = polytope.min_extent;
    return s;
}

// Floats are compared without a tolerance: the file stores their 32 bits, so a round trip has no
// rounding to excuse. EXPECT is used throughout so that one run shows which of the parts differ.
void expect_same(const snapshot& a, const snapshot& b)
{
    EXPECT_EQ(a.coef, b.coef);
    EXPECT_EQ(a.words, b.words);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.facets, b.facets);
    EXPECT_EQ(a.tops, b.tops);
    EXPECT_EQ(a.estimated, b.estimated);
    EXPECT_EQ(a.max_inconsistency, b.max_inconsistency);
    EXPECT_EQ(a.min_extent, b.min_extent);
}

std::vector<std::vector<float>> box3()
{
    std::vector<std::vector<float>> v;
    // The bits of i choose the corner, with side lengths 1, 2 and 3: i = 5 is binary 101 and gives
    // (1, 0, 3). Unequal sides make swapped criteria visible in the results.
    for (int i = 0; i < 8; i++) v.push_back({(float)(i & 1), (float)((i >> 1) & 1) * 2, (float)((i >> 2) & 1) * 3});
    return v;
}

// A simplex with a cut corner and a few inner-ish points, in 3 criteria.
std::vector<std::vector<float>> cut_simplex()
{
    // The coordinates of the last three points add up to 4.5, 4.1 and 4.2, so they stick out
    // beyond the plane x + y + z = 4 through three of the corners.
    return {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {2, 2, 0.5f}, {1.5f, 0.2f, 2.4f}, {0.3f, 2.9f, 1.0f}};
}

// Writes in.chs (header-only, the given criterion lines) and m.mcd naming A, B, C, D.
void write_input(const std::vector<std::string>& crit)
{
    write_bytes("in.chs", set_header_text(crit));
    // The description names four variables whatever the header asks for, so a test may choose
    // fewer criteria or another order without writing its own.
    write_bytes("m.mcd", description_text({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}));
}

// Reads into the global crit_columns, as the refinement and the writer expect, and drops the data
// file name. The default type agrees with the one that description_text writes.
int16_t read_set(const char* path, const char* type = "lpm")
{
    char data[set_data_name_size];
    return set_read(path, type, data, crit_columns);
}

// Reads in.chs, refines with the oracle of the given polytope up to a vertex limit, takes the
// store's snapshot when asked, writes out.chs; returns the outcome.
int16_t refine_and_write(const std::vector<std::vector<float>>& body, int limit,
                         snapshot* before = nullptr)
{
    // The read has to come first: it sets crit_count, which run_oracle uses for its loops, and its
    // result is the state the refinement starts from.
    int16_t state = read_set("in.chs");
    EXPECT_GT(state, 0);
    polytope.vertex_limit = limit;
    polytope.precision = 1e-4f;
    polytope.facet_check = 0;
    polytope.progress_level = 0;
    int16_t outcome = run_oracle(body, state);
    if (before) {
        facet_free_spare_chain();
        *before = take_snapshot();
    }
    // The file is written from the live store after the snapshot, so a caller can also check that
    // writing changed nothing.
    EXPECT_EQ(set_write("out.chs"), set_write_ok);
    return outcome;
}

using SetRead = SetFileTest;
using SetWrite = SetFileTest;

// Columns follow the order of the header's criterion lines, not that of the description: C, A, B
// give 3, 1, 2. Without signs the start is plain, and one signed line is enough for the signed
// start.
TEST_F(SetRead, HeaderOnlyStartsTheApproximation)
{
    write_input({"C", "A", "B"});
    char data[set_data_name_size];
    EXPECT_EQ(set_read("in.chs", "lpm", data, crit_columns), set_start_plain);
    EXPECT_EQ(crit_count, 3);
    EXPECT_EQ(crit_columns[0], 3);
    EXPECT_EQ(crit_columns[1], 1);
    EXPECT_EQ(crit_columns[2], 2);
    EXPECT_STREQ(data, "m.dat");
    // The path is kept because set_write later copies the header from this file.
    EXPECT_STREQ(set_source_name, "in.chs");
    EXPECT_EQ(polytope.facet_list, nullptr);

    write_input({"A +", "B", "C -"});
    EXPECT_EQ(set_read("in.chs", "nul", data, crit_columns), set_start_signed);
    EXPECT_EQ(polytope.crit_sign[0], 1);
    EXPECT_EQ(polytope.crit_sign[1], 0);
    EXPECT_EQ(polytope.crit_sign[2], -1);
}

// Each case writes its two files afresh, reads them and compares the whole printed text, which has
// no line end. The order of the checks matters where a file has two faults: the message must
// belong to the check that comes first.
TEST_F(SetRead, FailuresPrintTheirMessage)
{
    const std::string magic = set_magic;
    const std::string good_mcd = description_text({{"A", 1}, {"B", 2}});
    body_plan bad_owner = triangle_body();
    bad_owner.owners[3] = 4;
    body_plan bad_counts = triangle_body();
    // Zero is accepted here only for a body without facets; this one has three.
    bad_counts.word2 = 0;
    body_plan bad_sum = triangle_body();
    // Makes body_text store the given number in place of the sum it computes.
    bad_sum.own_checksum = true;
    bad_sum.checksum = 12345;
    // A facet value damaged into one that is not finite, and a damaged facet value beside an
    // owner beyond the list: the checksum is judged before the values and the owners.
    body_plan inf_value = triangle_body();
    inf_value.own_checksum = true;
    // The sum is that of the undamaged triangle, so the infinite value also breaks the checksum,
    // and that is what must be reported.
    inf_value.checksum = checksum_of(triangle_body());
    inf_value.facets[0][0] = INFINITY;
    body_plan sum_and_owner = bad_owner;
    sum_and_owner.own_checksum = true;
    sum_and_owner.checksum = 12345;
    struct Case {
        const char* id;
        // An empty text means that the file is not written at all.
        std::string chs, mcd;
        const char* type;
        int16_t result;
        std::string printed;
    } cases[] = {
        {"missing-file", "", "", "lpm", set_failed, "Could not open file in.chs"},
        {"wrong-magic", "*QUORVALIS#CHS-file#3.0*\nm.mcd\n2\nA\nB\n", good_mcd, "lpm", set_failed, "File format is not correct"},
        {"magic-glued", magic + "#\nm.mcd\n2\nA\nB\n", good_mcd, "lpm", set_failed, "File format is not correct"},
        {"no-description", set_header_text({"A", "B"}), "", "lpm", set_failed, "Could not open file m.mcd"},
        {"k-zero", magic + "\nm.mcd\n0\n", good_mcd, "lpm", set_failed, "Too few criteria"},
        {"name-too-long", set_header_text({"A", "Bcdefghijk"}), good_mcd, "lpm", set_failed, "File format is not correct"},
        {"criterion-absent", set_header_text({"A", "Z"}), good_mcd, "lpm", set_failed, "Z is absent"},
        {"model-type", set_header_text({"A", "B"}), description_text({{"A", 1}, {"B", 2}}, "xyz"), "lpm", set_failed, "Incorrect model type"},
        {"model-type-nul", set_header_text({"A", "B"}), description_text({{"A", 1}, {"B", 2}}, "xyz"), "nul", set_start_plain, ""},
        {"no-dash-line", set_header_text({"A", "B"}), "d\nt\nh\nc+ 1 A (u) .1 1\nA\nc+ 2 B (u) .1 1\nB\n", "lpm", set_failed, "File format is not correct"},
        {"no-model-line", set_header_text({"A", "B"}), "d\nt\nh\nc+ 1 A (u) .1 1\nA\nc+ 2 B (u) .1 1\nB\n-\n", "lpm", set_failed, "File format is not correct"},
        {"column-not-number", set_header_text({"A", "B"}), "d\nt\nh\nc+ x A (u) .1 1\nA\n-\nlpm m.dat\n", "lpm", set_failed, "File format is not correct"},
        {"variable-name-long", set_header_text({"A", "B"}), "d\nt\nh\nc+ 1 Abcdefghij (u) .1 1\nA\n-\nlpm m.dat\n", "lpm", set_failed, "File format is not correct"},
        {"owner-beyond", set_header_text({"A", "B"}) + "\x1A" + body_text(bad_owner), good_mcd, "lpm", set_failed, "No facet number 4"},
        {"bad-counts", set_header_text({"A", "B"}) + "\x1A" + body_text(bad_counts), good_mcd, "lpm", set_failed, "Data are incorrect"},
        {"checksum", set_header_text({"A", "B"}) + "\x1A" + body_text(bad_sum), good_mcd, "lpm", set_failed, "File format is not correct"},
        {"checksum-not-finite", set_header_text({"A", "B"}) + "\x1A" + body_text(inf_value), good_mcd, "lpm", set_failed, "File format is not correct"},
        {"checksum-before-owner", set_header_text({"A", "B"}) + "\x1A" + body_text(sum_and_owner), good_mcd, "lpm", set_failed, "File format is not correct"},
        {"truncated", set_header_text({"A", "B"}) + "\x1A" + body_text(triangle_body()).substr(0, 40), good_mcd, "lpm", set_failed, "File format is not correct"},
        {"sound-body", set_header_text({"A", "B"}) + "\x1A" + body_text(triangle_body()), good_mcd, "lpm", set_start_body, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Files of the case before would otherwise hide the "Could not open file" cases.
        remove("in.chs");
        remove("m.mcd");
        if (!c.chs.empty()) write_bytes("in.chs", c.chs);
        if (!c.mcd.empty()) write_bytes("m.mcd", c.mcd);
        // A marker that no read produces: if it is still there after a failure, set_read has not
        // touched the name.
        strcpy(set_source_name, "$$$");
        int16_t r = 0;
        std::string out = captured_stdout([&] { r = read_set("in.chs", c.type); });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(out, c.printed);
        // The source name may change only when the read succeeds; otherwise a later write would
        // take its header from a file that was refused.
        EXPECT_STREQ(set_source_name, r > 0 ? "in.chs" : "$$$");
    }
}

// The file with 44 characters in its name does exist, so the refusal comes from the length alone,
// though the message is that of a file that cannot be opened. The name with 34 characters fits and
// is read normally.
TEST_F(SetRead, LongPathIsRefusedBeforeTheNameBufferOverflows)
{
    std::string name = std::string(40, 'n') + ".chs";
    write_bytes(name.c_str(), set_header_text({"A"}));
    write_bytes("m.mcd", description_text({{"A", 1}}));
    std::string out = captured_stdout([&] { EXPECT_EQ(read_set(name.c_str()), set_failed); });
    EXPECT_EQ(out, "Could not open file " + name);
    std::string fits = std::string(30, 'n') + ".chs";
    write_bytes(fits.c_str(), set_header_text({"A"}));
    EXPECT_EQ(read_set(fits.c_str()), set_start_plain);
}

// A body that is present but empty still gives set_start_body, not the plain start of a
// header-only file, although the facet list is null in both cases.
TEST_F(SetRead, BodyWithoutFacetsGivesAnEmptyList)
{
    body_plan empty;
    empty.k = 2;
    empty.facets = {{}, {}, {}, {}};
    write_bytes("in.chs", set_header_text({"A", "B"}) + "\x1A" + body_text(empty));
    write_bytes("m.mcd", description_text({{"A", 1}, {"B", 2}}));
    EXPECT_EQ(read_set("in.chs"), set_start_body);
    EXPECT_EQ(polytope.facet_list, nullptr);
    EXPECT_EQ(polytope.facet_count, 0);
}

TEST_F(SetRead, TriangleBodyBuildsTheStore)
{
    // The header has CR LF ends while the body is binary, so the reader must find the separator
    // right after the last "\r\n".
    write_bytes("in.chs", set_header_text({"A", "B"}, "m.mcd", "\r\n") + "\x1A" + body_text(triangle_body()));
    write_bytes("m.mcd", description_text({{"A", 1}, {"B", 2}}));
    ASSERT_EQ(read_set("in.chs"), set_start_body);
    ASSERT_NE(polytope.facet_list, nullptr);
    EXPECT_EQ(polytope.facet_count, 3);
    EXPECT_EQ(polytope.top_count, 3);
    // Only the support point counts here; the three vertices are in their own list.
    EXPECT_EQ(polytope.estimated_count, 1);
    EXPECT_EQ(polytope.last_word, 0);
    // In memory the estimate is coef[0] and the normal starts at coef[2], whereas the file stores
    // the normal first and the estimate last.
    EXPECT_FLOAT_EQ(polytope.facet_list->coef[0], 0.35355339f);
    EXPECT_FLOAT_EQ(polytope.facet_list->coef[2], 0.70710678f);
    ASSERT_TRUE(facet_has_support(polytope.facet_list));
    EXPECT_EQ(polytope.facet_list->point[0], 0.75f);
    // The facets keep their file order: the second one, -x <= 0, has the bits of identifiers 0 and
    // 2, the vertices (0,0) and (0,1).
    EXPECT_EQ(polytope.facet_list->next->incidence[0], 0xA0000000u);
    // newest vertex first: the file's last vertex (0, 1)
    ASSERT_NE(polytope.vertex_list, nullptr);
    EXPECT_EQ(polytope.vertex_list->coords[1], 1.0f);
    EXPECT_EQ(polytope.ridge_size, 2);
    EXPECT_EQ(polytope.bounded_mode, 0);
    ASSERT_NE(polytope.spare_facet, nullptr);
}

// Refines, writes, reads back and compares three states of the store: before writing, after
// writing and after reading. The cases cover a finished run, runs stopped early, signed criteria
// and a fourth dimension.
TEST_F(SetWrite, RoundTripReproducesTheStore)
{
    struct Case {
        const char* id;
        std::vector<std::string> crit;
        std::vector<std::vector<float>> poly;
        // The vertex limit: 128 is far above the 8 corners of the box, while 5, 6 and 7 are meant
        // to stop the run with unfinished facets and their support points still in the store.
        int limit;
    } cases[] = {
        {"box-finished", {"A", "B", "C"}, box3(), 128},
        {"simplex-stopped", {"A", "B", "C"}, cut_simplex(), 6},
        {"signed-stopped", {"A +", "B +", "C -"}, cut_simplex(), 5},
        {"box-4-stopped", {"A", "B", "C", "D"}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.5f, 1, 0.2f, 0.7f}}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        write_input(c.crit);
        snapshot before;
        // The outcome is not checked, because a stopped store must survive the round trip as well
        // as a finished one.
        refine_and_write(c.poly, c.limit, &before);
        // The writer recounts; the store's own counters must agree with it.
        EXPECT_EQ(before.facets, polytope.facet_count);
        EXPECT_EQ(before.estimated, polytope.estimated_count);
        EXPECT_GT(before.facets, 0);
        // The writer leaves the store as it found it.
        expect_same(before, take_snapshot());
        EXPECT_EQ(read_set("out.chs"), set_start_body);
        expect_same(before, take_snapshot());
        // The header travels unchanged.
        std::string in = read_bytes("in.chs"), out = read_bytes("out.chs");
        EXPECT_EQ(out.substr(0, in.size()), in);
        // The separator follows directly after the copied header, with no byte in between.
        EXPECT_EQ(out[in.size()], '\x1A');
    }
}

// Flips one bit in one stored float after another and reads the file again. Damage to a facet
// value must be refused through the checksum, while a changed point coordinate passes, because
// points are outside the sum.
TEST_F(SetWrite, ChecksumCoversEveryFacetValueAndNoPoint)
{
    write_input({"A", "B", "C"});
    refine_and_write(cut_simplex(), 6);
    const long F = polytope.facet_count, k = crit_count;
    // The file's point count is the support points plus the vertices, so the vertices are added by
    // walking their list.
    long V = polytope.estimated_count;
    for (vertex* v = polytope.vertex_list; v; v = v->next) V++;
    const std::string good = read_bytes("out.chs");
    const size_t body = read_bytes("in.chs").size() + 1;
    // The terms are the 28 fixed bytes, k + 2 floats per facet, k floats per point, a 16-bit owner
    // per point and one incidence word per facet. One word is enough because the limit of 6 keeps
    // the identifiers below 33.
    ASSERT_EQ(good.size(), body + 28 + 4 * F * (k + 2) + 4 * V * k + 2 * V + 4 * F);
    for (long i = 0; i < F * (k + 2) + V * k; i++) {
        std::string bad = good;
        // Bit 8 of value i: the halved values lose their lowest bit to the shift, so that bit
        // alone is outside the sum.
        bad[body + 28 + 4 * i + 1] ^= 0x01;
        write_bytes("bad.chs", bad);
        int16_t r = 0;
        captured_stdout([&] { r = read_set("bad.chs"); });
        if (i < F * (k + 2)) {
            EXPECT_EQ(r, set_failed) << "facet value " << i;
        } else {
            // A flipped coordinate bit still gives a finite number, so the other checks of the
            // body hold as well.
            EXPECT_EQ(r, set_start_body) << "point value " << i - F * (k + 2);
        }
    }
}

// Only a dot inside the last path part, and not at its start, begins an extension: "dir.v2/set"
// gets ".bak" appended because its dot belongs to the directory, and ".chs" because the dot opens
// the name. In "a.b.chs" only the last piece is replaced.
TEST_F(SetWrite, BackupNameUsesTheLastDotOfTheOwnName)
{
    struct Case {
        const char* path;
        const char* backup;
    } cases[] = {
        {"inlabr9.chs", "inlabr9.bak"}, {"./inlabr9.chs", "./inlabr9.bak"},
        {"dir.v2/set", "dir.v2/set.bak"}, {"set", "set.bak"}, {"a.b.chs", "a.b.bak"},
        {".chs", ".chs.bak"}, {"../x/.hidden", "../x/.hidden.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[set_source_size];
        ASSERT_EQ(set_backup_name(c.path, out, sizeof out), 0);
        EXPECT_STREQ(out, c.backup);
    }
    char out[set_source_size];
    std::string long_name = std::string(36, 'x');   // 36 + ".bak" + NUL = 41 bytes
    EXPECT_EQ(set_backup_name(long_name.c_str(), out, sizeof out), -1);
    long_name.pop_back();
    // One character fewer makes 35 + 4 + 1 = 40 bytes, which just fits.
    EXPECT_EQ(set_backup_name(long_name.c_str(), out, sizeof out), 0);
}

TEST_F(SetWrite, OverwritingTheReadFileKeepsABackup)
{
    write_input({"A", "B", "C"});
    ASSERT_EQ(mkdir("sub", 0777), 0);
    const std::string header = set_header_text({"A", "B", "C"}, "m.mcd", "\r\n");
    write_bytes("sub/in.chs", header);
    // An older backup is in the way on purpose: it has to give way to the file being overwritten
    // now.
    write_bytes("sub/in.bak", "an older backup");
    ASSERT_EQ(read_set("./sub/in.chs"), set_start_plain);
    polytope.precision = 1e-4f;
    polytope.vertex_limit = 128;
    polytope.progress_level = 0;
    EXPECT_EQ(run_oracle(box3(), set_start_plain), approx_over);
    EXPECT_EQ(set_write("./sub/in.chs"), set_write_ok);
    EXPECT_EQ(read_bytes("sub/in.bak"), header);
    // From here on the header is taken from the backup, because the original path now holds the
    // newly written set.
    EXPECT_STREQ(set_source_name, "./sub/in.bak");
    std::string out = read_bytes("sub/in.chs");
    EXPECT_EQ(out.substr(0, header.size()), header);
    EXPECT_EQ(read_set("./sub/in.chs"), set_start_body);

    // A name without a "." gets ".bak" appended.
    write_bytes("plain", header);
    ASSERT_EQ(read_set("plain"), set_start_plain);
    // Nothing was refined, so this writes an empty store; the backup is made all the same.
    EXPECT_EQ(set_write("plain"), set_write_ok);
    EXPECT_EQ(read_bytes("plain.bak"), header);
}

// The names in the current directory, sorted.
std::vector<std::string> directory_names()
{
    std::vector<std::string> names;
    DIR* d = opendir(".");
    // If the directory cannot be opened, the loop ends at once and the list stays empty, which
    // then fails the caller's comparison instead of crashing.
    while (dirent* e = d ? readdir(d) : nullptr)
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    if (d) closedir(d);
    // readdir promises no order, so the names are sorted before they are compared with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SetWrite, TheReadFileUnderAnotherNameIsStillItself)
{
    // Spelled differently, the input is still the input: it keeps its backup and is never
    // emptied before its header was copied.
    write_input({"A", "B", "C"});
    const std::string header = read_bytes("in.chs");
    ASSERT_EQ(read_set("in.chs"), set_start_plain);
    polytope.precision = 1e-4f;
    polytope.vertex_limit = 128;
    polytope.progress_level = 0;
    ASSERT_EQ(run_oracle(box3(), set_start_plain), approx_over);
    snapshot written = take_snapshot();
    // "./in.chs" and "in.chs" differ as strings but name one file, so comparing the spellings
    // would not be enough to notice the overwrite.
    ASSERT_EQ(set_write("./in.chs"), set_write_ok);
    EXPECT_EQ(read_bytes("in.bak"), header);
    // The backup's name is built from the path as it was read, not from the spelling given to
    // set_write, which would have given "./in.bak".
    EXPECT_STREQ(set_source_name, "in.bak");
    ASSERT_EQ(read_set("in.chs"), set_start_body);
    expect_same(take_snapshot(), written);
    // The exact list also shows that no temporary file is left after a successful write.
    EXPECT_EQ(directory_names(), (std::vector<std::string>{"in.bak", "in.chs", "m.mcd"}));
}

// The store expects three criterion lines, but the source now has two, so the copy of the header
// fails. Two targets are tried: an ordinary file, which must keep its old content, and a FIFO,
// which must stay a FIFO and not be replaced by a regular file.
TEST_F(SetWrite, AFailedWriteLeavesTheTargetAsItWas)
{
    write_input({"A", "B", "C"});
    ASSERT_EQ(read_set("in.chs"), set_start_plain);
    // The source loses a header line after it was read, so the copy fails half-way.
    write_bytes("in.chs", set_header_text({"A", "B"}));
    write_bytes("out.chs", "the old set");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // A reader of our own, so that opening the FIFO for writing does not wait for one.
    int reader = open("pipe", O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const char* target : {"out.chs", "pipe"}) {
        SCOPED_TRACE(target);
        std::string out = captured_stdout([&] { EXPECT_EQ(set_write(target), set_write_failed); });
        EXPECT_EQ(out, "File format is not correct");
        EXPECT_EQ(set_last_failure.message, set_msg_format);
    }
    close(reader);
    EXPECT_EQ(read_bytes("out.chs"), "the old set");
    struct stat st;
    // lstat looks at the directory entry itself, so a link put in place of the FIFO would be
    // noticed too.
    ASSERT_EQ(lstat("pipe", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Nothing half-written stays behind.
    EXPECT_EQ(directory_names(), (std::vector<std::string>{"in.chs", "m.mcd", "out.chs", "pipe"}));
}

// A backup belongs to overwriting the file that was read. With another target the input keeps its
// bytes, and neither name gets a ".bak".
TEST_F(SetWrite, WritingElsewhereLeavesTheInputAlone)
{
    write_input({"A", "B", "C"});
    const std::string in = read_bytes("in.chs");
    refine_and_write(box3(), 128);
    EXPECT_EQ(read_bytes("in.chs"), in);
    EXPECT_FALSE(file_exists("in.bak"));
    EXPECT_FALSE(file_exists("out.bak"));
}

// Without a line end the separator would stick to the last criterion name. The writer adds one in
// the style of the other lines, here CR LF, so the 3 bytes after the old header are CR, LF and
// 0x1A.
TEST_F(SetWrite, LastHeaderLineWithoutLineEndGetsOne)
{
    const std::string header = std::string(set_magic) + "\r\nm.mcd\r\n1\r\nA";
    write_bytes("in.chs", header);
    write_bytes("m.mcd", description_text({{"A", 1}}));
    ASSERT_EQ(read_set("in.chs"), set_start_plain);
    ASSERT_EQ(set_write("out.chs"), set_write_ok);
    std::string out = read_bytes("out.chs");
    EXPECT_EQ(out.substr(0, header.size() + 3), header + "\r\n\x1A");
    EXPECT_EQ(read_set("out.chs"), set_start_body);
}

TEST_F(SetWrite, FailuresAreReported)
{
    // The writer needs the source for its header, so a name that cannot be opened fails before
    // anything is written.
    strcpy(set_source_name, "$$$");
    std::string out = captured_stdout([] { EXPECT_EQ(set_write("out.chs"), set_write_failed); });
    EXPECT_EQ(out, "Could not open file $$$");

    write_input({"A", "B", "C"});
    ASSERT_EQ(read_set("in.chs"), set_start_plain);
    out = captured_stdout([] { EXPECT_EQ(set_write("nodir/out.chs"), set_write_failed); });
    EXPECT_EQ(out, "Could not open file nodir/out.chs");

    // The source lost a header line since it was read.
    write_bytes("in.chs", set_header_text({"A", "B"}));
    out = captured_stdout([] { EXPECT_EQ(set_write("out.chs"), set_write_failed); });
    EXPECT_EQ(out, "File format is not correct");
    EXPECT_FALSE(file_exists("out.chs"));

    // A full disk is a failure, not a success.
    write_input({"A", "B", "C"});
    ASSERT_EQ(read_set("in.chs"), set_start_plain);
    // On Linux, writing to this device fails with "no space left". The error may surface only when
    // buffered data is flushed, so the writer has to check that as well; where the device does not
    // exist the step is skipped.
    if (file_exists("/dev/full")) {
        out = captured_stdout([] { EXPECT_EQ(set_write("/dev/full"), set_write_failed); });
        EXPECT_EQ(out, "Disk full");
    }

    // Counts beyond the file's 16-bit fields: the failure names the count, no file is left.
    polytope.top_count = 40000;
    out = captured_stdout([] { EXPECT_EQ(set_write("out.chs"), set_write_failed); });
    EXPECT_EQ(out, "Data are incorrect");
    EXPECT_STREQ(set_last_failure.detail, "40000 vertex identifiers");
    EXPECT_FALSE(file_exists("out.chs"));
    // The count has no identifiers behind it, so it is put back before TearDown frees the store.
    polytope.top_count = 0;
}

// Builds a store by hand in which an identifier has been issued but its vertex is not yet there.
// The file must hold only the words of the 96 identifiers in use, 3 per facet, and reading it must
// bring last_word back to 2.
TEST_F(SetWrite, PendingIdentifierWordIsLeftOut)
{
    write_input({"A", "B"});
    ASSERT_EQ(read_set("in.chs"), set_start_plain);
    // 96 identifiers issued, the 97th pending for a vertex not yet added: it opened word 3.
    for (int i = 0; i < 96; i++) ASSERT_EQ(incidence_new_id(), approx_ok);
    polytope.top_count = 96;
    ASSERT_EQ(facet_new(&polytope.spare_facet), approx_ok);
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    polytope.facet_list->next = 0;
    // With k = 2 this is estimate 0, offset 0 and the normal (1, 0), a finite facet that the body
    // checks accept.
    for (int i = 0; i < 4; i++) polytope.facet_list->coef[i] = i == 2 ? 1.0f : 0.0f;
    // Sets the first and the last identifier of each word, so a lost or shifted word would show.
    for (int w = 0; w < 3; w++) polytope.facet_list->incidence[w] = 0x80000001u;
    ASSERT_EQ(incidence_new_id(), approx_ok);
    polytope.id_pending = 1;
    // 96 identifiers fill the words 0 to 2 exactly, so the 97th is the first one in word 3.
    ASSERT_EQ(polytope.last_word, 3);
    float* x = point_new();
    x[0] = 0;
    x[1] = 0;
    ASSERT_EQ(vertex_new(x), approx_ok);
    ASSERT_EQ(set_write("out.chs"), set_write_ok);
    polytope.id_pending = 0;
    const size_t body = read_bytes("in.chs").size() + 1;
    // The sum after the header is 28 + 16 + 8 + 2 + 12 = 66 bytes: four facet floats, one vertex
    // with its owner, and three words. Writing the pending word would make it 70.
    EXPECT_EQ(read_bytes("out.chs").size(), body + 28 + 4 * 4 + 4 * 2 + 2 + 4 * 3);
    ASSERT_EQ(read_set("out.chs"), set_start_body);
    EXPECT_EQ(polytope.top_count, 96);
    EXPECT_EQ(polytope.last_word, 2);
    EXPECT_EQ(polytope.facet_list->incidence[2], 0x80000001u);
}

TEST_F(SetWrite, FlatSetStillStoresEveryFacet)
{
    write_input({"A", "B", "C"});
    ASSERT_EQ(read_set("in.chs"), set_start_plain);
    polytope.precision = 1e-4f;
    polytope.vertex_limit = 128;
    polytope.progress_level = 0;
    // All four points have z = 0, so the polytope is a square without volume and the run ends with
    // approx_not_bodily.
    std::vector<std::vector<float>> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    ASSERT_EQ(run_oracle(flat, set_start_plain), approx_not_bodily);
    // The axis pair is in front; the facets set aside meanwhile hang off detached_list.
    ASSERT_NE(polytope.axis_facet, nullptr);
    // The expected count is one for the front plus the facets on detached_list; a writer that
    // followed facet_list alone could miss the latter.
    long facets = 1;
    for (facet* f = polytope.detached_list; f; f = f->next) facets++;
    ASSERT_EQ(set_write("out.chs"), set_write_ok);
    std::vector<std::vector<float>> vertices;
    // The vertices are copied now, because reading the file replaces the store.
    for (vertex* v = polytope.vertex_list; v; v = v->next) vertices.emplace_back(v->coords, v->coords + 3);
    ASSERT_EQ(read_set("out.chs"), set_start_body);
    EXPECT_EQ(polytope.facet_count, facets);
    for (facet* f = polytope.facet_list; f; f = f->next) {
        // Facets marked as ideal are left out of the distance check.
        if (f->coef[0] == ideal_mark) continue;
        // No vertex may lie outside a stored facet by more than rounding: the distance is positive
        // on the outer side, so it is bounded from above only.
        for (auto& v : vertices) EXPECT_LE(facet_distance(f->coef, v.data()), 1e-5);
    }
}

// Checks the smallest and largest coordinate per criterion against the box, whose sides are 1, 2
// and 3, and then the refusals.
TEST_F(SetWrite, RangesOverTheStoredPoints)
{
    write_input({"A", "B", "C"});
    refine_and_write(box3(), 128);
    float lo[5], hi[5];
    ASSERT_EQ(set_ranges("out.chs", lo, hi, 5), set_ranges_ok);
    EXPECT_EQ(lo[0], 0.0f);
    EXPECT_EQ(hi[0], 1.0f);
    EXPECT_EQ(hi[1], 2.0f);
    EXPECT_EQ(hi[2], 3.0f);
    // Slots beyond the file's three criteria keep the start values of an empty range, 1e10 below
    // and -1e10 above.
    EXPECT_EQ(lo[3], 1e10f);
    EXPECT_EQ(hi[4], -1e10f);
    EXPECT_EQ(set_ranges("missing.chs", lo, hi, 5), set_ranges_no_file);
    // A header-only file has no points to give ranges, so it is refused, unlike in set_read, which
    // starts from it.
    EXPECT_EQ(set_ranges("in.chs", lo, hi, 5), set_ranges_bad);
    // Room for 2 criteria is too little for the 3 in the file.
    EXPECT_EQ(set_ranges("out.chs", lo, hi, 2), set_ranges_bad);
    std::string cut = read_bytes("out.chs");
    // The last 3 bytes belong to the final incidence word, so the points themselves are complete
    // and the file is still refused.
    write_bytes("cut.chs", cut.substr(0, cut.size() - 3));
    EXPECT_EQ(set_ranges("cut.chs", lo, hi, 5), set_ranges_bad);
}

}  // namespace
