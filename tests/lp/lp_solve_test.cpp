// The simplex solver on small LPs that show its rules: cancellation, the unit-slack basis,
// pricing, unboundedness, freezing, the ratio-test ties, sign flips and the pivot limit.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "tests/lp/lp_fixture.h"

namespace {

// Value of structural column j in the current basis (0 when non-basic).
double value_of(int j)
{
    for (int i = 0; i < lp.row_count; i++)
        if (lp.basis_header[i] == j) return lp.x_basic[i];
    return 0.0;
}

int row_of(int j)
{
    for (int i = 0; i < lp.row_count; i++)
        if (lp.basis_header[i] == j) return i + 1;
    return 0;
}

struct solve_test : ::testing::Test {
    void SetUp() override
    {
        lp_verbosity = 0;
        lp_language = 1;
        lp_iter_limit = 0;
        lp_trace_file = nullptr;
    }
    void TearDown() override
    {
        lp_free();
        lp_iter_limit = 0;
        lp_trace_file = nullptr;
        lp_verbosity = 0;
    }
};

TEST(subtract_clean, cancels_relative_to_the_first_operand)
{
    struct {
        const char* id;
        double x, y, expected;
    } cases[] = {
        {"cancel", 1.0, 0.999999999999, 0.0},
        {"keep", 1.0, 0.5, 0.5},
        {"zero-x", 0.0, 0.25, -0.25},
        {"just-above", 1.0, 0.9999999999, 1.0 - 0.9999999999},
        {"negative", -2.0, -2.0 + 1e-12, 0.0},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        double x = t.x;
        subtract_clean(&x, t.y);
        EXPECT_EQ(x, t.expected);
    }
}

TEST_F(solve_test, unit_slack_basis_is_identity)
{
    sizes s = make_lp({{{{1, 2.0}, {2, 1.0}}, 1.0}, {{{2, 3.0}, {3, 1.0}}, 1.0}},
                      {4.0, 5.0, 6.0}, {0, 0, 0});
    ASSERT_EQ(s.prepared, lp_ok);
    ASSERT_EQ(lp_factorize(s.m, s.n, s.c), 0);
    EXPECT_EQ(lp.eta_count, 3);
    for (int t = 0; t < 3; t++) EXPECT_EQ(lp.eta_start[t], 0);
    double v[3] = {1.5, -2.0, 7.0};
    memcpy(lp.work, v, sizeof v);
    lp_transform(1);
    lp_transform(0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(lp.work[i], v[i]);
}

TEST_F(solve_test, optimal_basis_needs_no_pivot)
{
    sizes s = make_lp({{{{1, 1.0}}, -1.0}, {{{1, 1.0}}, 0.0}}, {4.0}, {0});
    ASSERT_EQ(s.prepared, lp_ok);
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_EQ(lp.iter_count, 0);
    EXPECT_EQ(lp.factor_count, 1);
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_EQ(lp.factor_count, 1);
}

TEST_F(solve_test, small_lp_and_warm_restart)
{
    // max 3x + 2y; x + y <= 4, x + 3y <= 6, x <= 3: (3, 1).
    sizes s = make_lp({{{{1, 1.0}, {2, 1.0}, {3, 1.0}}, 3.0}, {{{1, 1.0}, {2, 3.0}}, 2.0}},
                      {4.0, 6.0, 3.0}, {0, 0, 0});
    ASSERT_EQ(s.prepared, lp_ok);
    ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_DOUBLE_EQ(value_of(1), 3.0);
    EXPECT_DOUBLE_EQ(value_of(2), 1.0);
    // 5y alone: (0, 2), from the basis left behind.
    const int16_t cols[2] = {1, 2};
    const float d[2] = {0.0f, 5.0f};
    ASSERT_EQ(lp_set_objective(d, cols, 2), lp_ok);
    ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_DOUBLE_EQ(value_of(1), 0.0);
    EXPECT_DOUBLE_EQ(value_of(2), 2.0);
    EXPECT_EQ(lp_check_basis(s.m), lp_ok);
}

TEST_F(solve_test, saved_basis_restores_its_optimum_without_a_pivot)
{
    // max 3x + 2y; x + y <= 4, x + 3y <= 6, x <= 3: (3, 1); then y alone from the slack basis.
    sizes s = make_lp({{{{1, 1.0}, {2, 1.0}, {3, 1.0}}, 3.0}, {{{1, 1.0}, {2, 3.0}}, 2.0}},
                      {4.0, 6.0, 3.0}, {0, 0, 0});
    ASSERT_EQ(s.prepared, lp_ok);
    std::vector<int16_t> slacks(lp.basis_header, lp.basis_header + s.m);
    ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    std::vector<int16_t> first(s.m);
    ASSERT_EQ(lp_basis_save(first.data(), s.m), lp_ok);

    const int16_t cols[2] = {1, 2};
    const float y_only[2] = {0.0f, 5.0f};
    ASSERT_EQ(lp_basis_restore(slacks.data(), s.m), lp_ok);
    ASSERT_EQ(lp_set_objective(y_only, cols, 2), lp_ok);
    ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_DOUBLE_EQ(value_of(2), 2.0);

    // Back to the first costs from the first optimum: no pivot is needed.
    const float both[2] = {3.0f, 2.0f};
    ASSERT_EQ(lp_basis_restore(first.data(), s.m), lp_ok);
    ASSERT_EQ(lp_set_objective(both, cols, 2), lp_ok);
    int32_t pivots = lp.pivot_total;
    ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_EQ(lp.pivot_total, pivots);
    EXPECT_DOUBLE_EQ(value_of(1), 3.0);
    EXPECT_DOUBLE_EQ(value_of(2), 1.0);
}

TEST_F(solve_test, restore_refuses_a_basis_of_another_shape)
{
    sizes s = make_lp({{{{1, 1.0}, {2, 1.0}}, 1.0}}, {4.0, 6.0}, {0, 0});
    ASSERT_EQ(s.prepared, lp_ok);
    ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    std::vector<int16_t> held(lp.basis_header, lp.basis_header + s.m);
    struct bad {
        const char* id;
        std::vector<int16_t> header;
        int16_t m;
    } cases[] = {
        {"rows", {1, 2, 3}, 3},
        {"column-beyond-n", {1, 9}, 2},
        {"negative", {-1, 2}, 2},
    };
    for (const bad& b : cases) {
        SCOPED_TRACE(b.id);
        EXPECT_EQ(lp_basis_restore(b.header.data(), b.m), lp_bad_counts);
        EXPECT_EQ(std::vector<int16_t>(lp.basis_header, lp.basis_header + s.m), held);
    }
    std::vector<int16_t> out(3);
    EXPECT_EQ(lp_basis_save(out.data(), 3), lp_bad_counts);
}

TEST_F(solve_test, unbounded_when_the_entering_column_has_no_positive_alpha)
{
    // x1 prices best (2 > 1) and has only a negative alpha: -2 at once, although x2 also has a
    // positive reduced cost.
    sizes s = make_lp({{{{1, -1.0}}, 2.0}, {{{1, 1.0}}, 1.0}}, {1.0}, {0});
    ASSERT_EQ(s.prepared, lp_ok);
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_unbounded);
    EXPECT_EQ(lp.iter_count, 0);
}

// x1's only positive alpha (2e-5) is far below 1e-4 of its largest |alpha| (10).
std::vector<column> freezing_columns(bool with_x2)
{
    std::vector<column> cols = {{{{1, 2e-5}, {2, -10.0}}, 1.0}};
    if (with_x2) cols.push_back({{{2, 1e5}}, 1.0});
    return cols;
}

TEST_F(solve_test, frozen_column_gives_small_pivots)
{
    sizes s = make_lp(freezing_columns(false), {1.0, 1.0}, {0, 0});
    ASSERT_EQ(s.prepared, lp_ok);
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_small_pivots);
    EXPECT_EQ(lp.frozen[0], 1);
}

