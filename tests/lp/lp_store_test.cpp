// The LP store: model input with its malformed kinds, the preparation, the objective setting
// and the solution extraction.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "tests/lp/lp_fixture.h"

namespace {

std::string write_text(const char* name, const std::string& text)
{
    std::string path = std::string("lp_store_test_") + name + ".dat";
    FILE* f = fopen(path.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    return path;
}

struct store_test : ::testing::Test {
    void SetUp() override
    {
        lp_verbosity = 0;
        lp_language = 1;
    }
    void TearDown() override { lp_free(); }
};

// max 3x + 2y; x + y <= 4, x + 3y <= 6, x <= 3.
const char* small_model =
    "2 7 3 3\n"
    "1 1  1 2  1 3  3 0\n"
    "1 1  3 2  2 0\n"
    "4 0  6 0  3 0\n";

TEST_F(store_test, reads_a_model)
{
    int16_t m, n, c;
    std::string path = write_text("good", small_model);
    ASSERT_EQ(lp_read_model(path.c_str(), &m, &n, &c), lp_ok);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(c, 13);
    EXPECT_EQ(lp.elem_capacity, 26);
    EXPECT_EQ(lp.eta_limit, 7);
    EXPECT_EQ(lp.struct_count, 2);
    EXPECT_EQ(lp.struct_elems, 7);
    EXPECT_EQ(lp.elem_row[3], 3);
    EXPECT_EQ(lp.elem_value[4], 3.0);
    EXPECT_EQ(lp.elem_row[4], 0);
    EXPECT_EQ(lp.rhs[1], 6.0);
    remove(path.c_str());
}

TEST_F(store_test, refuses_malformed_models)
{
    struct {
        const char* id;
        const char* text;
        int16_t expected;
    } cases[] = {
        {"empty", "", lp_bad_file},
        {"short-counts", "2 7 3", lp_bad_file},
        {"short-pairs", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 3 2\n", lp_bad_file},
        {"short-rows", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0\n", lp_bad_file},
        {"word", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 x 2 2 0\n4 0 6 0 3 0\n", lp_bad_file},
        {"nan", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 nan 2 2 0\n4 0 6 0 3 0\n", lp_bad_file},
        {"inf-rhs", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 inf 0 3 0\n", lp_bad_file},
        {"k-too-small", "2 7 3 2\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n", lp_bad_counts},
        {"k-too-large", "2 7 3 4\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n", lp_bad_counts},
        {"row-999", "2 7 3 3\n1 1 1 999 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n", lp_bad_row},
        {"row-negative", "2 7 3 3\n1 1 1 -2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n", lp_bad_row},
        {"extra-column", "1 7 3 3\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n", lp_bad_counts},
        {"no-terminator", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 3 2 2 3\n4 0 6 0 3 0\n",
         lp_bad_counts},
        // A pair after the last terminator would join the first slack column.
        {"pair-after-last-column", "2 8 3 3\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0 5 1\n4 0 6 0 3 0\n",
         lp_bad_counts},
        // Row 1 twice in column 1: the solver would call this feasible LP infeasible.
        {"row-twice-in-a-column", "2 8 3 3\n1 1 1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n",
         lp_bad_row},
        {"negative-counts", "-2 7 3 3\n", lp_bad_counts},
        {"nz-below-columns", "3 2 3 3\n", lp_bad_counts},
        // nz + 2k = 34000 and 2c would wrap in 16 bits and pass the capacity test.
        {"wrap-nz-2k", "2 30000 3000 2000\n", lp_no_memory},
        {"wrap-2c", "2 20000 3 3\n", lp_no_memory},
        {"nz-huge", "2 2000000000 3 3\n", lp_no_memory},
        {"m-huge", "2 7 30000 3\n", lp_too_large},
        // Whole numbers must be whole and fit: "%d" would read 1.5 as 1 and then .5.
        {"count-beyond-long", "99999999999999999999999 7 3 3\n", lp_bad_file},
        {"fractional-row", "2 7 3 3\n1 1.5 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0 6 0 3 0\n", lp_bad_file},
        {"fractional-type", "2 7 3 3\n1 1 1 2 1 3 3 0\n1 1 3 2 2 0\n4 0.5 6 0 3 0\n", lp_bad_file},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        std::string path = write_text(t.id, t.text);
        int16_t m = -7, n = -7, c = -7;
        EXPECT_EQ(lp_read_model(path.c_str(), &m, &n, &c), t.expected);
        EXPECT_EQ(lp.elem_value, nullptr);   // nothing held after a failure
        EXPECT_EQ(m, -7);
        remove(path.c_str());
    }
    int16_t m, n, c;
    EXPECT_EQ(lp_read_model("no_such_model_file.dat", &m, &n, &c), lp_no_file);
}

TEST_F(store_test, capacity_limit)
{
    EXPECT_EQ(lp_alloc(10, 20, 16375), lp_ok);
    EXPECT_EQ(lp.elem_capacity, 32750);
    EXPECT_EQ(lp_alloc(10, 20, 16376), lp_no_memory);
    EXPECT_EQ(lp.elem_value, nullptr);
    // 7m/3 in 16 bits would turn negative from m = 4682 on.
    EXPECT_EQ(lp_alloc(5000, 20, 100), lp_ok);
    EXPECT_EQ(lp.eta_limit, 11666);
    EXPECT_EQ(lp_alloc(14001, 20, 100), lp_too_large);
    EXPECT_EQ(lp_alloc(10000, 6384, 16000), lp_too_large);
    EXPECT_EQ(lp_alloc(-3, 20, 100), lp_too_large);
}

// Fills a store directly and prepares it; the counts n and c on request.
int16_t make_store(const std::vector<column>& cols, const std::vector<double>& rhs,
                   const std::vector<int>& type, int16_t* n_out = nullptr,
                   int16_t* c_out = nullptr)
{
    sizes s = make_lp(cols, rhs, type);
    if (n_out) *n_out = s.n;
    if (c_out) *c_out = s.c;
    return s.prepared;
}

TEST_F(store_test, preparation_slacks_and_negated_rows)
{
    // Row 1 <=, row 2 >= with negative rhs (turns into <=), row 3 =, row 4 >=.
    std::vector<column> cols = {{{{1, 2.0}, {2, 3.0}, {3, 1.0}, {4, 1.0}}, 5.0}};
    ASSERT_EQ(make_store(cols, {4.0, -6.0, 1.0, 0.5}, {0, 2, 1, 2}), lp_ok);
    // Structural column: the negated row's coefficient changes sign.
    EXPECT_EQ(lp.elem_value[2], -3.0);
    EXPECT_DOUBLE_EQ(lp.col_sum[0], 2.0 - 3.0 + 1.0 + 1.0);
    // Slacks: row 1 +1, row 2 stored -1 then negated to +1, row 4 -1; row 3 has none.
    EXPECT_EQ(lp.elem_value[6], 1.0);
    EXPECT_EQ(lp.elem_row[6], 1);
    EXPECT_EQ(lp.elem_value[8], 1.0);
    EXPECT_EQ(lp.elem_row[8], 2);
    EXPECT_EQ(lp.elem_value[10], -1.0);
    EXPECT_EQ(lp.elem_row[10], 4);
    EXPECT_EQ(lp.rhs[1], 6.0);
    EXPECT_EQ(lp.row_type[1], 0);
    EXPECT_EQ(lp.basis_header[0], 2);
    EXPECT_EQ(lp.basis_header[1], 3);
    EXPECT_EQ(lp.basis_header[2], 0);
    EXPECT_EQ(lp.basis_header[3], 4);
    EXPECT_EQ(lp.col_start[0], 1);
    EXPECT_EQ(lp.col_start[1], 6);
    EXPECT_EQ(lp.col_start[4], 12);
    EXPECT_EQ(lp.max_element, 3.0f);
    EXPECT_EQ(lp.unfreeze_iter, -1);
    EXPECT_EQ(lp.nothing_frozen, 1);
}

TEST_F(store_test, preparation_with_only_equalities)
{
    std::vector<column> cols = {{{{1, 1.0}, {2, 1.0}}, 1.0}, {{{1, 1.0}}, 0.0}};
    int16_t n, c;
    ASSERT_EQ(make_store(cols, {2.0, 1.0}, {1, 1}, &n, &c), lp_ok);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(lp.basis_header[0], 0);
    EXPECT_EQ(lp.basis_header[1], 0);
}

TEST_F(store_test, preparation_refuses_impossible_rows)
{
    struct {
        const char* id;
        double rhs;
        int type;
        double coef;
        int16_t expected;
    } cases[] = {
        {"ge-tiny-rhs", 1e-8, 2, 1e-6, lp_ok},
        {"ge-small-coef", 0.001, 2, 1e-6, lp_ok},        // x = 1000 meets it
        {"ge-no-positive-coef", 0.001, 2, -1e-6, lp_infeasible},
        {"eq-negative-coef", 1.0, 1, -2.0, lp_infeasible},
        {"le-negative-coef", 1.0, 0, -2.0, lp_ok},
        {"le-negative-rhs", -1.0, 0, 2.0, lp_infeasible},   // turns into 2x >= ... negated
        {"wrong-type", 1.0, 3, 1.0, lp_bad_row_type},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        std::vector<column> cols = {{{{1, t.coef}}, 1.0}};
        EXPECT_EQ(make_store(cols, {t.rhs}, {t.type}), t.expected);
        lp_free();
    }
}

TEST_F(store_test, solution_extraction)
{
    ASSERT_EQ(lp_alloc(3, 5, 10), lp_ok);
    float out[3] = {9, 9, 9};
    lp.x_basic[0] = 1.5;
    lp.x_basic[1] = 2.5;
    lp.x_basic[2] = 3.5;
    // A header beyond k is skipped.
    lp.basis_header[0] = 2;
    lp.basis_header[1] = 5;
    lp.basis_header[2] = 1;
    EXPECT_EQ(lp_solution(out, 3, 3), lp_ok);
    EXPECT_EQ(out[0], 3.5f);
    EXPECT_EQ(out[1], 1.5f);
    EXPECT_EQ(out[2], 0.0f);
    // An artificial in the first row at a non-zero value: -1, the other rows still copied.
    lp.basis_header[0] = 0;
    EXPECT_EQ(lp_solution(out, 3, 3), lp_infeasible);
    EXPECT_EQ(out[0], 3.5f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(lp_check_basis(3), lp_infeasible);
    lp.basis_header[0] = -4;   // sign-flipped
    EXPECT_EQ(lp_check_basis(3), lp_infeasible);
    // At zero level it only marks a redundant row: skipped, and the solution stands.
    lp.x_basic[0] = 0.0;
    for (int16_t h : {0, -4}) {
        lp.basis_header[0] = h;
        float z[3] = {9, 9, 9};
        EXPECT_EQ(lp_solution(z, 3, 3), lp_ok);
        EXPECT_EQ(z[0], 3.5f);
        EXPECT_EQ(z[1], 0.0f);
        EXPECT_EQ(lp_check_basis(3), lp_ok);
    }
}

TEST_F(store_test, objective_refuses_bad_criterion_columns)
{
    std::string path = write_text("obj", small_model);
    int16_t m, n, c;
    ASSERT_EQ(lp_read_model(path.c_str(), &m, &n, &c), lp_ok);
    remove(path.c_str());
    ASSERT_EQ(lp_prepare(m, lp.struct_count, lp.struct_elems), lp_ok);
    float d[2] = {0.25f, -0.5f};
    struct {
        const char* id;
        int16_t cols[2];
        int16_t expected;
    } cases[] = {
        {"good", {2, 1}, lp_ok},
        {"zero", {0, 1}, lp_bad_criterion},
        {"slack", {3, 1}, lp_bad_criterion},
        {"999", {1, 999}, lp_bad_criterion},
        {"shared", {2, 2}, lp_bad_criterion},
    };
    for (auto& t : cases) {
        SCOPED_TRACE(t.id);
        lp.last_leaving = 4;
        EXPECT_EQ(lp_set_objective(d, t.cols, 2), t.expected);
        EXPECT_EQ(lp.last_leaving, t.expected == lp_ok ? 0 : 4);
    }
    // Costs of the good case: column 2 got 0.25, column 1 got -0.5; slacks unchanged.
    EXPECT_EQ(lp.elem_value[4], -0.5);
    EXPECT_EQ(lp.elem_value[7], 0.25);
    EXPECT_EQ(lp.elem_value[9], 0.0);
}

TEST_F(store_test, messages_in_both_languages)
{
    lp_language = 1;
    EXPECT_STREQ(lp_message(lp_unbounded), "LP-problem is unbounded");
    EXPECT_STREQ(lp_message(lp_msg_iter_head),
                 "precision  maxrcst basrcst     pivot objective    in   out pivrow room  iter");
    EXPECT_STREQ(lp_message(0), "");
    EXPECT_STREQ(lp_message(-30), "");
    lp_language = 0;
    // "Мало памяти" in code page 866.
    EXPECT_STREQ(lp_message(lp_no_memory), "\x8c\xa0\xab\xae \xaf\xa0\xac\xef\xe2\xa8");
    // The first text begins with a Latin H, as it always has.
    EXPECT_EQ(lp_message(lp_infeasible)[0], 'H');
}

}  // namespace
