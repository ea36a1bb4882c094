// chstool: solve a model, compute and inspect set files, compute a decision, without the screen.
// Each command is one entry of the table below: its runner, its synopsis, what it does and its
// options, from which both help texts are made.
#include "chstool/chstool.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

#ifndef KELVO_VERSION
// Used when the build defines no version. A definition given by the build must be a string literal
// too, because --version prints it with %s.
#define KELVO_VERSION "0"
#endif

// Ties dispatch and help together: main matches the name and calls the runner, usage() lists name
// and summary, command_help() prints the remaining texts. The table fills the fields by position,
// so adding or moving one means changing each entry.
struct chs_command {
    // Compared with argv[1] by strcmp, so it must be typed in full and in the same case.
    const char* name;
    // Receives only what follows the command's name, so argv[0] is the first argument and argc may
    // be 0. Its return value becomes the exit status of the program.
    int (*run)(int argc, char** argv);
    // Printed straight after "usage: chstool NAME ", so a synopsis of several lines has to bring
    // its own line breaks and indentation, as the one of approx does.
    const char* synopsis;   // the arguments after the command's name
    // Has no line break at its end, since both help printers add one.
    const char* summary;    // one line: what the command does
    // command_help() adds nothing after this text, so without the last \n the exit status line
    // would run on from the final option.
    const char* details;    // its arguments and options, one line each; each line ends with \n
    // Completes the sentence "exit status: 0 when ...;", so it is a clause without capital or full
    // stop. For dump the line reads "exit status: 0 when the file could be read;".
    const char* success;    // what exit status 0 means for it
};