TEST_F(solve_test, unfreezing_after_a_pivot)
{
    // x1 freezes, x2 enters in row 2, x1 is unfrozen and now pivots in row 1.
    struct {
        const char* id;
        int16_t iter_start;   // iter_count as if that many pivots had been made before
    } cases[] = {{"fresh", 0}, {"after-65534-pivots", -2}};
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        sizes s = make_lp(freezing_columns(true), {1.0, 1.0}, {0, 0});
        ASSERT_EQ(s.prepared, lp_ok);
        lp.iter_count = t.iter_start;
        // Before the mend the 16-bit count met unfreeze_iter = -1 here and gave -4.
        ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
        EXPECT_NEAR(value_of(1), 50000.0, 1e-9);
        EXPECT_NEAR(value_of(2), 5.00001, 1e-12);
        lp_free();
    }
}

TEST_F(solve_test, ratio_test_ties)
{
    // max x subject to a1 x <= b1, a2 x <= b2: which row x enters.
    struct {
        const char* id;
        double a1, b1, a2, b2;
        int row;
    } cases[] = {
        {"larger-alpha-later", 1.0, 1.0, 2.0, 2.0, 2},
        {"larger-alpha-first", 2.0, 2.0, 1.0, 1.0, 1},
        {"smaller-alpha-within-tol", 2.0, 2.0, 1.0, 1.0 - 5e-8, 1},
        {"smaller-alpha-better", 2.0, 2.0, 1.0, 1.0 - 2e-7, 2},
        {"plain-better", 1.0, 3.0, 1.0, 2.0, 2},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        sizes s = make_lp({{{{1, t.a1}, {2, t.a2}}, 1.0}}, {t.b1, t.b2}, {0, 0});
        ASSERT_EQ(s.prepared, lp_ok);
        ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
        EXPECT_EQ(row_of(1), t.row);
        lp_free();
    }
}

