// gorix4m's readers: the set data block from binary set files and the plain-text variant, and
// the description block from model descriptions.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "set_fixture.h"
#include "setfile/set_viz.h"

namespace {

using SetViz = SetFileTest;

// Each case puts a different header before the same triangle body, so one set of expectations
// serves them all. In the last case the text after the magic and the sign in "B -" must both be
// dropped.
TEST_F(SetViz, BinarySetFileAsStored)
{
    struct Case {
        const char* id;
        std::string header;
    } cases[] = {
        {"lf", set_header_text({"A +", "B"}, "model.mcd")},
        // Criterion lines without a sign and CR LF ends: the body still starts right after the
        // separator.
        {"crlf-unsigned", set_header_text({"A", "B"}, "model.mcd", "\r\n")},
        {"magic-prefix", std::string(set_magic) + "#more\nmodel.mcd\n2\nA\nB -\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        write_bytes("s.chs", c.header + "\x1A" + body_text(triangle_body()));
        set_data d = {};
        char base[set_base_size];
        // A failure here has to stop the test, because the lines below index the arrays that the
        // reader allocates.
        ASSERT_EQ(read_set_file("s.chs", &d, base), set_viz_ok);
        // The base comes from the model line in the header, cut before ".mcd", and not from the
        // name s.chs.
        EXPECT_STREQ(base, "model");
        EXPECT_EQ(d.crit_count, 2);
        EXPECT_STREQ(d.names[0], "A");
        EXPECT_STREQ(d.names[1], "B");
        EXPECT_EQ(d.facet_count, 3);
        EXPECT_EQ(d.point_count, 4);
        EXPECT_EQ(d.top_count, 3);
        EXPECT_EQ(d.word1, 1);
        // rows: coefficient of criterion 0, of criterion 1, constant term
        EXPECT_FLOAT_EQ(d.facets[0 * 3 + 1], -1.0f);
        EXPECT_FLOAT_EQ(d.facets[1 * 3 + 2], -1.0f);
        // Facets are stored row by row, crit_count + 1 numbers each. With two criteria the third
        // row starts at 2 * 3 = 6.
        EXPECT_FLOAT_EQ(d.facets[2 * 3 + 0], -0.70710678f);
        EXPECT_FLOAT_EQ(d.estimates[0], 0.35355339f);
        EXPECT_EQ(d.points[0 * 4 + 1], 1.0f);
        // Points are stored by criterion, with point_count values in each row: 1 * 4 + 3 = 7 is
        // the second criterion of the fourth point.
        EXPECT_EQ(d.points[1 * 4 + 3], 0.75f);
        EXPECT_NE(strchr(d.stamp, '/'), nullptr);
        EXPECT_EQ(d.stamp[strlen(d.stamp) - 1], '\n');
        set_data_free(&d);
    }
}

// Every refusal must leave facets null, and each kind of failure has its own code: a file of no
// bytes is empty, while a header without a body is bad.
TEST_F(SetViz, BinaryFailures)
{
    // The separator is included here, so the cases can append this straight to a header.
    const std::string body = "\x1A" + body_text(triangle_body());
    body_plan damaged = triangle_body();
    damaged.own_checksum = true;
    damaged.checksum = 7;
    // A facet value damaged into one that is not finite is a checksum failure all the same.
    body_plan not_finite = triangle_body();
    // The checksum is that of the undamaged body, so the mismatch comes from the facet value
    // changed below.
    not_finite.own_checksum = true;
    not_finite.checksum = checksum_of(triangle_body());
    not_finite.facets[3][1] = -INFINITY;
    struct Case {
        const char* id;
        std::string bytes;
        int16_t result;
    } cases[] = {
        {"empty", "", set_viz_empty},
        {"header-only", set_header_text({"A", "B"}), set_viz_bad},
        {"checksum", set_header_text({"A", "B"}) + "\x1A" + body_text(damaged), set_viz_checksum},
        {"checksum-not-finite", set_header_text({"A", "B"}) + "\x1A" + body_text(not_finite), set_viz_checksum},
        {"truncated", (set_header_text({"A", "B"}) + body).substr(0, 70), set_viz_bad},
        {"long-line-1", std::string(set_magic) + std::string(60, ' ') + "\nm.mcd\n2\nA\nB\n" + body, set_viz_bad},
        {"name-10", set_header_text({"A", "Bcdefghijk"}) + body, set_viz_bad},
        {"k-11", std::string(set_magic) + "\nm.mcd\n11\n", set_viz_bad},
        {"dot-path", set_header_text({"A", "B"}, "./outputr9.mcd") + body, set_viz_ok},
        {"base-too-long", set_header_text({"A", "B"}, "abcdefghijk.mcd") + body, set_viz_bad},
    };
    // The cases fix the length limits: a ten-character criterion name is refused, and a base of
    // eleven characters is refused while "./outputr9", with ten, passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        write_bytes("s.chs", c.bytes);
        set_data d = {};
        char base[set_base_size];
        EXPECT_EQ(read_set_file("s.chs", &d, base), c.result);
        if (c.result != set_viz_ok) {
            EXPECT_EQ(d.facets, nullptr);
        } else {
            // Only dot-path succeeds, so its base is written out here; another successful case
            // would need its own expected base. The leading "./" is kept and only the extension
            // goes.
            EXPECT_STREQ(base, "./outputr9");
        }
        // This runs after failed reads too, so freeing must cope with a structure whose facets are
        // null.
        set_data_free(&d);
    }
    set_data d = {};
    char base[set_base_size];
    EXPECT_EQ(read_set_file("missing.chs", &d, base), set_viz_no_file);
}

TEST_F(SetViz, PlainTextVariant)
{
    // The second line starts with the criterion and facet counts and ends with the value expected
    // in min_extent. Of the four numbers in the facet line, the first three go to facets and the
    // last to estimates.
    const std::string good =
        "a plain set\n2 1 1 2 1 2 9e-6 1e6\nA\nB\n"
        "0.6 0.8 -1.0 0.25\n"   // normal 1, normal 2, offset, estimate of the one facet
        "0 1\n1 0.5\n";         // coordinates: criterion 1 of both points, then criterion 2
    struct Case {
        const char* id;
        std::string text;
        int16_t result;
    } cases[] = {
        {"good", good, set_viz_ok},
        {"truncated", good.substr(0, good.size() - 5), set_viz_bad},
        {"nan", "x\n2 1 1 2 1 2 9e-6 1e6\nA\nB\nnan 0.8 -1 0.25\n0 1\n1 0.5\n", set_viz_bad},
        {"k-zero", "x\n0 1 1 2 1 2 9e-6 1e6\n", set_viz_bad},
        {"counts-short", "x\n2 1 1\nA\nB\n", set_viz_bad},
        {"rule", "x\n2 1 0 2 1 2 9e-6 1e6\nA\nB\n0.6 0.8 -1 0.25\n0 1\n1 0.5\n", set_viz_bad},
        {"facets-huge", "x\n2 40000 1 2 1 2 9e-6 1e6\nA\nB\n", set_viz_bad},
        {"name-10", "x\n1 0 1 0 1 0 9e-6 1e6\nAbcdefghij\n", set_viz_bad},
    };
    // Dropping five bytes from the good text leaves its last line as "1", so one coordinate is
    // missing. The nan case needs a check beyond parsing, as C's number conversions accept that
    // word.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        write_bytes("plain.chs", c.text);
        set_data d = {};
        char base[set_base_size];
        ASSERT_EQ(read_set_file("plain.chs", &d, base), c.result);
        if (c.result == set_viz_ok) {
            // This variant has no model line, so the base is taken from the name of the file
            // itself.
            EXPECT_STREQ(base, "plain");
            EXPECT_EQ(d.crit_count, 2);
            EXPECT_EQ(d.facet_count, 1);
            EXPECT_EQ(d.point_count, 2);
            EXPECT_FLOAT_EQ(d.facets[1], 0.8f);
            EXPECT_FLOAT_EQ(d.facets[2], -1.0f);
            EXPECT_FLOAT_EQ(d.estimates[0], 0.25f);
            // Index 1 * 2 + 1 = 3 is the second criterion of the second point, the same layout as
            // in the binary form.
            EXPECT_FLOAT_EQ(d.points[3], 0.5f);
            EXPECT_FLOAT_EQ(d.min_extent, 1e6f);
        }
        set_data_free(&d);
    }
}

