// The goal file: each line's numbers rounded as the point panel shows them, written with "%e  "
// and CR LF; the lines of one pass of the main loop; a file that cannot be written.
#include <string.h>

#include "fixture.h"
#include "viz/goal_fix.h"
#include "viz/startup.h"
#include "viz/viz_set.h"

namespace {

class GoalFile : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        viz_tables_reset();
        startup_reset();
        goal_pass_start();
    }
    void TearDown() override
    {
        viz_tables_reset();
        startup_reset();
        InTempDir::TearDown();
    }
};

TEST_F(GoalFile, NumbersRoundedAsShownAndWrittenInTheirUnits)
{
    struct Case {
        const char* id;
        char decimals;
        float scale;
        float value;
        const char* text;
    } cases[] = {
        {"two-decimals", '2', 1, 12.345f, "1.235000e+01  \r\n"},
        {"scaled", '2', 100, 0.12345f, "1.235000e-01  \r\n"},
        {"negative-down", '1', 1, -3.125f, "-3.100000e+00  \r\n"},
        {"negative-half", '1', 1, -3.15f, "-3.200000e+00  \r\n"},
        {"income-scale", '1', 0.5f, 102.41f, "1.024000e+02  \r\n"},
        {"whole", '0', 1, 7.5f, "8.000000e+00  \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        viz.crit_table[0].decimals = c.decimals;
        viz.crit_table[0].scale = c.scale;
        char line[goal_line_max + 1];
        int len = goal_line(&c.value, 1, line);
        EXPECT_STREQ(line, c.text);
        EXPECT_EQ(len, (int)strlen(c.text));
    }
    for (int i = 0; i < 3; i++) {
        viz.crit_table[i].decimals = '2';
        viz.crit_table[i].scale = 1;
    }
    const float v[3] = {51.23f, 32, 7.5f};
    char line[goal_line_max + 1];
    goal_line(v, 3, line);
    EXPECT_STREQ(line, "5.123000e+01  3.200000e+01  7.500000e+00  \r\n");
}

TEST_F(GoalFile, LinesOfOnePassAndAFileThatCannotBeWritten)
{
    viz.crit_table[0].decimals = '1';
    viz.crit_table[0].scale = 1;
    viz.crit_table[1] = viz.crit_table[0];
    const float goals[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    for (const auto& g : goals) ASSERT_EQ(goal_file_add(g, 2), 0);
    EXPECT_EQ(read_text("fix_file.dat"),
              "1.000000e+00  2.000000e+00  \r\n3.000000e+00  4.000000e+00  \r\n"
              "5.000000e+00  6.000000e+00  \r\n");
    // A new pass starts the file anew.
    goal_pass_start();
    ASSERT_EQ(goal_file_add(goals[1], 2), 0);
    EXPECT_EQ(read_text("fix_file.dat"), "3.000000e+00  4.000000e+00  \r\n");
    // A goal file name that names a directory, or a directory that does not exist: the failure
    // is reported and the file keeps its last lines.
    ASSERT_EQ(mkdir("adir", 0755), 0);
    for (const char* name : {"adir", "nodir/fix.dat"}) {
        SCOPED_TRACE(name);
        strcpy(viz.goal_file_name, name);
        EXPECT_EQ(goal_file_add(goals[2], 2), -1);
    }
    strcpy(viz.goal_file_name, "fix_file.dat");
    EXPECT_EQ(read_text("fix_file.dat"), "3.000000e+00  4.000000e+00  \r\n");
}

}  // namespace
