// Fuzz target: load_view_settings on any bytes, for a loaded set of three criteria. An input
// that begins with '#' is the whole file; any other gets the set's identification and time
// stamp lines in front, so that the numbers behind them are reached.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "viz/viz_set.h"

static void write_file(const char* name, const void* data, size_t size)
{
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

static void load_once()
{
    static int loaded;
    if (loaded) return;
    loaded = 1;
    static const char chs[] = "fz\n3 4 1 4 1 4 9e-6 1e6\nA\nB\nC\n"
                              "-1 0 0 1\n0 -1 0 1\n0 0 -1 1\n0 0 0 -100\n0 0 0 0\n"
                              "0 100 0 0\n0 0 100 0\n0 0 0 100\n";
    static const char mcd[] = "fz\nfz model\nheadings\nc+ 1 A (u) .1 1\na\nc+ 2 B (u) .2 1\nb\n"
                              "c- 3 C (u) .0 1\nc\n-\nlpm fz.dat\n";
    write_file("fz.chs", chs, sizeof chs - 1);
    write_file("fz.mcd", mcd, sizeof mcd - 1);
    viz.viz_set_interactive = 0;
    snprintf(viz.set_records[0].name, sizeof viz.set_records[0].name, "fz");
    if (load_set(0) != 0) abort();
    viz.set_records[0].state = set_loaded;
    viz.viz_crit_count = 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    load_once();
    std::string text;
    if (size && data[0] == '#') {
        text.assign((const char*)data + 1, size - 1);
    } else {
        text = std::string("fz&A&B&C&\n") + viz.set_records[0].data->stamp;
        text.append((const char*)data, size);
    }
    write_file("fz_media.dat", text.data(), text.size());
    const int16_t r = load_view_settings("fz_media.dat");
    if (r != view_ok && r != view_no_file && r != view_bad && r != view_old_stamp && r != view_other_set)
        abort();
    if (r == view_ok) {
        // What was applied is within what the program can use.
        for (int i = 0; i < 3; i++)
            if (viz.axis_order[i] < 0 || viz.axis_order[i] > 2 || viz.crit_table[i].level_mode > 3) abort();
        if (viz.intermediate_slices < 0 || viz.intermediate_slices > intermediate_max) abort();
    }
    viz.view_loaded = 0;
    return 0;
}
