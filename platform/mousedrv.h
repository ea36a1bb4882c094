// The common mouse driver interface (interrupt 33h) over the window's mouse, in screen pixels.
#ifndef KELVO_PLATFORM_MOUSEDRV_H
#define KELVO_PLATFORM_MOUSEDRV_H

#include <stdint.h>

// Registers of one driver call: ax holds the function on entry; the answer comes back in
// ax, bx, cx, dx as the interface defines. shape points to the 32 words of function 09h.
struct mouse_regs {
    int16_t ax, bx, cx, dx;
    const uint16_t* shape;
};

// One call of interrupt 33h. Functions 00h reset (ax = -1 present, 0 absent; bx buttons),
// 01h show, 02h hide, 03h position and buttons, 04h move, 05h press counts, 06h release counts,
// 07h/08h limits, 09h pointer shape, 0Fh ratio, 13h double-speed threshold, 24h version.
void mouse_int33(mouse_regs* r);

// Where the pointer itself was at the last press of button (0 left, 1 right), before the limits
// of functions 07h and 08h held it at their edge: the window's pointer, or a script's click,
// may lie outside them. Result 1 with *x, *y, or 0 when that button was never pressed.
int mouse_press_own_position(int button, int16_t* x, int16_t* y);

#endif
