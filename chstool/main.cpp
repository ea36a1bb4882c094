// chstool: solve a model, compute and inspect set files, compute a decision, without the screen.
#include "chstool/chstool.h"

#include <stdio.h>
#include <string.h>

struct chs_command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

static const chs_command chs_commands[] = {
    {"solve", chs_solve,
     "solve MODEL [--rhs ROW=VALUE]... [--objective COL=W[,COL=W...]]... [--verbose N]"},
    {"approx", chs_approx,
     "approx INPUT.chs OUTPUT.chs [--rhs ROW=VALUE]... [--precision P] [--vertex-limit N]\n"
     "         [--facet-check] [--progress LEVEL]"},
    {"goal", chs_goal, "goal SET.chs --goal G1,G2,... [--signs S1,S2,...] [--rhs ROW=VALUE]..."},
    {"dump", chs_dump, "dump SET.chs"},
    {"check", chs_check, "check SET.chs"},
    {"map", chs_map, "map SET.chs OUT.png [--axes XYS] [--layout 1|3|9|large] [--at V]... [--palette N]"},
    {"slices", chs_slices, "slices SET.chs [--axes XYS] [--at V]... [--box XLO,XHI,YLO,YHI]"},
};

static void usage(FILE* f)
{
    fprintf(f, "usage: chstool COMMAND ARGS...\ncommands:\n");
    for (const chs_command& c : chs_commands) fprintf(f, "  chstool %s\n", c.usage);
}

int main(int argc, char** argv)
{
    if (argc < 2) { usage(stderr); return 1; }
    if (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h") || !strcmp(argv[1], "help")) {
        usage(stdout);
        return 0;
    }
    for (const chs_command& c : chs_commands)
        if (!strcmp(argv[1], c.name)) return c.run(argc - 2, argv + 2);
    fprintf(stderr, "chstool: unknown command '%s' (chstool --help lists them)\n", argv[1]);
    return 1;
}