// The order here is the order of the command list in the help. The loops take the array's own
// size, so a new command needs just its entry, with no end marker or count. The texts are printed
// as %s arguments, which is why a plain % in them is not doubled. Numbers in them are ordinary
// text and don't follow the code: the 33 columns named for goal, for instance, must be kept equal
// to goal_shown_columns by hand.
static const chs_command chs_commands[] = {
    {"solve", chs_solve, "MODEL [--rhs ROW=VALUE]... [--objective COL=W[,COL=W...]]... [--verbose N]",
     "solve an LP model data file: maximise the sum of W * x, first with the model's own costs",
     "  MODEL                  the model data file (modelr9.dat for the region)\n"
     "  --rhs ROW=VALUE        replace the right-hand side of row ROW (1-based) before solving\n"
     "  --objective COL=W,...  one more solve: the costs of the columns named become W (the\n"
     "                         others keep theirs) and the sum of cost * x is maximised again,\n"
     "                         from the basis the solve before left; the first solve always uses\n"
     "                         the costs in the file as read (all 0 in the regional model)\n"
     "  --verbose N            the solver's own trace, 0 (none) ... 3\n"
     "  prints per solve: optimal OBJECTIVE and 'x COL VALUE' for each non-zero column,\n"
     "  or infeasible, unbounded, failed CODE TEXT\n",
     "every solve was made, whatever the LP's status (which it prints)"},
    {"approx", chs_approx,
     "INPUT.chs OUTPUT.chs [--rhs ROW=VALUE]... [--precision P] [--vertex-limit N]\n"
     "                      [--facet-check] [--progress LEVEL] [--resume] [--lp-start HOW]\n"
     "                      [--tolerance HOW]",
     "compute the attainable set of INPUT's model and write it to OUTPUT, as the lab does",
     "  INPUT.chs              a header-only set file (inlabr9.chs), or a set to continue\n"
     "  OUTPUT.chs             the set file written; it must not be INPUT unless --resume\n"
     "  --rhs ROW=VALUE        replace a right-hand side of the model (15 = upper land, 19 = lower\n"
     "                         land, thousand ha); refused for an INPUT that already holds a set\n"
     "  --precision P          stop once no optimum lies more than P beyond its facet, in the\n"
     "                         criteria's units (0.0001)\n"
     "  --vertex-limit N       stop when N vertex identifiers have been issued and another vertex\n"
     "                         is due: they count the start's directions and every vertex ever\n"
     "                         made, also ones cut off later (128; 0 = no limit; at most 32767)\n"
     "  --facet-check          check every new facet against all vertices (slower)\n"
     "  --progress LEVEL       progress lines on standard output: 0 none ... 3 every step\n"
     "  --resume               allow OUTPUT to be INPUT itself: the set in INPUT is continued\n"
     "                         and the old file kept as INPUT's .bak\n"
     "  --lp-start HOW         where each LP starts: nearest (default), the optimal basis of the\n"
     "                         nearest direction solved before; previous, the basis the last LP\n"
     "                         left, as the lab's own run does\n"
     "  --tolerance HOW        when a distance from a facet counts as 0 (the vertex then lies on\n"
     "                         the facet), relative to the distance's largest term (a criterion\n"
     "                         value times a normal component, or the offset): standard, within\n"
     "                         1e-05, as the lab does, so no precision finer than about 1e-05 of\n"
     "                         the criteria's values can be told (5e-4 ... 1.6e-3 for values of\n"
     "                         40 ... 130); fine, within 3e-07, a few roundings of single\n"
     "                         precision; auto (default), standard until the set's values show\n"
     "                         that it cannot tell the precision asked, then fine, the facets\n"
     "                         settled so far measured again; with --lp-start previous the\n"
     "                         default is standard (the lab's own set)\n"
     "  prints: outcome CODE TEXT (-1 precision reached, -2 vertex limit reached), the counts\n"
     "  of vertices, facets and LPs, the precision reached and the tolerance used\n",
     "OUTPUT holds a usable set (outcome -1, or -2 with a note that\n"
     "     the vertex limit was reached); outcomes -3 ... -8 fail with status 1 and leave OUTPUT\n"
     "     as it was"},
    {"goal", chs_goal, "SET.chs --goal G1,G2,... [--signs S1,S2,...] [--rhs ROW=VALUE]...",
     "compute the decision for a goal, as the lab's goal run does",
     "  SET.chs                a set file; its header names the criteria and the model\n"
     "  --goal G1,G2,...       the goal: one value per criterion\n"
     "  --signs S1,S2,...      which way each criterion is better: + or - (or a number);\n"
     "                         default the signs of SET's header, + where it has none\n"
     "  --rhs ROW=VALUE        replace a right-hand side of the model (15 and 19: the land)\n"
     "  prints the criterion values of the decision and its first 33 columns\n",
     "a decision was computed"},
    {"dump", chs_dump, "SET.chs", "print a set file as text: header, counters, facets, points",
     "  SET.chs                the set file\n", "the file could be read"},
    {"check", chs_check, "SET.chs [--reach] [--within P] [--rhs ROW=VALUE]...",
     "judge a set file: checksum, counts, every vertex inside every facet, incidence",
     "  SET.chs                the set file; each problem found is printed\n"
     "  the incidence must name every vertex on its facet by the standard tolerance or by the\n"
     "  fine one (chstool approx --tolerance); the last line says which\n"
     "  --reach                also measure how far the set reaches beyond its facets: one LP\n"
     "                         per facet in its normal's direction on the model the set names\n"
     "  --within P             --reach, and a facet the set reaches more than P beyond (and\n"
     "                         than the single-precision rounding of its terms) is a problem\n"
     "                         (P: the precision chstool approx reported)\n"
     "  --rhs ROW=VALUE        the right-hand sides the set was computed with, for --reach\n",
     "the file is sound (status 1: it is not, or it cannot be read)"},
    {"slices", chs_slices, "SET.chs [--axes XYS] [--at V]... [--box XLO,XHI,YLO,YHI]",
     "print the slices of a set's decision map as polygons, as the visualizer computes them",
     "  SET.chs                a set file with its model description (read from its directory)\n"
     "  --axes XYS             criteria on x, on y and of the slices, as digits (default 123)\n"
     "  --at V                 a slice at criterion value V (repeatable); default the map's values\n"
     "                         with the other criteria at their middle level\n"
     "  --box XLO,XHI,YLO,YHI  the map's box; default the map's ranges\n"
     "  prints per slice: slice VALUE, at Z1 ... Zn, one vertex X Y line per corner (counter-\n"
     "  clockwise), frontier FIRST LAST COUNT or frontier none; or empty\n",
     "the slices were computed"},
    {"map", chs_map,
     "SET.chs OUT.png [--axes XYS] [--layout 1|3|9|large] [--at V]... [--palette N] [--raw]",
     "draw a set's decision map as the visualizer does and write it as a PNG picture",
     "  SET.chs                a set file with its model description (read from its directory)\n"
     "  OUT.png                the picture written in the screen's 16 colours, 640 x 480: the\n"
     "                         640 x 350 screen in the 4:3 shape of its monitor\n"
     "  --axes XYS             criteria on x, on y and of the slices, as digits (default 123)\n"
     "  --layout 1|3|9|large   one map, a row of 3, a matrix of 9, or the large map (default)\n"
     "  --at V                 a slice at criterion value V (repeatable); default the map's values\n"
     "  --palette N            the slices' colour palette, 0, 1 or 2\n"
     "  --raw                  the screen's own 640 x 350 pixels, not stretched\n"
     "  the fonts are read from beside chstool, the installed lab's data or the current\n"
     "  directory\n",
     "the picture was written"},
    {"class", chs_class, "DIR... [--all] [--csv] [--map OUTDIR] [--model DIR] [--lang ru|en]",
     "a class's protocols in one table: each student's last goal run, or every run, and maps",
     "  DIR                    a lab directory with the protocol.txt the lab appends to\n"
     "  --all                  every goal run, not only each student's last\n"
     "  --csv                  comma-separated values with a header line instead of the table\n"
     "  --map OUTDIR           per group of students with the same areas, OUTDIR/map-UP-LOW.png:\n"
     "                         that set's decision map with their goals (white crosses, numbered\n"
     "                         in the order of the table) and decisions (black dots); OUTDIR\n"
     "                         is made when missing\n"
     "  --model DIR            the lab's model files for the maps (default: beside chstool)\n"
     "  --lang ru|en           the maps' criterion names and titles in Russian (default) or English\n"
     "  a goal the decision beats by more than a point lay on a slice's flat edge: it is marked\n",
     "at least one protocol was read (and every map written)"},
    {"variants", chs_variants, "UP/LOW... [--dir DIR] [--markdown ru|en]",
     "for pairs of areas: the set's corners and its best-assessed decision, on the map's slices or off",
     "  UP/LOW                 the land of the upper and the lower zone, thousand ha (5 ... 200)\n"
     "  --dir DIR              the lab directory whose model files are used (default: the current\n"
     "                         directory when it has inlabr9.chs, else chstool's own or its\n"
     "                         installation's)\n"
     "  --markdown ru|en       one table row per pair, in Russian or English, for the guide\n"
     "  the set is computed as the lab does; goals are tried on the marker's path of each slice\n"
     "  (the map's own slices, then the slices at morbidity 3, 5, 10 and the worst) and the goal\n"
     "  LP's decision assessed as on the results screen; prints per pair: areas, corner lines\n"
     "  (income in % of its maximum, profit in % of 10 mln roubles, morbidity), slices, grid\n"
     "  (best on the map's slices), any (best on any slice), good on-slices|between-slices|none\n",
     "every pair was computed"},
};

