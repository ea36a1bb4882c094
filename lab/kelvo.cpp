// kelvo, the lab program: starts the platform, runs the lab and ends the platform.
#include "lab/lab_run.h"
#include "lab/lang.h"
#include "platform/pc.h"

int main(void)
{
    int status = pc_start("kelvo");
    if (status != 0) return status;
    lang_init();
    status = lab_run();
    pc_stop();
    return status;
}
