// chstool solve: not built yet.
#include "chstool/chstool.h"

#include <stdio.h>

int chs_solve(int, char**)
{
    fprintf(stderr, "chstool: 'solve' is not available yet\n");
    return 1;
}
