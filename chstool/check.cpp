// chstool check: not built yet.
#include "chstool/chstool.h"

#include <stdio.h>

int chs_check(int, char**)
{
    fprintf(stderr, "chstool: 'check' is not available yet\n");
    return 1;
}
