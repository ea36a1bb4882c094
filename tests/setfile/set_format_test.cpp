// The shared pieces of the set-file format: whole-line reading, header parsing (kelvo's exact
// magic and gorix4m's prefix), the checksum and the checks of the body parser.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "set_fixture.h"
#include "setfile/set_format.h"

namespace {

// The bytes go through a temporary file opened in binary mode, so "\r\n", NUL and 0x1A reach the
// parser unchanged, and the rewind puts the position back at the first byte. The caller closes the
// stream, which also deletes the file.
FILE* memory_file(const std::string& bytes)
{
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

// A result counts the line end too: "ab\r\n" gives 4, "cd" at the end of the file gives 2, and 0
// means that nothing was left to read. An empty line therefore gives 1 or 2 and cannot be taken
// for the end of the file.
TEST(SetLine, WholeLinesWithEitherEnd)
{
    struct Case {
        const char* id;
        std::string bytes;
        // The limit leaves the line end out: with max 5, five characters and "\r\n" pass with
        // result 7, while six characters are refused whether or not an end follows.
        int max;
        std::vector<int> results;      // successive set_read_line results
        std::vector<std::string> cut;  // the lines after set_line_cut, for results > 0
    } cases[] = {
        {"lf", "ab\ncd\n", 79, {3, 3, 0}, {"ab", "cd"}},
        {"crlf", "ab\r\ncd\r\n", 79, {4, 4, 0}, {"ab", "cd"}},
        {"no-end", "ab\ncd", 79, {3, 2, 0}, {"ab", "cd"}},
        {"empty-lines", "\n\r\n", 79, {1, 2, 0}, {"", ""}},
        {"exactly-max", std::string(5, 'x') + "\r\n", 5, {7, 0}, {"xxxxx"}},
        {"one-over", std::string(6, 'x') + "\n", 5, {set_line_long}, {}},
        {"one-over-crlf", std::string(6, 'x') + "\r\n", 5, {set_line_long}, {}},
        {"one-over-at-eof", std::string(6, 'x'), 5, {set_line_long}, {}},
        {"nul-byte", std::string("a\0b\n", 4), 79, {set_line_long}, {}},
        {"lone-cr-kept", "a\rb\n", 79, {4, 0}, {"a\rb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FILE* f = memory_file(c.bytes);
        char buf[set_line_size];
        size_t line = 0;
        // The index into `cut` moves on only after a positive result, so the end of the file and a
        // refused line have no entry there.
        for (int want : c.results) {
            int r = set_read_line(f, buf, sizeof buf, c.max);
            ASSERT_EQ(r, want);
            if (r > 0) {
                set_line_cut(buf);
                EXPECT_EQ(std::string(buf), c.cut[line++]);
            }
        }
        fclose(f);
    }
}

TEST(SetLine, LongLineNeverOverrunsTheBuffer)
{
    FILE* f = memory_file(std::string(5000, 'y') + "\n");
    char buf[set_line_size + 8];
    // Eight guard bytes follow the size that set_read_line is told about; one of them changed
    // would show a write past the end.
    memset(buf, 'G', sizeof buf);
    EXPECT_EQ(set_read_line(f, buf, set_line_size, set_line_max), set_line_long);
    for (size_t i = set_line_size; i < sizeof buf; i++) EXPECT_EQ(buf[i], 'G');
    fclose(f);
}

// A call moves the text pointer past the token it took, so repeated calls walk along the string
// until 0. In 4 bytes three characters and the NUL fit; "four" would need 5, which gives -1 and an
// empty `out` instead of the shortened word "fou".
TEST(SetToken, TokensFitOrAreRefused)
{
    const char* s = "  one\ttwo  ";
    char out[4];
    EXPECT_EQ(set_next_token(&s, out, sizeof out), 3);
    EXPECT_STREQ(out, "one");
    EXPECT_EQ(set_next_token(&s, out, sizeof out), 3);
    EXPECT_STREQ(out, "two");
    EXPECT_EQ(set_next_token(&s, out, sizeof out), 0);
    const char* t = "four";
    EXPECT_EQ(set_next_token(&t, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
}

TEST(SetHeader, ParsesLinesSignsAndLimits)
{
    const std::string magic = set_magic;
    struct Case {
        const char* id;
        std::string text;
        // With 1 the magic may be followed by a blank and more text, as set_header_text writes it,
        // but not by a glued "x"; with 0 it is enough that the line begins with the magic.
        int exact;
        int16_t result;
        int k;
        // Only the first character after the name decides: "+better" gives 1 and "-x" gives -1,
        // while a line with a bare name gives 0.
        std::vector<int> signs;
        const char* after;   // what must follow the header (the body starts there)
    } cases[] = {
        {"signs", set_header_text({"A +", "B -", "C"}) + "\x1A", 1, set_header_ok, 3, {1, -1, 0}, "\x1A"},
        // A criterion line without a sign must not swallow the next name.
        {"unsigned-lines", set_header_text({"A", "B", "C"}) + "\x1Arest", 1, set_header_ok, 3, {0, 0, 0}, "\x1Arest"},
        {"crlf", set_header_text({"A", "B +"}, "m.mcd", "\r\n") + "\x1A", 1, set_header_ok, 2, {0, 1}, "\x1A"},
        {"plus-token", set_header_text({"A +better", "B -x"}), 1, set_header_ok, 2, {1, -1}, ""},
        {"last-line-at-eof", magic + "\nm.mcd\n1\nA", 1, set_header_ok, 1, {0}, ""},
        {"magic-glued-kelvo", magic + "x\nm.mcd\n1\nA\n", 1, set_header_magic, 0, {}, ""},
        {"magic-glued-gorix4m", magic + "x\nm.mcd\n1\nA\n", 0, set_header_ok, 1, {0}, ""},
        {"wrong-magic", "*QUORVALIS#CHS-file#3.0*\nm.mcd\n1\nA\n", 1, set_header_magic, 0, {}, ""},
        {"empty-file", "", 1, set_header_magic, 0, {}, ""},
        {"k-zero", magic + "\nm.mcd\n0\n", 1, set_header_few, 0, {}, ""},
        {"k-negative", magic + "\nm.mcd\n-2\n", 1, set_header_few, 0, {}, ""},
        {"k-too-large", magic + "\nm.mcd\n11\n", 1, set_header_bad, 0, {}, ""},
        {"k-absurd", magic + "\nm.mcd\n99999999999999999999\n", 1, set_header_bad, 0, {}, ""},
        {"k-not-number", magic + "\nm.mcd\n3x\nA\nB\nC\n", 1, set_header_bad, 0, {}, ""},
        {"missing-criterion", magic + "\nm.mcd\n3\nA\nB\n", 1, set_header_bad, 0, {}, ""},
        {"empty-criterion", magic + "\nm.mcd\n2\nA\n\n", 1, set_header_bad, 0, {}, ""},
        {"name-9", set_header_text({"ABCDEFGHI"}), 1, set_header_ok, 1, {0}, ""},
        {"name-10", set_header_text({"ABCDEFGHIJ"}), 1, set_header_bad, 0, {}, ""},
        {"line-79", set_header_text({"A " + std::string(77, '+')}), 1, set_header_ok, 1, {1}, ""},
        {"line-80", set_header_text({"A " + std::string(78, '+')}), 1, set_header_bad, 0, {}, ""},
        {"no-description", magic + "\n\n1\nA\n", 1, set_header_bad, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FILE* f = memory_file(c.text);
        set_header h;
        ASSERT_EQ(set_header_read(f, &h, c.exact), c.result);
        // After a refusal the header's fields are not compared, so k and the signs of those cases
        // carry no expectation.
        if (c.result == set_header_ok) {
            EXPECT_EQ(h.crit_count, c.k);
            for (int t = 0; t < c.k; t++) EXPECT_EQ(h.signs[t], c.signs[t]) << t;
            EXPECT_STREQ(h.description, "m.mcd");
            std::string rest;
            int ch;
            while ((ch = getc(f)) != EOF) rest.push_back((char)ch);
            // The header reader has to stop right behind the last criterion line. If it read ahead
            // or took the 0x1A itself, set_body_read would start at the wrong byte.
            EXPECT_EQ(rest, c.after);
        }
        fclose(f);
    }
}

TEST(SetChecksum, AlternatesFullAndHalvedWords)
{
    // F = 1, k = 3: five values a, b, c, d, e give a + b/2 + c + d/2 + e (logical shifts).
    float v[5] = {1.5f, -2.0f, 3.25f, -0.0f, 1e6f};
    // The sum works on the bits of the floats, and the unsigned type makes the shift logical:
    // -2.0f is 0xC0000000 and halves to 0x60000000, with no sign bit copied in. The addition wraps
    // modulo 2^32.
    uint32_t u[5];
    memcpy(u, v, sizeof u);
    uint32_t want = u[0] + (u[1] >> 1) + u[2] + (u[3] >> 1) + u[4];
    EXPECT_EQ(set_checksum_add(0, v, 5, 0), want);
    // The alternation runs over the whole sequence, whatever pieces it is added in.
    uint32_t s = set_checksum_add(0, v, 2, 0);
    // The last argument is the place of the piece's first value in the whole sequence: 3.25f is
    // value 2, an even place, so it is added in full, and -0.0f after it is halved.
    s = set_checksum_add(s, v + 2, 3, 2);
    EXPECT_EQ(s, want);
}

// For k = 3 a facet's coef holds the estimate at 0, the offset at 1 and the normal at 2 to 4,
// while the file stores the normal first. File array 0 therefore maps to coef 2, and the last
// array, 4, to coef 0.
TEST(SetCoefOrder, FileArraysAreNormalThenOffsetThenEstimate)
{
    EXPECT_EQ(set_coef_of_array(0, 3), 2);
    EXPECT_EQ(set_coef_of_array(2, 3), 4);
    EXPECT_EQ(set_coef_of_array(3, 3), 1);
    EXPECT_EQ(set_coef_of_array(4, 3), 0);
}

// The body parser, fed with the separator and a body built from a plan.
int16_t parse_body(const std::string& body, int k, set_body* b)
{
    FILE* f = memory_file(std::string("\x1A") + body);
    int16_t r = set_body_read(f, (int16_t)k, b);
    fclose(f);
    return r;
}

TEST(SetBody, SoundBodyIsReadAsStored)
{
    set_body b;
    body_plan plan = triangle_body();
    ASSERT_EQ(parse_body(body_text(plan), 2, &b), set_body_ok);
    EXPECT_EQ(b.facet_count, 3);
    // Three vertices and one support point share the point arrays; the owner tells them apart.
    EXPECT_EQ(b.point_count, 4);
    EXPECT_EQ(b.top_count, 3);
    EXPECT_EQ(b.word_count, 1);
    EXPECT_EQ(b.checksum_stored, b.checksum_computed);
    // The arrays are flat, indexed by array * count + item: 2 * 3 + 0 is the offset of the first
    // of three facets.
    EXPECT_FLOAT_EQ(b.facets[2 * 3 + 0], -0.70710678f);
    EXPECT_FLOAT_EQ(b.points[1 * 4 + 3], 0.75f);
    // Owners count the facets from 1, so this is the first facet; -1 marks a vertex.
    EXPECT_EQ(b.owners[3], 1);
    // Identifier i has the bit 0x80000000 >> i, so 0xC0000000 puts the vertices 0 and 1, (0,0) and
    // (1,0), on the facet -y <= 0.
    EXPECT_EQ(b.incidence[2], 0xC0000000u);
    set_body_free(&b);
}

TEST(SetBody, NoBodyAtTheSeparatorOrRightAfterTheHeader)
{
    set_body b;
    FILE* f = memory_file("");
    EXPECT_EQ(set_body_read(f, 2, &b), set_body_none);
    fclose(f);
    // A lone separator counts as no body, unlike a body cut within its first fields, which is a
    // size failure in the next test.
    f = memory_file("\x1A");
    EXPECT_EQ(set_body_read(f, 2, &b), set_body_none);
    fclose(f);
}

TEST(SetBody, RefusesWhatDoesNotHold)
{
    using Plan = void (*)(body_plan&);
    using Bytes = void (*)(std::string&);
    // Each case damages the sound triangle in one of two ways. A plan change comes before
    // body_text, so counts and checksum are written to match it and only the rule under test is
    // broken; a byte change comes after it and can make the counts disagree with the length. In
    // "bit-beyond-tops" 0x10000000 is identifier 3, while 3 tops allow only 0 to 2.
    struct Case {
        const char* id;
        Plan plan;     // change of the body's content, or null
        Bytes bytes;   // change of the body's bytes, or null
        int16_t result;
        int bad_owner;
    } cases[] = {
        {"word1-not-1", [](body_plan& b) { b.word1 = 2; }, nullptr, set_body_counts, 0},
        {"tops-zero", [](body_plan& b) { b.tops = 0; b.incidence.clear(); }, nullptr, set_body_counts, 0},
        {"tops-negative", [](body_plan& b) { b.tops = -3; }, nullptr, set_body_counts, 0},
        {"points-zero", [](body_plan& b) { b.points = {{}, {}}; b.owners.clear(); }, nullptr, set_body_counts, 0},
        {"truncated", nullptr, [](std::string& s) { s.resize(s.size() - 1); }, set_body_size, 0},
        {"header-part", nullptr, [](std::string& s) { s.resize(10); }, set_body_size, 0},
        {"trailing-bytes", nullptr, [](std::string& s) { s += "xx"; }, set_body_size, 0},
        {"tops-absurd", [](body_plan& b) { b.tops = 32000; }, nullptr, set_body_size, 0},
        {"facets-absurd", nullptr, [](std::string& s) { s[0] = 0x7F; s[1] = 0x7F; }, set_body_size, 0},
        {"owner-beyond", [](body_plan& b) { b.owners[3] = 4; }, nullptr, set_body_owner, 4},
        {"owner-zero", [](body_plan& b) { b.owners[3] = 0; }, nullptr, set_body_owner, 0},
        {"owner-negative", [](body_plan& b) { b.owners[3] = -2; }, nullptr, set_body_owner, -2},
        {"two-points-one-facet", [](body_plan& b) { b.owners[2] = 1; }, nullptr, set_body_data, 0},
        {"bit-beyond-tops", [](body_plan& b) { b.incidence[0][1] |= 0x10000000u; }, nullptr, set_body_data, 0},
        {"nan-facet", [](body_plan& b) { b.facets[2][1] = NAN; }, nullptr, set_body_data, 0},
        {"inf-point", [](body_plan& b) { b.points[0][0] = INFINITY; }, nullptr, set_body_data, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        body_plan plan = triangle_body();
        if (c.plan) c.plan(plan);
        std::string text = body_text(plan);
        if (c.bytes) c.bytes(text);
        set_body b;
        EXPECT_EQ(parse_body(text, 2, &b), c.result);
        if (c.result == set_body_owner) {
            EXPECT_EQ(b.bad_owner, c.bad_owner);
        }
        // A refusal has to leave null pointers, because nobody calls set_body_free for a refused
        // body here.
        EXPECT_EQ(b.facets, nullptr);
        EXPECT_EQ(b.points, nullptr);
    }
}

TEST(SetBody, NoFacetsPassesTheConsistencyRule)
{
    body_plan plan;
    plan.k = 2;
    // With facets present, zero tops or a word1 other than 1 is refused; without facets these
    // zeros pass. The body is then just its 28 fixed bytes.
    plan.word1 = 0;
    plan.word2 = 0;
    plan.facets = {{}, {}, {}, {}};
    set_body b;
    ASSERT_EQ(parse_body(body_text(plan), 2, &b), set_body_ok);
    EXPECT_EQ(b.facet_count, 0);
    EXPECT_EQ(b.point_count, 0);
    set_body_free(&b);
}

}  // namespace