// Used for the general help only; command_help() words its own version, in which status 0 is
// explained by the command's success text.
static const char exit_text[] =
    "exit status: 0 done; 1 a usage error, an input that cannot be read, a failed run or a\n"
    "rejected file. Errors go to standard error as 'chstool: COMMAND: WHAT: REASON'.\n";

// The caller picks the stream: standard error when the command is missing, standard output when
// help was asked for, so that requested help can be piped.
static void usage(FILE* f)
{
    fprintf(f, "usage: chstool COMMAND ARGS...   (chstool COMMAND --help for its options)\n"
               "       chstool --version\n");
    // Names are padded to seven characters to line up the summaries; a longer one such as
    // "variants" is not cut but moves its own summary one column to the right.
    for (const chs_command& c : chs_commands) fprintf(f, "  %-7s %s\n", c.name, c.summary);
    fprintf(f, "%s", exit_text);
}

// Always writes to standard output, because main calls it only when help was requested.
static void command_help(const chs_command& c)
{
    // The format ends without a line break since details brings its own. For dump this gives
    // "usage: chstool dump SET.chs", then the summary line, then the option lines.
    printf("usage: chstool %s %s\n%s\n%s", c.name, c.synopsis, c.summary, c.details);
    printf("exit status: 0 when %s;\n     1 a usage error, an input that cannot be read, a failed "
           "run. Errors go to standard error.\n", c.success);
}

// Settles the cases without a command first (nothing given, help, version), then looks the first
// argument up in the table and hands the rest to that runner. Each path returns the exit status,
// and general options are recognised only as the first argument.
int main(int argc, char** argv)
{
    // A write beyond the file-size limit fails as a write (the output is then given up and its
    // temporary file removed) instead of ending the program half way.
    signal(SIGXFSZ, SIG_IGN);
    // Must come before the comparisons below, which all read argv[1]; with no arguments that
    // pointer is null and strcmp may not be given it.
    if (argc < 2) {
        usage(stderr);
        return chs_exit_failed;
    }
    // Taken before the table is searched, so a command named "help" could never be reached.
    // Arguments after it are ignored: "chstool help dump" prints the general list.
    if (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h") || !strcmp(argv[1], "help")) {
        usage(stdout);
        return chs_exit_ok;
    }
    // Recognised as the first argument only; after a command's name, --version is passed to that
    // command's runner like its other arguments.
    if (!strcmp(argv[1], "--version")) {
        printf("chstool %s\n", KELVO_VERSION);
        return chs_exit_ok;
    }
    // A linear search that ends at the first match, so names have to be unique: a second entry
    // with the same name would be listed in the help but never run.
    for (const chs_command& c : chs_commands) {
        if (strcmp(argv[1], c.name)) continue;
        // Looks through all the command's arguments before the runner sees them, so help is given
        // even when the others are wrong or incomplete, and no file is opened. The two words are
        // therefore reserved in each position, also where an option's value would stand.
        for (int i = 2; i < argc; i++)
            if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
                command_help(c);
                return chs_exit_ok;
            }
        // Drops the program's and the command's names. For "chstool dump a.chs" argc is 3, so
        // chs_dump gets argc 1 and argv[0] "a.chs", which is what its own argument test expects.
        return c.run(argc - 2, argv + 2);
    }
    // Reached only when no entry matched, as a match returns from inside the loop. Prints one line
    // to standard error rather than the whole list, and ends with the same failure status as a
    // missing command.
    fprintf(stderr, "chstool: unknown command '%s' (chstool --help lists them)\n", argv[1]);
    return chs_exit_failed;
}
