// The protocol a teacher collects: the blocks protocol_append writes are what chstool class reads
// back; its table, CSV and maps over a few students' lab directories.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lab/lang.h"
#include "lab/protocol.h"
#include "tests/support/run_kit.h"

namespace {

// chstool (absolute, from the run directory) with args in dir; output and errors together.
std::string chstool(const std::string& dir, const std::string& args, int* status)
{
    char* real = realpath(kit_run_dir().c_str(), nullptr);
    const std::string programs = real ? real : kit_run_dir();
    free(real);
    const std::string out = dir + "/chstool.out";
    *status = kit_command("cd '" + dir + "' && '" + programs + "/chstool' " + args + " > '" + out + "' 2>&1");
    return kit_read_file(out);
}

protocol_entry entry(const char* student, float up, float low, float goal_income, float income)
{
    static const char* const good[] = {"Найдено хорошее компромиссное решение.", "Вы - хороший политик."};
    protocol_entry e = {};
    e.student = student;
    e.area_upper = up;
    e.area_lower = low;
    e.goal[0] = goal_income;
    e.goal[1] = 75.0f;
    e.goal[2] = 2.8f;
    e.decision[0] = income;
    e.decision[1] = 75.01f;
    e.decision[2] = 2.8f;
    e.release = 58.64f;
    e.lines = good;
    e.line_count = 2;
    return e;
}

class ClassProtocols : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        root = kit_temp_dir("class");
        ASSERT_FALSE(root.empty());
        for (const char* d : {"ann", "bob", "cid"}) ASSERT_EQ(kit_command("mkdir '" + root + "/" + d + "'"), 0);
    }
    void TearDown() override
    {
        if (!root.empty()) kit_command("rm -rf '" + root + "'");
    }
    std::string protocol(const char* dir) { return root + "/" + dir + "/" + protocol_file; }
};

