// gorix4m, the decision-map visualizer: starts the platform, runs the visualizer and ends the
// platform.
#include "platform/pc.h"
#include "viz/gorix.h"

int main(int argc, char** argv)
{
    int status = pc_start("gorix4m");
    if (status != 0) return status;
    status = gorix_main(argc, argv);
    pc_stop();
    return status;
}
