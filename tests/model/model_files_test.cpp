// The shipped model files as the lab and the visualizer read them: the input set file's header,
// the model description and its template, and the model data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/model/model_tools.h"

namespace {

std::vector<std::string> read_lines(const std::string& name)
{
    std::ifstream in(data_dir() + "/" + name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> tokens(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

// Russian texts are code page 866 in the files: one byte per letter, no UTF-8 sequences.
bool is_cp866_text(const std::string& s)
{
    for (size_t i = 0; i + 1 < s.size(); i++) {
        unsigned char a = s[i], b = s[i + 1];
        if ((a == 0xD0 || a == 0xD1) && b >= 0x80 && b <= 0xBF) return false;
    }
    return true;
}

TEST(ModelFiles, InputSetFileNamesTheDescriptionAndThreeSignedCriteria)
{
    std::vector<std::string> h = read_lines("inlabr9.chs");
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(tokens(h[0])[0], "*QUORVALIS#CHS-file#3.1*");
    // The set written from this header keeps line 2; the visualizer opens its base name plus
    // ".mcd", the file the goal run rewrites with the income scale.
    EXPECT_EQ(tokens(h[1])[0], "outputr9.mcd");
    EXPECT_EQ(h[2], "3");
    const char* signs[] = {"+", "+", "-"};
    for (int t = 0; t < 3; t++) {
        SCOPED_TRACE(t);
        std::vector<std::string> c = tokens(h[3 + t]);
        ASSERT_EQ(c.size(), 2u);
        EXPECT_LE(c[0].size(), 9u);
        EXPECT_EQ(c[1], signs[t]);
    }
    for (const std::string& l : h) {
        EXPECT_LT(l.size(), 80u);
        EXPECT_TRUE(is_cp866_text(l)) << l;
    }
}

// The criteria's entries of a model description: column, name and scale factor per entry.
struct entry { int column; std::string name; double scale; char better; };

std::vector<entry> entries_of(const std::vector<std::string>& d)
{
    std::vector<entry> out;
    for (size_t i = 3; i + 1 < d.size() && d[i][0] != '-'; i += 2) {
        std::vector<std::string> t = tokens(d[i]);
        entry e = {0, "", 0.0, 0};
        if (t.size() >= 3) {
            e.better = t[0].size() >= 2 ? t[0][1] : 0;
            e.column = atoi(t[1].c_str());
            e.name = t[2];
        }
        // The unit in parentheses may hold blanks; the decimals token and the scale follow it.
        size_t close = d[i].find(')');
        std::vector<std::string> rest =
            tokens(close == std::string::npos ? std::string() : d[i].substr(close + 1));
        if (rest.size() >= 2) e.scale = atof(rest[1].c_str());
        out.push_back(e);
    }
    return out;
}

TEST(ModelFiles, DescriptionAndTemplateAgree)
{
    std::vector<std::string> mcd = read_lines("outputr9.mcd");
    std::vector<std::string> mc0 = read_lines("outputr9.mc0");
    ASSERT_EQ(mcd.size(), 11u);
    ASSERT_EQ(mc0.size(), 11u);
    // The goal run copies the template and appends "  %f" (the income scale) to line 4.
    for (int i = 0; i < 11; i++) {
        SCOPED_TRACE(i + 1);
        if (i == 3) EXPECT_EQ(mcd[i].rfind(mc0[i] + "  ", 0), 0u);
        else EXPECT_EQ(mcd[i], mc0[i]);
        EXPECT_LE(mc0[i].size(), 78u);
        EXPECT_TRUE(is_cp866_text(mc0[i]));
    }
    EXPECT_EQ(mc0[9], "-");
    std::vector<std::string> last = tokens(mc0[10]);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0], "lpm");
    EXPECT_EQ(last[1], "modelr9.dat");

    // The criteria of the set file are the first three columns, income, profit and morbidity,
    // with profit shown in per cent (scale 10).
    std::vector<std::string> h = read_lines("inlabr9.chs");
    std::vector<entry> e = entries_of(mcd);
    ASSERT_EQ(e.size(), 3u);
    const char better[] = {'+', '+', '-'};
    for (int t = 0; t < 3; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(e[t].column, t + 1);
        EXPECT_EQ(e[t].name, tokens(h[3 + t])[0]);
        EXPECT_EQ(e[t].better, better[t]);
        EXPECT_GT(e[t].scale, 0.0);
    }
    EXPECT_EQ(e[1].scale, 10.0);
    EXPECT_EQ(entries_of(mc0)[0].scale, 0.0) << "the template leaves income's scale out";
}

TEST(ModelFiles, ShippedIncomeScaleMatchesTheModel)
{
    // The description shipped for the first run carries 100 / (income maximum at the shipped
    // areas), as the goal run would write it.
    std::vector<std::string> mcd = read_lines("outputr9.mcd");
    ASSERT_GE(mcd.size(), 4u);
    double scale = atof(tokens(mcd[3]).back().c_str());
    std::vector<lp_answer> a = model_solve(area_up, area_low, {{1, 0, 0}});
    ASSERT_TRUE(a[0].optimal);
    EXPECT_NEAR(scale, 100.0 / a[0].x[col_income], 1e-5);
}

// The model data file as the LP reader takes it.
struct model_data {
    int nstruct = 0, nz = 0, m = 0, k = 0;
    std::vector<std::vector<std::pair<int, double>>> cols;   // (row, value); row 0 = cost
    std::vector<double> rhs;
    std::vector<int> type;
};

bool read_model(model_data* d)
{
    FILE* f = fopen((data_dir() + "/modelr9.dat").c_str(), "r");
    if (!f) return false;
    bool ok = fscanf(f, "%d %d %d %d", &d->nstruct, &d->nz, &d->m, &d->k) == 4;
    ok = ok && d->nstruct > 0 && d->nz > 0 && d->m > 0;
    std::vector<std::pair<int, double>> col;
    for (int p = 0; ok && p < d->nz; p++) {
        double v;
        int r;
        ok = fscanf(f, "%lg %d", &v, &r) == 2;
        col.push_back({r, v});
        if (ok && r == 0) { d->cols.push_back(col); col.clear(); }
    }
    for (int i = 0; ok && i < d->m; i++) {
        double v;
        int t;
        ok = fscanf(f, "%lg %d", &v, &t) == 2;
        d->rhs.push_back(v);
        d->type.push_back(t);
    }
    int extra;
    ok = ok && col.empty() && fscanf(f, "%d", &extra) != 1;
    fclose(f);
    return ok;
}

TEST(ModelFiles, ModelDataFileIsWellFormed)
{
    model_data d;
    ASSERT_TRUE(read_model(&d));
    EXPECT_GE(d.nstruct, model_columns);
    ASSERT_EQ((int)d.cols.size(), d.nstruct);
    int ineq = 0;
    for (int i = 0; i < d.m; i++) {
        EXPECT_TRUE(d.type[i] >= 0 && d.type[i] <= 2) << "row " << i + 1;
        ineq += d.type[i] != 1;
        // The solver starts from non-negative right-hand sides as shipped.
        EXPECT_GE(d.rhs[i], 0.0) << "row " << i + 1;
    }
    EXPECT_EQ(ineq, d.k);
    // The store doubles the element count for its etas and holds at most 32750 positions.
    EXPECT_LE(2 * (d.nz + 2 * d.k), 32750);
    for (int j = 0; j < d.nstruct; j++) {
        SCOPED_TRACE("column " + std::to_string(j + 1));
        const auto& c = d.cols[j];
        ASSERT_GE(c.size(), 2u);
        EXPECT_EQ(c.back().second, 0.0) << "costs are set by the lab, not the file";
        for (size_t p = 0; p + 1 < c.size(); p++) {
            EXPECT_TRUE(c[p].first >= 1 && c[p].first <= d.m);
            if (p > 0) {
                EXPECT_GT(c[p].first, c[p - 1].first);
            }
            EXPECT_GE(std::abs(c[p].second), 1e-6);
        }
    }
}

TEST(ModelFiles, LandRowsHoldTheZonesTechnologies)
{
    model_data d;
    ASSERT_TRUE(read_model(&d));
    ASSERT_GE(d.m, 19);
    const struct { int row; double area; int first; } zones[] = {
        {15, area_up, col_land_up}, {19, area_low, col_land_low}};
    for (const auto& z : zones) {
        SCOPED_TRACE("row " + std::to_string(z.row));
        EXPECT_EQ(d.rhs[z.row - 1], z.area);
        EXPECT_EQ(d.type[z.row - 1], 0) << "land may lie fallow, never exceed the area";
        for (int j = 1; j <= d.nstruct; j++) {
            double v = 0;
            for (const auto& p : d.cols[j - 1])
                if (p.first == z.row) v = p.second;
            bool land = j >= z.first && j < z.first + 9;
            EXPECT_EQ(v, land ? 1.0 : 0.0) << "column " << j;
        }
    }
}

}  // namespace