// Lines starting with "!" are skipped wherever they stand, even between the first line and the
// title. Entries then take two lines each, values and description, up to the "-" line.
TEST_F(SetViz, CriteriaFileEntries)
{
    const std::string text =
        "free text\n! a comment\nRegion model title that is longer than thirty chars\n!\n"
        "Sign Col Name (Unit) Dec Scale\n"
        "c+  1  Income    (per cent of max) .1  6.369427\n"
        "Farmers' income, in per cent of the largest attainable value\n"
        "c-  3  Sick      (cases)  .25 1.0\n"
        "Morbidity\n"
        "x   2  Flat      ()  .0 10\n"
        "\n"
        "-\n! before the last line\nSick modelr9.dat\n";
    write_bytes("d.mcd", text);
    crit_description d = {};
    ASSERT_EQ(read_criteria_file("d.mcd", &d), set_viz_ok);
    // Overlong texts are cut, not refused: the title to 30 characters, the unit to 10 and the
    // description to 38.
    EXPECT_STREQ(d.title, "Region model title that is lon");
    ASSERT_EQ(d.entry_count, 3);
    EXPECT_EQ(d.entries[0].better, '+');
    EXPECT_EQ(d.entries[0].column, 1);
    EXPECT_STREQ(d.entries[0].name, "Income");
    EXPECT_STREQ(d.entries[0].unit, "per cent o");
    EXPECT_STREQ(d.entries[0].decimals, ".1");
    EXPECT_FLOAT_EQ(d.entries[0].scale, 6.369427f);
    EXPECT_STREQ(d.entries[0].text, "Farmers' income, in per cent of the la");
    EXPECT_EQ(d.entries[1].better, '-');
    // The decimals stay text and are cut to two characters, so ".25" becomes ".2".
    EXPECT_STREQ(d.entries[1].decimals, ".2");
    // An entry marked with neither + nor - is still kept, with 0 as its direction.
    EXPECT_EQ(d.entries[2].better, 0);
    EXPECT_STREQ(d.entries[2].unit, "");
    // The blank line after Flat counts as its description; skipping it would put the pairs out of
    // step.
    EXPECT_STREQ(d.entries[2].text, "");
    // The last line names Sick, the second entry. The position counts entries from 1, so it is
    // neither the array index 1 nor the column number 3.
    EXPECT_EQ(d.named_position, 2);
    crit_description_free(&d);
}