TEST_F(solve_test, negative_basic_value_is_flipped)
{
    // -x <= 2 prepared, then the rhs becomes -2 (x >= 2) as the goal rows' do: the slack
    // comes out -2, is flipped and driven out by the big-M costs. max -x gives x = 2.
    sizes s = make_lp({{{{1, -1.0}}, -1.0}}, {2.0}, {0});
    ASSERT_EQ(s.prepared, lp_ok);
    lp.rhs[0] = -2.0;
    FILE* trace = tmpfile();
    lp_trace_file = trace;
    lp_verbosity = 2;
    ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_DOUBLE_EQ(value_of(1), 2.0);
    EXPECT_EQ(lp_check_basis(s.m), lp_ok);
    rewind(trace);
    char buf[4096] = {0};
    size_t len = fread(buf, 1, sizeof buf - 1, trace);
    buf[len] = 0;
    fclose(trace);
    EXPECT_NE(strstr(buf, "discrepancy 2 in row 1 \n"), nullptr) << buf;
    EXPECT_NE(strstr(buf, "factorzn columns spikes  matr triang\n"), nullptr) << buf;
}

TEST_F(solve_test, statuses_are_only_reported_when_true)
{
    // Infeasibility is decided by the penalty alone before any ray counts; coefficients below
    // the absolute pivot tolerance still limit a step or meet a row.
    struct {
        const char* id;
        std::vector<column> cols;
        std::vector<double> rhs;
        std::vector<int> type;
        int16_t result;
        double x1;   // value of column 1 at the optimum
    } cases[] = {
        {"x <= 1 and x >= 2", {{{{1, 1.0}, {2, 1.0}}, 1.0}}, {1.0, 2.0}, {0, 2}, lp_infeasible, 0},
        {"x1 - x2 >= 5 and x1 - x2 <= 3, an improving ray",
         {{{{1, 1.0}, {2, 1.0}}, 1.0}, {{{1, -1.0}, {2, -1.0}}, 2.0}}, {5.0, 3.0}, {2, 0},
         lp_infeasible, 0},
        {"max x, 1e-6 x <= 1", {{{{1, 1e-6}}, 1.0}}, {1.0}, {0}, lp_optimal, 1e6},
        {"min x, 1e-6 x >= 0.001", {{{{1, 1e-6}}, -1.0}}, {0.001}, {2}, lp_optimal, 1000.0},
        {"max x1, x1 - x2 <= 1", {{{{1, 1.0}}, 1.0}, {{{1, -1.0}}, 0.0}}, {1.0}, {0},
         lp_unbounded, 0},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        sizes s = make_lp(t.cols, t.rhs, t.type);
        ASSERT_EQ(s.prepared, lp_ok);
        ASSERT_EQ(lp_solve(s.m, s.n, s.c), t.result);
        if (t.result == lp_optimal) {
            EXPECT_EQ(lp_check_basis(s.m), lp_ok);
            EXPECT_NEAR(value_of(1), t.x1, 1e-9 * t.x1);
        }
        lp_free();
    }
}

