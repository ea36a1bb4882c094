// chstool: the command-line companion for teachers and tests. One file per command; each takes
// the arguments after the command's name and returns the program's exit status.
#ifndef KELVO_CHSTOOL_CHSTOOL_H
#define KELVO_CHSTOOL_CHSTOOL_H

// chstool solve MODEL [--rhs ROW=VALUE]... [--objective COL=W[,COL=W...]]... [--verbose N]
int chs_solve(int argc, char** argv);
// chstool approx INPUT.chs OUTPUT.chs [--rhs ROW=VALUE]... [--precision P] [--vertex-limit N]
//                [--facet-check] [--progress LEVEL]
int chs_approx(int argc, char** argv);
// chstool goal SET.chs --goal G1,G2,... [--signs S1,S2,...] [--rhs ROW=VALUE]...
int chs_goal(int argc, char** argv);
// chstool dump SET.chs
int chs_dump(int argc, char** argv);
// chstool check SET.chs
int chs_check(int argc, char** argv);

#endif
