// chstool dump: not built yet.
#include "chstool/chstool.h"

#include <stdio.h>

int chs_dump(int, char**)
{
    fprintf(stderr, "chstool: 'dump' is not available yet\n");
    return 1;
}
