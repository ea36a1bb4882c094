// The lab's closing on the headless platform, in the test's own process: the farewell's wipe
// takes about half a second of the program's (virtual) time, leaves the box black, and the
// screen returns to text mode.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "lab/lab_run.h"
#include "platform/ega_device.h"
#include "platform/pc.h"
#include "platform/pc_core.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"

namespace {

TEST(Closing, FarewellIsWipedInHalfASecondThenTextMode)
{
    // The lab's fonts and driver are read from the run directory (the tests' working directory).
    setenv("KELVO_VIDEO", "headless", 1);
    unsetenv("KELVO_KEYS");
    ASSERT_EQ(pc_start("kelvo"), 0);
    char err[128];
    // Keys for a closing text that waits; left over when it does not.
    ASSERT_EQ(pc_script_text("Enter Enter Enter", err, sizeof err), 0) << err;
    ASSERT_EQ(gr_setmode(gr_mode_ega), 0);
    const void* font = load_file("ega.fnt");
    ASSERT_NE(font, nullptr) << "ega.fnt not in " << getcwd(err, sizeof err);
    select_font(font);
    const uint64_t start = pc_clock_us();
    lab_closing();
    const double seconds = (pc_clock_us() - start) / 1e6;
    EXPECT_GT(seconds, 0.4);
    EXPECT_LT(seconds, 0.7);
    EXPECT_EQ(ega_screen.text_mode, 1);
    int lit = 0;
    for (int y = 120; y <= 250; y++)
        for (int x = 150; x <= 500; x++) lit += ega_screen.pixels[y][x] != 0;
    EXPECT_EQ(lit, 0) << "pixels of the farewell box left after the wipe";
    pc_stop();
}

}  // namespace
