// The attainable-set run: the polytope of attainable criterion values into outputr9.chs.
// Run by main_dispatch after the data entry.
#include "lab/set_run.h"

void set_run(void)
{
}