// A badly scaled LP (coefficients from 0.003 to 1510) whose exact optimum, found in rational
// arithmetic, is 2049.213874. A long step once drove basic values negative in rows the ratio
// test skips and the optimum was reported as 2058.116284 without the refactorisation that
// shows it.
TEST_F(solve_test, badly_scaled_lp_reaches_its_exact_optimum)
{
    const char text[] =
        "12 69 12 12\n"
        "154.9 1 -0.15500000000000003 4 -0.84 7 30.2 8 -11.39 10 -3.16 0\n"
        "6.88 2 -0.16460000000000005 4 0.369 5 -9.71 8 -0.6970000000000001 10 5.06 0\n"
        "0.313 4 13.75 5 1481 6 -139.3 8 1.51 10 11.31 0\n"
        "18.9 1 1.102 3 0.71 5 10.43 7 -85.3 8 -17.48 10 1.0050000000000001 12 8.41 0\n"
        "17.15 1 0.8570000000000001 7 -15.97 8 0.05500000000000001 10 0.16250000000000003 12 -5.32 0\n"
        "-13 1 933 2 6.85 3 85.39999999999999 5 97.30000000000001 11 12.92 12 11.81 0\n"
        "8.55 1 0.6970000000000001 7 0.003300000000000001 12 5.72 0\n"
        "-39 2 0.261 4 1510 6 9.06 7 17.53 11 8.27 0\n"
        "-11.5 1 -1.544 4 5.77 5 6.8 9 6.72 0\n"
        "0.067 4 -2.44 5 -117 6 -5.11 0\n"
        "145.1 2 0.252 3 -214 6 13.9 9 -0.33 11 5.38 0\n"
        "146.3 1 1.473 3 1276 6 1.4130000000000003 12 11.54 0\n"
        "3696.5890000000004 0\n"
        "579.416 0\n"
        "1.3522299999999987 2\n"
        "-19.01245 2\n"
        "156.3166 2\n"
        "18642.949999999997 0\n"
        "227.987 0\n"
        "-2008.1979999999999 2\n"
        "77.97 0\n"
        "-239.60530000000003 0\n"
        "213.9554 0\n"
        "48.97779 0\n";
    FILE* f = fopen("lp_solve_test_scaled.dat", "w");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
    int16_t m, n, c;
    ASSERT_EQ(lp_read_model("lp_solve_test_scaled.dat", &m, &n, &c), lp_ok);
    remove("lp_solve_test_scaled.dat");
    ASSERT_EQ(lp_prepare(m, lp.struct_count, lp.struct_elems), lp_ok);
    ASSERT_EQ(lp_solve(m, n, c), lp_optimal);
    EXPECT_EQ(lp_check_basis(m), lp_ok);
    double obj = 0.0;
    for (int16_t i = 0; i < m; i++) {
        int16_t b = lp.basis_header[i];
        EXPECT_GE(lp.x_basic[i], -1e-7) << "row " << i + 1;
        if (b >= 1 && b <= lp.struct_count)
            obj += lp.elem_value[abs(lp.col_start[b]) - 1] * lp.x_basic[i];
    }
    EXPECT_NEAR(obj, 2049.213874, 1e-6);
}