TEST_F(ClassProtocols, WhatTheLabAppendsIsWhatTheTableShows)
{
    // A name with a line break and a quote must neither break the block nor the CSV.
    protocol_entry first = entry("Anna \"A.\"\nSmith", 30, 20, 69.2f, 69.19f);
    first.decision[1] = 78.57f;   // the decision beat a goal on a flat edge
    first.levels[0] = 1;
    static const char* const farmers[] = {"Возникновение социальной напряженности среди фермеров"};
    first.lines = farmers;
    first.line_count = 1;
    ASSERT_EQ(protocol_append(protocol("ann").c_str(), &first), 0);
    protocol_entry second = entry("Anna \"A.\"\nSmith", 30, 20, 74.5f, 74.5f);
    ASSERT_EQ(protocol_append(protocol("ann").c_str(), &second), 0);
    protocol_entry bob = entry("", 45, 10, 68.2f, 68.23f);
    ASSERT_EQ(protocol_append(protocol("bob").c_str(), &bob), 0);
    // A block cut short (a full disk, an editor) is left out and said so; the others stay.
    FILE* f = fopen(protocol("bob").c_str(), "a");
    ASSERT_NE(f, nullptr);
    fputs("--- goal run\nstudent:    Bob\ntime:       2026-01-01 10:00:00\n", f);
    fclose(f);

    int status;
    std::string out = chstool(root, "class --csv ann bob", &status);
    EXPECT_EQ(status, 0) << out;
    // The last run of each student; a student without a name goes by the directory's.
    EXPECT_NE(out.find("\"Anna \"\"A.\"\" Smith\",\"ann\","), std::string::npos) << out;
    EXPECT_NE(out.find(",30.0,20.0,74.5,75.0,2.80,74.50,75.01,2.80,58.64,0,0,0,0,"
                       "\"Найдено хорошее компромиссное решение. / Вы - хороший политик.\""),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(",69.2,"), std::string::npos) << "an earlier run shown without --all:\n" << out;
    EXPECT_NE(out.find("\"bob\",\"bob\","), std::string::npos) << out;
    EXPECT_NE(out.find("1 goal run left out"), std::string::npos) << out;

    out = chstool(root, "class --all ann bob", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("69.2/75.0/2.80      69.2/78.6/2.80 58.6       farmers 1  (goal on a flat edge"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("74.5/75.0/2.80      74.5/75.0/2.80 58.6       nobody"), std::string::npos) << out;
}

TEST_F(ClassProtocols, DirectoriesWithoutProtocolAndBadOptions)
{
    protocol_entry e = entry("Cid", 30, 20, 74.5f, 74.5f);
    ASSERT_EQ(protocol_append(protocol("cid").c_str(), &e), 0);
    int status;
    // One directory without a protocol is named; the others are still shown.
    std::string out = chstool(root, "class ann cid", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("chstool: class: ann: no protocol"), std::string::npos) << out;
    EXPECT_NE(out.find("Cid"), std::string::npos) << out;
    // None at all, no directory, an unknown option: status 1.
    for (const char* args : {"class ann bob", "class", "class --frobnicate cid"}) {
        SCOPED_TRACE(args);
        out = chstool(root, args, &status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find("chstool: class: "), std::string::npos) << out;
    }
}

TEST_F(ClassProtocols, MapPerGroupOfAreasWithTheGoalsOnIt)
{
    // Two students on 30/20, one on 45/10: two maps.
    protocol_entry a = entry("Ann", 30, 20, 74.5f, 74.5f);
    protocol_entry b = entry("Bob", 30, 20, 60.0f, 60.0f);
    protocol_entry c = entry("Cid", 45, 10, 68.2f, 68.23f);
    ASSERT_EQ(protocol_append(protocol("ann").c_str(), &a), 0);
    ASSERT_EQ(protocol_append(protocol("bob").c_str(), &b), 0);
    ASSERT_EQ(protocol_append(protocol("cid").c_str(), &c), 0);
    int status;   // the directory for the maps is made when missing
    const std::string out = chstool(root, "class --map maps ann bob cid", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("map-30-20.png: 1 Ann, 2 Bob"), std::string::npos) << out;
    EXPECT_NE(out.find("map-45-10.png: 1 Cid"), std::string::npos) << out;
    kit_shot one, two;
    ASSERT_TRUE(kit_read_shot(root + "/maps/map-30-20.png", &one));
    ASSERT_TRUE(kit_read_shot(root + "/maps/map-45-10.png", &two));
    EXPECT_EQ(one.w, 640);
    EXPECT_EQ(one.h, 350);
    // The goals' white crosses: the 30/20 map has two, so more white than the other's one.
    auto white = [](const kit_shot& s) { return s.count(130, 20, 635, 320, 15); };
    EXPECT_GT(white(one), white(two));
    EXPECT_GT(white(two), 0);
    // In English the same map with the English criterion names.
    const std::string en = chstool(root, "class --lang en --map maps cid", &status);
    ASSERT_EQ(status, 0) << en;
    kit_shot english;
    ASSERT_TRUE(kit_read_shot(root + "/maps/map-45-10.png", &english));
    EXPECT_NE(english.px, two.px) << "the English map has the Russian titles";
}

// The assessment as the results screen reads from top to bottom: its messages stack upwards
// from the bottom line, farmers first, and a two-line message's lower line is drawn first.
TEST(ProtocolAssessment, LinesReadFromTheTopInTheLabsLanguage)
{
    struct level_case {
        int16_t f, b, c;
        std::vector<std::string> lines;
    } cases[] = {
        {2, 0, 3,
         {"Социальные волнения в городе из-за условий жизни,", "призывы горожан переизбрать Думу.",
          "Возникновение конфликта фермеров с властями,", "призывы фермеров переизбрать Думу."}},
        {0, 1, 1, {"Возникновение социальной напряженности в городе", "Возникновение социальной напряженности среди бизнесменов"}},
        {0, 0, 0, {"Найдено хорошее компромиссное решение.", "Вы - хороший политик."}},
    };
    unsetenv("KELVO_LANG");
    lang_init();
    for (const level_case& c : cases) {
        const char* out[8];
        const int n = protocol_assessment(c.f, c.b, c.c, out, 8);
        EXPECT_EQ(std::vector<std::string>(out, out + n), c.lines);
    }
    setenv("KELVO_LANG", "en", 1);
    lang_init();
    const char* out[8];
    const int n = protocol_assessment(0, 0, 0, out, 8);
    EXPECT_EQ(std::vector<std::string>(out, out + n),
              (std::vector<std::string>{"A good compromise has been found.", "You are a good politician."}));
    unsetenv("KELVO_LANG");
    lang_init();
}

}  // namespace
