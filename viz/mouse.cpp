// The visualizer's mouse over the driver's interrupt 33h; see mouse.h.
#include "viz/mouse.h"

#include "platform/mousedrv.h"
#include "screen/keyboard.h"

// The arrow pointer, hot spot at its tip: screen mask, then pointer mask.
static const uint16_t arrow[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x007F, 0x01FF, 0x10FF, 0xB0FF, 0xF87F, 0xF87F, 0xFCFF,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};

// Puts the arguments into a register block, runs the interrupt and hands the block back as the
// driver left it, so callers read results from its fields. Arguments left out go in as zero.
static mouse_regs call(int16_t ax, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0)
{
    mouse_regs r = {ax, bx, cx, dx, 0};
    mouse_int33(&r);
    return r;
}

int16_t mouse_init(void)
{
    viz.mouse_present = 0;
    if (call(0x00).ax == 0) return 0;
    // The flag must be set before mouse_set_ratio below, which does nothing while it is 0.
    viz.mouse_present = 1;
    call(0x24);
    // The start ratio of 8 gives 8 horizontally and 16 vertically.
    mouse_set_ratio(viz.mouse_ratio, (int16_t)(2 * viz.mouse_ratio));
    call(0x13, 0, 0, 64);
    // The pointer shape needs the table's address in the fifth field, which call always leaves
    // null, so this block is built by hand.
    mouse_regs r = {0x09, 0, 0, 0, arrow};
    mouse_int33(&r);
    return 1;
}

void mouse_show(void)
{
    if (viz.mouse_present) call(0x01);
}

void mouse_hide(void)
{
    if (viz.mouse_present) call(0x02);
}

void mouse_position(int16_t* buttons, int16_t* x, int16_t* y)
{
    if (!viz.mouse_present) return;
    mouse_regs r = call(0x03);
    *buttons = r.bx;
    *x = r.cx;
    *y = r.dx;
}

void mouse_move_to(int16_t x, int16_t y)
{
    if (viz.mouse_present) call(0x04, 0, x, y);
}

int16_t mouse_presses(int16_t* button, int16_t* x, int16_t* y)
{
    if (!viz.mouse_present) return 0;
    // *button goes in as a button number and comes back as the button state, so a caller must set
    // it again before each query.
    mouse_regs r = call(0x05, *button);
    *button = r.ax;
    *x = r.cx;
    *y = r.dx;
    return r.bx;
}

int16_t mouse_press_own(int16_t button, int16_t* x, int16_t* y)
{
    if (!viz.mouse_present) return 0;
    return (int16_t)mouse_press_own_position(button, x, y);
}

void mouse_limits(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max)
{
    if (!viz.mouse_present) return;
    // The driver takes one range per axis, so the two corners are regrouped into x and y pairs.
    call(0x07, 0, x_min, x_max);
    call(0x08, 0, y_min, y_max);
}

void mouse_set_ratio(int16_t horizontal, int16_t vertical)
{
    if (viz.mouse_present) call(0x0F, 0, horizontal, vertical);
}

void mouse_off(void)
{
    if (viz.mouse_present) call(0x02);
    viz.mouse_present = 0;
}

int16_t wait_click_or_key(int16_t* button, int16_t* x, int16_t* y)
{
    for (;;) {
        // A waiting key wins over a press made at the same time. Without a mouse mouse_presses
        // returns 0, so a key alone can end the loop.
        if (!no_key_waiting()) return key_read();
        for (int16_t b = 0; b <= 1; b++) {
            int16_t state = b, px = 0, py = 0;
            if (mouse_presses(&state, &px, &py) > 0) {
                *button = state;
                *x = px;
                *y = py;
                return 0;
            }
        }
    }
}

void wait_buttons_released(void)
{
    // Starts at 0 because mouse_position leaves it untouched without a mouse; the loop then ends
    // after one pass.
    int16_t buttons = 0, x, y;
    do {
        mouse_position(&buttons, &x, &y);
    } while (buttons != 0);
}
