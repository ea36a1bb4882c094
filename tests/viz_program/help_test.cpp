// The help page's rows: the window's height and width decide how many rows and how many
// characters a row shows; the shipped help files fit both pages whole.
#include <string.h>

#include "fixture.h"
#include "viz/help.h"

namespace {

// The large map's rectangle (125, 18, 512 x 310) less 2 pixels on each side.
const help_window large = {127, 20, 635, 326};

help_page read_page(const std::string& text, int16_t font_h, int16_t spacing)
{
    help_page page;
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    help_read(f, &large, font_h, spacing, &page);
    fclose(f);
    return page;
}

TEST(HelpPage, RowsStayInsideTheWindow)
{
    std::string forty;
    for (int i = 1; i <= 40; i++) forty += "line " + std::to_string(i) + "\n";
    // Rows at 10, 20, ... below the window's top: the 29th (y 300 .. 307 below the top) is the
    // last inside; the English rows at 10, 24, ..., 290 likewise end with the 21st.
    help_page ru = read_page(forty, 8, 10);
    ASSERT_EQ(ru.count, 29);
    EXPECT_STREQ(ru.rows[28], "line 29");
    help_page en = read_page(forty, 14, 14);
    ASSERT_EQ(en.count, 21);
    EXPECT_STREQ(en.rows[20], "line 21");
}

TEST(HelpPage, LongLinesContinueOnTheNextRow)
{
    std::string hundred(100, 'x'), sixty(60, 'y');
    help_page p = read_page(hundred + "\r\n" + sixty + "\nlast\r\n", 14, 14);
    // 60 characters fit from x = 152 to the window's right edge at 635.
    ASSERT_EQ(p.count, 4);
    EXPECT_EQ(strlen(p.rows[0]), 60u);
    EXPECT_EQ(strlen(p.rows[1]), 40u);
    EXPECT_EQ(std::string(p.rows[2]), sixty);   // a row that fills the width ends with its line
    EXPECT_STREQ(p.rows[3], "last");
}

TEST(HelpPage, ShippedHelpFilesFitTheirPages)
{
    struct Case {
        const char* file;
        int16_t font_h, spacing;
    } cases[] = {{"gorix4mr.hlp", 8, 10}, {"gorix4me.hlp", 14, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string text = read_text(c.file);
        ASSERT_FALSE(text.empty());
        int lines = 0;
        for (char ch : text) lines += ch == '\n';
        help_page p = read_page(text, c.font_h, c.spacing);
        EXPECT_EQ(p.count, lines);
        for (int i = 0; i < p.count; i++) EXPECT_LE(strlen(p.rows[i]), 60u) << i;
    }
}

}  // namespace
