// The mouse wrappers: nothing happens without a driver; with one, the driver's registers come
// back in the right arguments.
#include <gtest/gtest.h>

#include "platform/mouse_core.h"
#include "viz/mouse.h"

TEST(Mouse, WithoutDriverNothingChanges)
{
    mouse_reset_all();
    EXPECT_EQ(mouse_init(), 0);
    int16_t b = 0, x = 7, y = 9;
    EXPECT_EQ(mouse_presses(&b, &x, &y), 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    mouse_position(&b, &x, &y);
    EXPECT_EQ(x, 7);
}

TEST(Mouse, ScriptedPressAndLimits)
{
    mouse_reset_all();
    mouse_set_present(1);
    ASSERT_EQ(mouse_init(), 1);
    mouse_limits(0, 0, 631, 343);
    mouse_script_start(0, 700, 50, 700, 50);   // beyond the limits: held at x 631
    int16_t b = 0, x = 0, y = 0;
    mouse_position(&b, &x, &y);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(x, 631);
    EXPECT_EQ(y, 50);
    b = 0;
    EXPECT_EQ(mouse_presses(&b, &x, &y), 1);
    EXPECT_EQ(x, 631);
    EXPECT_EQ(y, 50);
    b = 1;
    EXPECT_EQ(mouse_presses(&b, &x, &y), 0);   // the right button was never pressed
    mouse_move_to(100, 200);
    mouse_position(&b, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    mouse_off();
    b = 0;
    EXPECT_EQ(mouse_presses(&b, &x, &y), 0);
    mouse_reset_all();
}
