// Helpers of the set-file tests: a private working directory per test case, small files written
// from strings, set-file headers and model descriptions, and a polytope built by the refinement
// driver against an exact support oracle (the polytope given by its vertices).
#ifndef KELVO_TESTS_SETFILE_SET_FIXTURE_H
#define KELVO_TESTS_SETFILE_SET_FIXTURE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "approx/approx.h"
#include "approx/polytope.h"
#include "setfile/set_format.h"

// Each test case works in a directory of its own, so that cases may run in parallel.
class SetFileTest : public ::testing::Test {
protected:
    std::string home, dir;
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        home = buf;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id too: the sanitizer build runs the same cases beside this one.
        dir = home + "/tmp_" + info->test_suite_name() + "_" + info->name() + "_" +
              std::to_string(getpid());
        for (char& c : dir)
            if (c == '<' || c == '>' || c == ' ') c = '_';
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        polytope.approx_language = 1;
    }
    void TearDown() override
    {
        approx_free();
        ASSERT_EQ(chdir(home.c_str()), 0);
        if (!HasFailure()) {
            std::string cmd = "rm -rf '" + dir + "'";
            ASSERT_EQ(system(cmd.c_str()), 0);
        }
    }
};

inline void write_bytes(const char* name, const std::string& bytes)
{
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

inline std::string read_bytes(const char* name)
{
    std::string s;
    FILE* f = fopen(name, "rb");
    if (!f) return s;
    int c;
    while ((c = getc(f)) != EOF) s.push_back((char)c);
    fclose(f);
    return s;
}

inline bool file_exists(const char* name)
{
    struct stat st;
    return stat(name, &st) == 0;
}

// A set-file header for the given criterion lines ("A +", "B", ...), with LF or CR LF ends.
inline std::string set_header_text(const std::vector<std::string>& crit, const char* description = "m.mcd",
                                   const char* eol = "\n")
{
    std::string s = std::string(set_magic) + " test set" + eol + description + eol +
                    std::to_string(crit.size()) + eol;
    for (const std::string& c : crit) s += c + eol;
    return s;
}

// A model description naming the criteria (name, column) with the model type and data file.
inline std::string description_text(const std::vector<std::pair<std::string, int>>& vars,
                                     const char* type = "lpm", const char* data = "m.dat")
{
    std::string s = "description\nTest model\nSign Col Name (Unit) Dec Scale\n";
    for (auto& v : vars)
        s += "c+ " + std::to_string(v.second) + " " + v.first + " (u) .1 1.0\n" + v.first + " text\n";
    s += "-\n";
    s += std::string(type) + " " + data + "\n";
    return s;
}

// Little-endian pieces of a body.
inline void put16(std::string& s, int v)
{
    s.push_back((char)(v & 0xFF));
    s.push_back((char)((v >> 8) & 0xFF));
}
inline void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; i++) s.push_back((char)((v >> (8 * i)) & 0xFF));
}
inline void putf(std::string& s, float x)
{
    uint32_t u;
    memcpy(&u, &x, 4);
    put32(s, u);
}

// A body as the writer lays it out: facets[j][f] in file array order (normal 1 ... k, offset,
// estimate), points[c][p], owners[p], incidence[w][f]; the checksum is computed unless given.
struct body_plan {
    int k = 2;
    int word1 = 1, word2 = 1, tops = 0;
    std::vector<std::vector<float>> facets;      // k + 2 arrays of F values
    std::vector<std::vector<float>> points;      // k arrays of V values
    std::vector<int> owners;                     // V values
    std::vector<std::vector<uint32_t>> incidence;// W arrays of F words
    bool own_checksum = false;
    uint32_t checksum = 0;
};

// The checksum of a plan's facet arrays.
inline uint32_t checksum_of(const body_plan& b)
{
    std::vector<float> all;
    for (auto& a : b.facets) all.insert(all.end(), a.begin(), a.end());
    return set_checksum_add(0, all.data(), (long)all.size(), 0);
}

inline std::string body_text(const body_plan& b)
{
    int F = b.facets.empty() ? 0 : (int)b.facets[0].size();
    int V = (int)b.owners.size();
    std::string s;
    put16(s, F);
    put16(s, b.word1);
    put16(s, V);
    put16(s, b.word2);
    put16(s, b.tops);
    put16(s, 0);
    putf(s, 9e-6f);
    putf(s, 1e6f);
    std::vector<float> all;
    for (auto& a : b.facets) all.insert(all.end(), a.begin(), a.end());
    uint32_t sum = set_checksum_add(0, all.data(), (long)all.size(), 0);
    put32(s, b.own_checksum ? b.checksum : sum);
    put32(s, 0);
    for (float x : all) putf(s, x);
    for (auto& a : b.points)
        for (float x : a) putf(s, x);
    for (int o : b.owners) put16(s, o);
    for (auto& a : b.incidence)
        for (uint32_t w : a) put32(s, w);
    return s;
}

// A small sound body in 2 criteria: the triangle (0,0), (1,0), (0,1) as three facets with
// vertex identifiers 0, 1, 2, and a support point owned by facet 3.
inline body_plan triangle_body()
{
    body_plan b;
    b.k = 2;
    b.tops = 3;
    const float r = 0.70710678f;
    // facets: x <= 1 - y (normal (r, r), offset -r), -x <= 0, -y <= 0
    b.facets = {{r, -1, 0}, {r, 0, -1}, {-r, 0, 0}, {0.35355339f, 0, 0}};
    b.points = {{0, 1, 0, 0.75f}, {0, 0, 1, 0.75f}};
    b.owners = {-1, -1, -1, 1};
    b.incidence = {{0x60000000u, 0xA0000000u, 0xC0000000u}};
    return b;
}

// Runs the refinement with the exact support oracle of the polytope whose vertices are given,
// from the start state; returns the outcome. The store must have been set up for k criteria
// (set_read of a header-only file).
inline int16_t run_oracle(const std::vector<std::vector<float>>& vertices, int16_t state)
{
    const int k = crit_count;
    for (int t = 0; t < k; t++) approx_direction[t] = 0.0f;
    state = approx_step(approx_direction, approx_point, state);
    int guard = 0;
    while (state == approx_solve && guard++ < 100000) {
        size_t best = 0;
        double best_value = -1e300;
        for (size_t i = 0; i < vertices.size(); i++) {
            double v = 0;
            for (int t = 0; t < k; t++) v += (double)approx_direction[t] * vertices[i][t];
            if (v > best_value) {
                best_value = v;
                best = i;
            }
        }
        for (int t = 0; t < k; t++) approx_point[t] = vertices[best][t];
        state = approx_step(approx_direction, approx_point, approx_point_ready);
    }
    return state;
}

// Captures what a call prints on standard output.
template <class F>
std::string captured_stdout(F call)
{
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    call();
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

#endif
