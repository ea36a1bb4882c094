// Writes the seed inputs of the LP fuzz targets into seeds/: the regional model (copied from the
// path given, the run directory's modelr9.dat) and a few tiny models of the kinds the solver
// treats apart (equalities only, a turned-round row, unbounded, infeasible, degenerate, a
// column with no coefficient). Each seed must read back as a model.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "lp/lp_store.h"

static void text(const char* name, const char* s)
{
    FILE* f = fopen(name, "w");
    if (!f) abort();
    fputs(s, f);
    fclose(f);
}

static void must_read(const char* name)
{
    int16_t m, n, c;
    if (lp_read_model(name, &m, &n, &c) != lp_ok) {
        fprintf(stderr, "seed %s does not read as a model\n", name);
        exit(1);
    }
    lp_free();
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds <regional model data file>\n");
        return 2;
    }
    mkdir("seeds", 0777);
    FILE* in = fopen(argv[1], "rb");
    if (!in) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    FILE* out = fopen("seeds/region.dat", "wb");
    if (!out) abort();
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, got, out);
    fclose(in);
    fclose(out);

    static const struct {
        const char* name;
        const char* text;
    } tiny[] = {
        // Three columns, three inequalities: a bounded optimum.
        {"seeds/small.dat", "3 9 3 3\n1 1 2 2 3 0\n1 1 1 3 2 0\n1 2 1 3 1 0\n4 0 6 0 3 0\n"},
        // Equalities only: the starting basis is all artificial.
        {"seeds/equalities.dat", "3 7 2 0\n1 1 1 2 1 0\n2 1 1 0\n1 2 1 0\n3 1 2 1\n"},
        // A >= row with a negative right-hand side is turned into a <= row.
        {"seeds/turned.dat", "3 7 2 2\n1 1 -1 2 1 0\n1 1 1 0\n1 2 2 0\n4 0 -1 2\n"},
        // Nothing bounds column 3.
        {"seeds/unbounded.dat", "3 6 2 2\n1 1 1 0\n1 2 1 0\n-1 1 1 0\n5 0 5 0\n"},
        // x1 + x2 <= 1 and x1 + x2 >= 3.
        {"seeds/infeasible.dat", "3 7 2 2\n1 1 1 2 1 0\n1 1 1 2 1 0\n1 0\n1 0 3 2\n"},
        // Zero right-hand sides: every step is degenerate.
        {"seeds/degenerate.dat",
         "3 9 3 3\n1 1 -1 2 1 3 1 0\n1 1 1 2 -1 3 1 0\n1 0\n0 0 0 0 0 0\n"},
        // Mixed rows and a column of the cost alone.
        {"seeds/mixed.dat", "4 10 3 2\n2 1 1 3 1 0\n1 1 3 2 2 0\n1 0\n1 2 1 3 0 0\n8 0 2 1 1 2\n"},
    };
    for (auto& t : tiny) {
        text(t.name, t.text);
        must_read(t.name);
    }
    must_read("seeds/region.dat");
    return 0;
}