// The "-" line is optional, since the end of the file also ends the list, but an entry without its
// description is refused. A name of ten characters and a line of 300 are refused, where a
// moderately long description would be cut.
TEST_F(SetViz, CriteriaFileFailures)
{
    const std::string head = "l1\ntitle\nheadings\n";
    struct Case {
        const char* id;
        std::string text;
        int16_t result;
        int entries;
    } cases[] = {
        {"no-dash-line", head + "c+ 1 A (u) .1 1\nA\n", set_viz_ok, 1},
        {"odd-lines", head + "c+ 1 A (u) .1 1\nA\nc+ 2 B (u) .1 1\n-\n", set_viz_bad, 0},
        {"no-scale", head + "c+ 1 A (u) .1\nA\n-\n", set_viz_bad, 0},
        {"no-unit", head + "c+ 1 A u .1 1\nA\n-\n", set_viz_bad, 0},
        {"unclosed-unit", head + "c+ 1 A (u .1 1\nA\n-\n", set_viz_bad, 0},
        {"column-word", head + "c+ one A (u) .1 1\nA\n-\n", set_viz_bad, 0},
        {"name-10", head + "c+ 1 Abcdefghij (u) .1 1\nA\n-\n", set_viz_bad, 0},
        {"long-line", head + "c+ 1 A (u) .1 1\n" + std::string(300, 'd') + "\n-\n", set_viz_bad, 0},
        {"too-short", "l1\n", set_viz_bad, 0},
        {"empty", "", set_viz_bad, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        write_bytes("d.mcd", c.text);
        crit_description d = {};
        EXPECT_EQ(read_criteria_file("d.mcd", &d), c.result);
        // A failure reports no entries even when some were read before it: in odd-lines the entry
        // A is complete, yet the count must be 0.
        EXPECT_EQ(d.entry_count, c.entries);
        crit_description_free(&d);
    }
    crit_description d = {};
    EXPECT_EQ(read_criteria_file("missing.mcd", &d), set_viz_no_file);
}

}  // namespace
