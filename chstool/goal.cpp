// chstool goal: not built yet.
#include "chstool/chstool.h"

#include <stdio.h>

int chs_goal(int, char**)
{
    fprintf(stderr, "chstool: 'goal' is not available yet\n");
    return 1;
}
