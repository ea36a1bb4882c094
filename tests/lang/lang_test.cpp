// The lab's languages: every English text keeps its Russian text's conversions and can be drawn
// in code page 866; the data files the English lab reads are in the run directory; Russian is
// the default.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "lab/lang.h"

namespace {

// The printf conversions of a format, in order ("%%" counts as one).
std::vector<std::string> conversions(const char* f)
{
    std::vector<std::string> out;
    for (const char* p = f; *p; p++) {
        if (*p != '%') continue;
        const char* q = p + 1;
        while (*q && !strchr("diouxXeEfgGcsp%", *q)) q++;
        out.emplace_back(p, q + (*q ? 1 : 0));
        p = *q ? q : q - 1;
    }
    return out;
}

TEST(LabLanguage, EveryEnglishTextKeepsItsConversionsAndCanBeDrawn)
{
    ASSERT_GT(lang_table_count, 0);
    for (int i = 0; i < lang_table_count; i++) {
        const lang_pair& p = lang_table[i];
        SCOPED_TRACE(p.ru);
        EXPECT_EQ(conversions(p.en), conversions(p.ru));
        char buf[512];
        ASSERT_GE(cp866_from_utf8(p.en, buf, sizeof buf), 0);
        // A character without a code-page-866 form comes out as '?'.
        EXPECT_EQ(std::count(buf, buf + strlen(buf), '?'), std::count(p.en, p.en + strlen(p.en), '?'))
            << "not drawable in code page 866: " << p.en;
        for (int k = 0; k < i; k++) EXPECT_STRNE(lang_table[k].ru, p.ru) << "a text twice in the table";
    }
}

TEST(LabLanguage, RussianByDefaultEnglishOnRequest)
{
    unsetenv("KELVO_LANG");
    lang_init();
    EXPECT_EQ(lab_english, 0);
    EXPECT_STREQ(lang_text("  Выход "), "  Выход ");
    EXPECT_STREQ(lang_file("kelvo_r1.txt"), "kelvo_r1.txt");
    setenv("KELVO_LANG", "fr", 1);
    lang_init();
    EXPECT_EQ(lab_english, 0);
    setenv("KELVO_LANG", "en", 1);
    lang_init();
    EXPECT_EQ(lab_english, 1);
    EXPECT_STREQ(lang_text("  Выход "), "  Exit ");
    EXPECT_STREQ(lang_text("a text the table lacks"), "a text the table lacks");
    // Every file the English lab reads instead of a Russian one is there.
    const char* names[] = {"kelvo_ra.txt", "kelvo_rb.txt", "kelvo_r1.txt", "kelvo_r2.txt", "kelvo_r3.txt",
                           "kelvo_r4.txt", "kelvo_r5.txt", "kelvo_r6.txt", "kelvo_r7.txt", "kelvo_r8.txt",
                           "kelvo_r9.txt", "inlabr9.chs", "outputr9.mc0", "outputr9.mcd"};
    for (const char* n : names) {
        const std::string en = lang_file(n);
        EXPECT_NE(en, n);
        EXPECT_EQ(access(en.c_str(), R_OK), 0) << en << " is not in the run directory";
    }
    EXPECT_STREQ(lang_file("modelr9.dat"), "modelr9.dat");
    unsetenv("KELVO_LANG");
    lang_init();
}

}  // namespace
