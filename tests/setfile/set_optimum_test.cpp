// The copy of an LP optimum into the criterion point: rows holding artificial or sign-flipped
// variables are passed over at zero level and fail the LP otherwise.
#include <gtest/gtest.h>

#include <vector>

#include "setfile/set_optimum.h"

namespace {

TEST(SetOptimum, CopiesCriteriaPastDegenerateRows)
{
    struct Case {
        const char* id;
        std::vector<int16_t> header;
        std::vector<double> values;
        int16_t result;
        std::vector<float> point;   // criteria in columns 4, 2, 7
    } cases[] = {
        {"plain", {4, 2, 7}, {1.5, 2.5, 3.5}, set_optimum_ok, {1.5f, 2.5f, 3.5f}},
        // An artificial variable basic at zero level in the first row must not hide the rest.
        {"artificial-at-zero-first", {0, 4, 2, 7}, {0.0, 1.5, 2.5, 3.5}, set_optimum_ok, {1.5f, 2.5f, 3.5f}},
        {"sign-flipped-at-zero", {4, -3, 7}, {1.5, 0.0, 3.5}, set_optimum_ok, {1.5f, 0.0f, 3.5f}},
        {"artificial-nonzero", {4, 0, 7}, {1.5, 0.25, 3.5}, set_optimum_failed, {1.5f, 0.0f, 3.5f}},
        {"sign-flipped-nonzero", {-2, 4}, {-1.0, 1.5}, set_optimum_failed, {1.5f, 0.0f, 0.0f}},
        {"criterion-not-basic", {4, 5, 6}, {1.5, 9.0, 9.0}, set_optimum_ok, {1.5f, 0.0f, 0.0f}},
        {"rounding-residue", {0, 2}, {1e-12, 2.0}, set_optimum_ok, {0.0f, 2.0f, 0.0f}},
    };
    const int16_t columns[3] = {4, 2, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        float point[3] = {-9, -9, -9};
        EXPECT_EQ(set_optimum_point(point, columns, 3, c.header.data(), c.values.data(),
                                    (int16_t)c.header.size()),
                  c.result);
        for (int t = 0; t < 3; t++) EXPECT_EQ(point[t], c.point[t]) << t;
    }
}

}  // namespace