TEST_F(solve_test, penalised_variables_at_zero_level)
{
    // An artificial variable basic at zero level with no column to enter its row by pricing.
    // Where some column has a non-zero alpha in the row, a zero step exchanges it and the
    // optimum is reported clean; where the row is a copy of another, it stays at zero level and
    // only marks the redundant row: the LP is feasible and its optimum stands.
    struct {
        const char* id;
        std::vector<column> cols;
        std::vector<double> rhs;
        std::vector<int> type;
        int16_t basis;      // lp_check_basis after the solve
        double x3;
    } cases[] = {
        {"exchanged", {{{{1, -1.0}}, 0.0}, {{{1, -1.0}}, 0.0}, {{{2, 1.0}}, 1.0}}, {0.0, 2.0},
         {1, 0}, lp_ok, 2.0},
        {"duplicate-row",
         {{{{1, 1.0}, {2, 1.0}}, 0.0}, {{{1, 1.0}, {2, 1.0}}, 0.0}, {{{3, 1.0}}, 1.0}},
         {1.0, 1.0, 2.0}, {1, 1, 0}, lp_ok, 2.0},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        sizes s = make_lp(t.cols, t.rhs, t.type);
        ASSERT_EQ(s.prepared, lp_ok);
        ASSERT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
        EXPECT_EQ(lp_check_basis(s.m), t.basis);
        EXPECT_DOUBLE_EQ(value_of(3), t.x3);
        lp_free();
    }
}

TEST_F(solve_test, pivot_limit_ends_a_long_solve)
{
    sizes s = make_lp({{{{1, 1.0}, {2, 1.0}, {3, 1.0}}, 3.0}, {{{1, 1.0}, {2, 3.0}}, 2.0}},
                      {4.0, 6.0, 3.0}, {0, 0, 0});
    ASSERT_EQ(s.prepared, lp_ok);
    lp_iter_limit = 1;
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_pivot_limit);
    lp_iter_limit = 0;
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    EXPECT_DOUBLE_EQ(value_of(1), 3.0);
}

TEST_F(solve_test, factorisation_with_spikes_inverts_the_basis)
{
    // A dense 4 x 4 basis leaves no singleton rows: every column but the last is a spike.
    const double a[4][4] = {{4, 1, 2, 1}, {1, 5, 1, 2}, {2, 1, 6, 1}, {1, 2, 1, 7}};
    std::vector<column> cols;
    for (int j = 0; j < 4; j++) {
        column c;
        for (int i = 0; i < 4; i++) c.coef.push_back({i + 1, a[i][j]});
        c.cost = 0.0;
        cols.push_back(c);
    }
    sizes s = make_lp(cols, {1, 1, 1, 1}, {1, 1, 1, 1});
    ASSERT_EQ(s.prepared, lp_ok);
    for (int i = 0; i < 4; i++) lp.basis_header[i] = (int16_t)(i + 1);
    ASSERT_EQ(lp_factorize(s.m, s.n, s.c), 0);
    EXPECT_GT(lp.eta_count, 4);   // spikes were set aside
    // B^-1 applied to each basis column gives the unit vector of the row it is basic in.
    for (int j = 1; j <= 4; j++) {
        SCOPED_TRACE(j);
        int r = row_of(j);
        ASSERT_GT(r, 0);
        for (int i = 0; i < 4; i++) lp.work[i] = a[i][j - 1];
        lp_transform(1);
        for (int i = 0; i < 4; i++) EXPECT_NEAR(lp.work[i], i + 1 == r ? 1.0 : 0.0, 1e-12);
        // BTRAN of a unit vector gives the row of B^-1: its product with the column is the
        // same unit entry.
        for (int i = 0; i < 4; i++) lp.work[i] = i + 1 == r ? 1.0 : 0.0;
        lp_transform(0);
        double dot = 0.0;
        for (int i = 0; i < 4; i++) dot += lp.work[i] * a[i][j - 1];
        EXPECT_NEAR(dot, 1.0, 1e-12);
    }
}

