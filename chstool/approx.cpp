// chstool approx: not built yet.
#include "chstool/chstool.h"

#include <stdio.h>

int chs_approx(int, char**)
{
    fprintf(stderr, "chstool: 'approx' is not available yet\n");
    return 1;
}
