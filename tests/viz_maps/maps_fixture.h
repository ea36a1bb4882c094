// Helpers of the map drawing tests: a private directory per case with small sets written as
// plain-text set files and model descriptions, the visualizer's fonts, the built-in EGA device
// bound to the graphics kernel, and looks at its pixels.
#ifndef KELVO_TESTS_VIZ_MAPS_MAPS_FIXTURE_H
#define KELVO_TESTS_VIZ_MAPS_MAPS_FIXTURE_H

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ega_device.h"
#include "platform/shot.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "viz/map_draw.h"
#include "viz/map_status.h"
#include "viz/map_view.h"
#include "viz/picture.h"
#include "viz/viz_set.h"

// One criterion of a hand-made set: its name in the set file and its description.
struct crit_plan {
    std::string name;      // at most 9 characters
    char better;           // '+' or '-'
    char decimals;         // '0' .. '5'
    float scale;
    std::string unit, full;
};

// A polytope by its facets (n coefficients, then the constant: inside when the sum is <= 0) and
// the points whose minimum, maximum and mean the visualizer takes (its vertices).
struct set_plan {
    std::vector<crit_plan> crit;
    std::vector<std::vector<float>> facets;
    std::vector<std::vector<float>> points;
};

// Writes NAME.chs (the plain-text variant) and NAME.mcd in the current directory.
inline void write_set(const std::string& name, const set_plan& s)
{
    const size_t n = s.crit.size(), m = s.facets.size(), v = s.points.size();
    std::string chs = "hand-made set\n" + std::to_string(n) + " " + std::to_string(m) + " 1 " +
                      std::to_string(v) + " 1 " + std::to_string(v) + " 9e-6 1e6\n";
    for (const crit_plan& c : s.crit) chs += c.name + "\n";
    char num[64];
    for (size_t r = 0; r <= n; r++) {
        for (size_t j = 0; j < m; j++) {
            snprintf(num, sizeof num, "%.9g ", (double)s.facets[j][r]);
            chs += num;
        }
        chs += "\n";
    }
    for (size_t j = 0; j < m; j++) chs += "0 ";
    chs += "\n";
    for (size_t c = 0; c < n; c++) {
        for (size_t p = 0; p < v; p++) {
            snprintf(num, sizeof num, "%.9g ", (double)s.points[p][c]);
            chs += num;
        }
        chs += "\n";
    }
    std::string mcd = "hand-made model\nregion\nsign col name (unit) dec scale\n";
    for (size_t c = 0; c < n; c++) {
        const crit_plan& k = s.crit[c];
        snprintf(num, sizeof num, "  %g\n", (double)k.scale);
        mcd += std::string("c") + k.better + "  " + std::to_string(c + 1) + "  " + k.name + "  (" +
               k.unit + ")  ." + k.decimals + num + k.full + "\n";
    }
    mcd += "-\nlpm  model.dat\n";
    for (const auto& f : {std::make_pair(name + ".chs", chs), std::make_pair(name + ".mcd", mcd)}) {
        FILE* fp = fopen(f.first.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        fwrite(f.second.data(), 1, f.second.size(), fp);
        fclose(fp);
    }
}

// The simplex x, y, t >= 0, x + y + t <= 1 in three criteria shown as 0 .. 100, with the
// slice criterion's better sign given.
inline set_plan simplex_set(char slice_better = '+')
{
    set_plan s;
    s.crit = {{"A", '+', '0', 100, "pc", "First criterion"},
              {"B", '+', '0', 100, "pc", "Second criterion"},
              {"T", slice_better, '0', 100, "pc", "Slice criterion"}};
    s.facets = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {1, 1, 1, -1}};
    s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return s;
}

// Each case in a directory of its own, with the fonts and the device of the visualizer.
class MapTest : public ::testing::Test {
protected:
    std::string home, dir;
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        home = buf;
        // The tests run in the run directory, where the fonts are.
        if (!font_slots[2].image) {
            ASSERT_NE(load_file("ega.fnt"), nullptr);
            ASSERT_NE(load_file("cga.fnt"), nullptr);
            ASSERT_NE(load_file("cga_ver.fnt"), nullptr);
        }
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string("tmp_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(getpid());
        for (char& c : leaf)
            if (c == '<' || c == '>' || c == ' ' || c == '/') c = '_';
        dir = home + "/" + leaf;
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
        ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        viz.viz_set_interactive = 0;
        pictures_reset();
        viz_tables_reset();
        viz.ui_russian = 0;
        key_flush();
        ega_reset();
        gr_bind_entry(ega_request, mode_table[gr_mode_ega].driver);
        gr_setmode(gr_mode_ega);
        gr_clear();
    }
    void TearDown() override
    {
        // A failed case leaves its directory with the screen as it was, to look at.
        if (HasFailure()) shot_write((dir + "/screen.png").c_str());
        pictures_reset();
        viz_tables_reset();
        ASSERT_EQ(chdir(home.c_str()), 0);
        if (!HasFailure()) {
            ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
        }
    }
    // Writes and loads the set into record 0 as the command line's /s does.
    void load(const set_plan& s, const std::string& name = "hand")
    {
        write_set(name, s);
        set_record* r = &viz.set_records[0];
        snprintf(r->name, sizeof r->name, "%s", name.c_str());
        r->state = set_loading;
        ASSERT_EQ(load_set(0), 0);
        r->state = set_loaded;
        viz.viz_crit_count = r->n;
    }
    static int px(int x, int y) { return ega_pixel(x, y); }
    // Pixels of colour c in the rectangle (x0, y0)-(x1, y1), corners included.
    static int count(int x0, int y0, int x1, int y1, int c)
    {
        int k = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) k += ega_pixel(x, y) == c;
        return k;
    }
};

#endif
