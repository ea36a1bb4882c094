// The goal LP built in place: its sizes, its goal rows, the criterion columns' costs and sums,
// the untouched other columns, and the refusal of bad criterion columns and signs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "lp/goal_lp.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"

namespace {

struct goal_test : ::testing::Test {
    void SetUp() override
    {
        lp_verbosity = 0;
        lp_language = 1;
    }
    void TearDown() override { lp_free(); }
};

// 20 rows (12 inequalities), 6 structural columns: criterion columns 2, 4 and 6; column 6 has no
// coefficient in the model rows.
std::string write_goal_model(const char* path)
{
    FILE* f = fopen(path, "w");
    int nz = 0;
    std::string body;
    char buf[64];
    for (int j = 1; j <= 6; j++) {
        if (j != 6)
            for (int i = 1; i <= 20; i++)
                if ((i + j) % 3 == 0 || i == j) {
                    snprintf(buf, sizeof buf, "%d.5 %d ", j, i);
                    body += buf;
                    nz++;
                }
        snprintf(buf, sizeof buf, "%d 0\n", 10 + j);
        body += buf;
        nz++;
    }
    fprintf(f, "6 %d 20 12\n%s", nz, body.c_str());
    for (int i = 1; i <= 20; i++) fprintf(f, "%d %d\n", 10 * i, i <= 12 ? 0 : 1);
    fclose(f);
    return path;
}

TEST_F(goal_test, sizes_rows_and_costs)
{
    std::string path = write_goal_model("goal_test_model.dat");
    // The plain model, for comparing the columns afterwards.
    int16_t m0, n0, c0;
    ASSERT_EQ(lp_read_model(path.c_str(), &m0, &n0, &c0), lp_ok);
    int nz = lp.struct_elems;
    std::vector<std::vector<std::pair<int, double>>> plain(7);
    int j = 1;
    for (int p = 1; p <= nz; p++) {
        plain[j].push_back({lp.elem_row[p], lp.elem_value[p]});
        if (lp.elem_row[p] == 0) j++;
    }
    lp_free();

    const int16_t crit[3] = {2, 4, 6};
    const float s[3] = {1.0f, 1.0f, -1.0f};
    const float g[3] = {50.0f, 4.0f, 7.0f};
    int16_t m, n, c, nstruct;
    ASSERT_EQ(goal_read_model(path.c_str(), &m, &n, &c, &nstruct, 3, crit, s), lp_ok);
    remove(path.c_str());
    EXPECT_EQ(goal_held, 0);
    EXPECT_EQ(goal_added, 2);
    EXPECT_EQ(m, 23);
    EXPECT_EQ(n, 6 + 17);
    EXPECT_EQ(c, nz + 41);
    EXPECT_EQ(nstruct, 6);
    goal_build_lp(3, crit, g, s, (double)0.001f, m, nstruct);
    EXPECT_EQ(lp.factor_count, 0);

    // Goal rows: -y1 - u1 + u2 <= -50, -y2 - u1 + u2 <= -4, y3 - u1 + u2 <= 7.
    const double rhs[3] = {-50.0, -4.0, 7.0};
    for (int t = 0; t < 3; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(lp.rhs[20 + t], rhs[t]);
        EXPECT_EQ(lp.row_type[20 + t], 0);
        int col = crit[t];
        int first = abs(lp.col_start[col - 1]), end = abs(lp.col_start[col]) - 1;
        EXPECT_EQ(lp.elem_row[end - 1], 21 + t);    // the goal-row pair, last coefficient
        EXPECT_EQ(lp.elem_value[end - 1], -s[t]);
        EXPECT_EQ(lp.elem_value[end], s[t] > 0 ? 0.0010000000474974513 : -0.0010000000474974513);
        double sum = 0.0;
        for (int p = first; p < end - 1; p++) sum += lp.elem_value[p];
        EXPECT_DOUBLE_EQ(lp.col_sum[col - 1], sum - s[t]);
    }
    // Column 6 had no model coefficient: one coefficient, sum -s.
    EXPECT_EQ(abs(lp.col_start[6]) - abs(lp.col_start[5]), 2);
    EXPECT_EQ(lp.col_sum[5], 1.0);
    // u1 and u2.
    for (int a = 0; a < 2; a++) {
        int col = 7 + a;
        double v = a == 0 ? -1.0 : 1.0;
        int first = abs(lp.col_start[col - 1]);
        for (int t = 0; t < 3; t++) {
            EXPECT_EQ(lp.elem_row[first + t], 21 + t);
            EXPECT_EQ(lp.elem_value[first + t], v);
        }
        EXPECT_EQ(lp.elem_row[first + 3], 0);
        EXPECT_EQ(lp.elem_value[first + 3], v);
    }
    // Every other column holds its coefficients and cost as read, only moved.
    for (int col : {1, 3, 5}) {
        SCOPED_TRACE(col);
        int first = abs(lp.col_start[col - 1]), end = abs(lp.col_start[col]);
        ASSERT_EQ(end - first, (int)plain[col].size());
        for (int p = first; p < end; p++) {
            EXPECT_EQ(abs(lp.elem_row[p]), plain[col][p - first].first);
            EXPECT_EQ(lp.elem_value[p], plain[col][p - first].second);
        }
    }
    // Slacks: 12 model rows then the 3 goal rows, +1.0 each.
    for (int t = 0; t < 3; t++) {
        int col = 8 + 12 + 1 + t;
        int first = abs(lp.col_start[col - 1]);
        EXPECT_EQ(lp.elem_row[first], 21 + t);
        EXPECT_EQ(lp.elem_value[first], 1.0);
    }
    EXPECT_EQ(lp.col_count, n);
}

TEST_F(goal_test, refuses_bad_criteria_and_signs)
{
    std::string path = write_goal_model("goal_test_bad.dat");
    const float s[3] = {1.0f, 1.0f, -1.0f};
    const float weak[3] = {1.0f, 0.05f, -1.0f};
    struct {
        const char* id;
        int16_t crit[3];
        const float* signs;
        int16_t expected;
    } cases[] = {
        {"shared", {2, 2, 6}, s, lp_bad_criterion},
        {"zero", {0, 4, 6}, s, lp_bad_criterion},
        {"beyond", {2, 4, 7}, s, lp_bad_criterion},
        {"999", {2, 999, 6}, s, lp_bad_criterion},
        {"weak-sign", {2, 4, 6}, weak, lp_bad_sign},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        int16_t m, n, c, nstruct;
        EXPECT_EQ(goal_read_model(path.c_str(), &m, &n, &c, &nstruct, 3, t.crit, t.signs),
                  t.expected);
        EXPECT_EQ(lp.elem_value, nullptr);
    }
    int16_t m, n, c, nstruct;
    const int16_t crit[3] = {2, 4, 6};
    EXPECT_EQ(goal_read_model("no_such_goal_model.dat", &m, &n, &c, &nstruct, 3, crit, s),
              lp_no_file);
    remove(path.c_str());
}

}  // namespace
