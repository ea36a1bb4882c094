// Writes the seed inputs of the set-file fuzz targets into seeds/: set files written by the
// writer after real refinements (2 and 3 criteria, finished and stopped), header-only files,
// a plain-text set and model descriptions.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "approx/approx.h"
#include "approx/polytope.h"
#include "fuzz_input.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"

static void text(const char* name, const char* s)
{
    fuzz_write(name, (const uint8_t*)s, strlen(s));
}

// Refines the box [0,1]^k with the exact oracle and writes the set to name.
static void refined(const char* header, int k, int limit, const char* name)
{
    text("seeds/tmp_in.chs", header);
    char data[set_data_name_size];
    int16_t state = set_read("seeds/tmp_in.chs", "nul", data, crit_columns);
    if (state <= 0) abort();
    polytope.precision = 1e-4f;
    polytope.vertex_limit = limit;
    polytope.progress_level = 0;
    polytope.facet_check = 0;
    for (int t = 0; t < k; t++) approx_direction[t] = 0;
    state = approx_step(approx_direction, approx_point, state);
    while (state == approx_solve) {
        for (int t = 0; t < k; t++) approx_point[t] = approx_direction[t] > 0 ? (float)(t + 1) : 0.0f;
        state = approx_step(approx_direction, approx_point, approx_point_ready);
    }
    if (set_write(name) != set_write_ok) abort();
    approx_free();
}

int main()
{
    mkdir("seeds", 0777);
    fuzz_description();
    polytope.approx_language = 1;
    const char* magic = "*QUORVALIS#CHS-file#3.1*";
    char h2[200], h3[200], h3s[200], h3crlf[200];
    snprintf(h2, sizeof h2, "%s two\nfz.mcd\n2\nA\nB\n", magic);
    snprintf(h3, sizeof h3, "%s three\nfz.mcd\n3\nA\nB\nC\n", magic);
    snprintf(h3s, sizeof h3s, "%s signed\nfz.mcd\n3\nA +\nB -\nC\n", magic);
    snprintf(h3crlf, sizeof h3crlf, "%s crlf\r\nfz.mcd\r\n3\r\nA\r\nB +\r\nC\r\n", magic);
    text("seeds/header2.chs", h2);
    text("seeds/header3s.chs", h3s);
    refined(h2, 2, 128, "seeds/box2.chs");
    refined(h3, 3, 128, "seeds/box3.chs");
    refined(h3, 3, 5, "seeds/box3_stopped.chs");
    refined(h3s, 3, 128, "seeds/signed3.chs");
    refined(h3crlf, 3, 6, "seeds/crlf3.chs");
    remove("seeds/tmp_in.chs");
    remove("seeds/tmp_in.bak");
    text("seeds/plain.chs", "plain set\n2 1 1 2 1 2 9e-6 1e6\nA\nB\n0.6 0.8 -1.0 0.25\n0 1\n1 0.5\n");
    text("seeds/model.mcd",
         "l1\n! comment\ntitle\nheadings\nc+ 1 A (u) .1 6.3\nA text\nc- 3 B (cases) .2 1\nB\n-\n"
         "! c\nB modelr9.dat\n");
    return 0;
}