// The trace of one solve at the most detailed level, byte for byte: the factorisation's unit
// marks and summary, the iteration heading and one line per pivot (the second pivot breaks a
// ratio tie between rows 1 and 2 in favour of the larger alpha), then the refactorisation that
// confirms the optimum (both structural columns used in place).
TEST_F(solve_test, trace_of_a_solve)
{
    sizes s = make_lp({{{{1, 1.0}, {2, 1.0}, {3, 1.0}}, 3.0}, {{{1, 1.0}, {2, 3.0}}, 2.0}},
                      {4.0, 6.0, 3.0}, {0, 0, 0});
    ASSERT_EQ(s.prepared, lp_ok);
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    lp_trace_file = f;
    lp_verbosity = 3;
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_optimal);
    lp_verbosity = 0;
    lp_trace_file = nullptr;
    rewind(f);
    std::string text;
    for (int ch; (ch = fgetc(f)) != EOF;) text += (char)ch;
    fclose(f);
    EXPECT_EQ(text,
              "        *1        *1        *1\n"
              "factorzn columns spikes  matr triang\n"
              "       1      3      0      3      0\n"
              "\n"
              "precision  maxrcst basrcst     pivot objective    in   out pivrow room  iter\n"
              "       0         3       0         1         9     1     5     3    16     1\n"
              "       0         2       0         3        11     2     4     2    18     2\n"
              "         1         3        *1\n"
              "factorzn columns spikes  matr triang\n"
              "       2      3      0      6      5\n"
              "\n"
              "precision  maxrcst basrcst     pivot objective    in   out pivrow room  iter\n");
}

// A spike whose transformed column has nothing left in the pivoted rows still gets its U eta, a
// run of one element (1.0 at its pivot row), in the slot counting down from m + spikes - 1; the
// L eta follows it in the element area.
TEST_F(solve_test, spike_with_empty_u_part_keeps_its_u_eta)
{
    // Column 1 is the spike; after column 2 is pivoted in row 2, its entry there is 7.5e-14 and
    // is dropped.
    sizes s = make_lp({{{{1, 1.0}, {2, 1.5e-13}}, 0.0}, {{{1, 1.0}, {2, 2.0}}, 0.0}}, {1.0, 1.0},
                      {1, 1});
    ASSERT_EQ(s.prepared, lp_ok);
    lp.basis_header[0] = 1;
    lp.basis_header[1] = 2;
    ASSERT_EQ(lp_factorize(s.m, s.n, s.c), 0);
    EXPECT_EQ(lp.eta_count, 3);
    EXPECT_EQ(lp.eta_start[0], 4);           // column 2 in place
    EXPECT_EQ(lp.eta_start[2], s.c + 1);     // the U eta
    EXPECT_EQ(lp.elem_value[s.c + 1], 1.0);
    EXPECT_EQ(lp.elem_row[s.c + 1], -1);
    EXPECT_EQ(lp.eta_start[1], s.c + 2);     // the L eta
    EXPECT_EQ(lp.eta_start[3], s.c + 3);     // first free position
}

// A coefficient kept at zero touches no row: column 1's zero in row 1 is the only entry there,
// which once left the singleton row without a pivot (-7). The basis is singular instead: one
// column takes row 2 and row 1 keeps its artificial variable.
TEST_F(solve_test, kept_zero_coefficient_is_no_pivot_candidate)
{
    sizes s = make_lp({{{{1, 0.0}, {2, 1.0}}, 0.0}, {{{2, 1.0}}, 0.0}}, {0.0, 1.0}, {1, 1});
    ASSERT_EQ(s.prepared, lp_ok);
    lp.basis_header[0] = 1;
    lp.basis_header[1] = 2;
    ASSERT_EQ(lp_factorize(s.m, s.n, s.c), 0);
    EXPECT_EQ(lp.basis_header[0], 0);
    EXPECT_GE(lp.basis_header[1], 1);
}

// The sign-flip eta may take the last usable element position itself.
TEST_F(solve_test, sign_flip_eta_in_the_last_position)
{
    sizes s = make_lp({{{{1, 1.0}}, 0.0}}, {1.0}, {0});
    ASSERT_EQ(s.prepared, lp_ok);
    // The structural column basic in its row, a negative right-hand side written after the
    // preparation (as the goal LP does), and no room beyond position c + 1.
    lp.basis_header[0] = 1;
    lp.rhs[0] = -1.0;
    lp.elem_capacity = (int16_t)(s.c + 1);
    EXPECT_EQ(lp_solve(s.m, s.n, s.c), lp_infeasible);
    EXPECT_EQ(lp.basis_header[0], -1);
    EXPECT_EQ(lp.x_basic[0], 1.0);
    EXPECT_EQ(lp_check_basis(s.m), lp_infeasible);
}

}  // namespace
