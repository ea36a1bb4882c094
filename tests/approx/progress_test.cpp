// The progress display: the heading, the columns of the counter line, field updates, facet dumps.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "approx/approx.h"
#include "approx/progress.h"
#include "oracle.h"

namespace {

// Compares the text of the progress display with exact strings, then runs one refinement at each
// display level to show that the level changes only the output. The display reads its numbers from
// the global polytope, so the tests set fields there before they capture stdout. The capture
// helper takes a plain function pointer, so the lambdas given to it cannot capture locals and must
// work through globals.
std::string captured(void (*show)())
{
    testing::internal::CaptureStdout();
    show();
    return testing::internal::GetCapturedStdout();
}

// The values all differ, so a number printed in the wrong column is noticed.
void set_counters()
{
    polytope.discrepancy = 0.5f;
    polytope.facet_count = 12;
    polytope.top_count = 7;
    polytope.estimated_count = 3;
    polytope.all_est = 20;
    polytope.all_facets = 30;
}

TEST(approx_progress, heading_and_columns)
{
    // The language selects the heading text compared below; it is set back to 0 at the end because
    // it is global.
    polytope.approx_language = 1;
    EXPECT_EQ(captured([] { approx_progress(progress_heading); }),
              "   discrepancy   facets    tops   estim all_est all_facets\n");
    set_counters();
    std::string full = captured([] { approx_progress(progress_full); });
    //                  1             14   18   22  26   30  34   38  42   46  50
    EXPECT_EQ(full, "\r     0.5000000      12       7       3      20      30\n");

    // a field update rewrites only its own field on the current line
    captured([] { approx_progress(progress_heading); });
    std::string first = captured([] { approx_progress(progress_all_est); });
    // all_est "%5d" in columns 42-46
    EXPECT_EQ(first, "\r" + std::string(41, ' ') + "   20");
    polytope.all_est = 21;
    polytope.top_count = 8;
    std::string second = captured([] { approx_progress(progress_tops | progress_all_est); });
    // top_count in columns 26-30
    EXPECT_EQ(second, "\r" + std::string(25, ' ') + "    8" + std::string(11, ' ') + "   21");
    polytope.approx_language = 0;
}

TEST(approx_progress, facet_dump_prints_words_and_values)
{
    approx_reset(2);
    // The identifier opens word 0, which the facet needs before incidence[0] is written.
    ASSERT_EQ(incidence_new_id(), approx_ok);
    ASSERT_EQ(facet_new(&polytope.facet_list), approx_ok);
    facet* f = polytope.facet_list;
    f->incidence[0] = 0xA0000000u;
    float c[4] = {0.25f, -1.5f, 1, 0};
    // Two criteria take k + 2 = 4 values.
    for (int i = 0; i < 4; i++) f->coef[i] = c[i];
    std::string out = captured([] { facet_dump(polytope.facet_list); });
    // The word is printed in hexadecimal and each value is right-aligned in 12 columns.
    EXPECT_EQ(out, "\n A0000000        0.25        -1.5           1           0\n");
    approx_free();
}

// Every level runs to the same outcome; the display only adds output.
TEST(approx_progress, levels_do_not_change_the_run)
{
    body b = random_body("progress", 3, 25, 4u);
    int lps0 = 0;
    // Level 0 has to run first, because its call count is the reference for the others.
    for (int level = 0; level <= 3; level++) {
        SCOPED_TRACE(level);
        testing::internal::CaptureStdout();
        approx_reset(3);
        polytope.progress_level = (int16_t)level;
        polytope.facet_check = 1;
        polytope.precision = 1e-4f;
        polytope.vertex_limit = 0;
        for (int i = 0; i < 3; i++) approx_direction[i] = 0;
        int lps = 0;
        int16_t r = approx_step(approx_direction, approx_point, approx_start_plain);
        // The loop is written out here because run_refinement sets progress_level to 0.
        while (r == approx_solve) {
            const point_t& p = oracle_max(b, approx_direction);
            for (int i = 0; i < 3; i++) approx_point[i] = p[i];
            lps++;
            r = approx_step(approx_direction, approx_point, approx_point_ready);
        }
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, approx_over);
        if (level == 0) {
            lps0 = lps;
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(lps, lps0);
            EXPECT_NE(out.find(approx_message(approx_heading)), std::string::npos);
            // Counter lines begin with a carriage return, so without a final newline later output
            // would overwrite the last one.
            EXPECT_EQ(out.back(), '\n');
        }
        approx_free();
    }
    polytope.progress_level = 0;
}

}  // namespace
