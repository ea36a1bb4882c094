// Helpers of the visualizer program's tests: a private working directory per test case and small
// sets in the plain-text set variant with their model descriptions.
#ifndef KELVO_TESTS_VIZ_PROGRAM_FIXTURE_H
#define KELVO_TESTS_VIZ_PROGRAM_FIXTURE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

inline void write_text(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

inline std::string read_text(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    int c;
    while ((c = getc(f)) != EOF) s.push_back((char)c);
    fclose(f);
    return s;
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The simplex x_i >= 0, x_1 + ... + x_n <= size as the set `name`.chs (plain-text variant) with
// its description `name`.mcd: criteria A, B, C, ... all larger-is-better unless signs says
// otherwise, with the decimals digit given, scale 1.
inline void write_simplex(const std::string& dir, const std::string& name, int n, float size = 10,
                          const std::string& signs = "", char decimals = '1')
{
    int m = n + 1, v = n + 1;
    std::string t = "simplex for the tests\n";
    t += std::to_string(n) + " " + std::to_string(m) + " 1 " + std::to_string(v) + " 1 " +
         std::to_string(v) + " 1e-6 1e6\n";
    for (int i = 0; i < n; i++) t += std::string(1, (char)('A' + i)) + "\n";
    // Facet rows: the coefficient of criterion r in each facet, then the constants.
    for (int r = 0; r < n; r++) {
        for (int j = 0; j < m; j++) t += j < n ? (j == r ? "-1 " : "0 ") : "1 ";
        t += "\n";
    }
    for (int j = 0; j < m; j++) t += j < n ? "0 " : std::to_string(-size) + " ";
    t += "\n";
    for (int j = 0; j < m; j++) t += "0 ";
    t += "\n";
    // Vertices: the origin and size on each axis, criterion by criterion.
    for (int c = 0; c < n; c++) {
        for (int p = 0; p < v; p++) t += p == c + 1 ? std::to_string(size) + " " : "0 ";
        t += "\n";
    }
    write_text(dir + "/" + name + ".chs", t);
    std::string d = "description\nTest model\nSign Col Name (Unit) Dec Scale\n";
    for (int i = 0; i < n; i++) {
        char sign = i < (int)signs.size() ? signs[i] : '+';
        std::string c(1, (char)('A' + i));
        d += std::string("c") + sign + " " + std::to_string(i + 1) + " " + c + " (u" + c + ") ." + decimals + " 1.0\n" +
             c + " criterion\n";
    }
    d += "-\nlpm m.dat\n";
    write_text(dir + "/" + name + ".mcd", d);
}

// Each test case works in a directory of its own and goes back to the run directory after.
class InTempDir : public ::testing::Test {
protected:
    std::string home, dir;
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        home = buf;
        std::string t = "/tmp/kelvo-vizprog-XXXXXX";
        std::vector<char> b(t.begin(), t.end());
        b.push_back(0);
        ASSERT_NE(mkdtemp(b.data()), nullptr);
        dir = b.data();
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(home.c_str()), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
};

#endif
