// The mouse driver (interrupt 33h) over the window's mouse or the key script's mouse actions,
// in screen pixels. Position and press queries count as polls for the key-script waits.
#include "platform/mousedrv.h"

#include <stdlib.h>
#include <string.h>

#include "platform/ega_device.h"
#include "platform/mouse_core.h"
#include "platform/pc_core.h"

enum { max_steps = 3 };

// A step of a scripted action: the state the mouse takes.
struct mouse_step {
    int x, y;
    int buttons;  // bit 0 left, bit 1 right
};

// The driver's state.
struct mouse_state {
    int present;
    int shown;                   // show counter: the pointer is drawn while it is 0
    int x, y;                    // position, kept within the limits
    int xmin, xmax, ymin, ymax;  // limits of functions 07h and 08h
    int buttons;                 // bit 0 left, bit 1 right
    int presses[2], releases[2];         // counts since the last query of functions 05h, 06h
    int press_x[2], press_y[2];          // position of the last press of each button
    int own_x, own_y;                    // the pointer's own position before the limits
    int own_press_x[2], own_press_y[2];  // and at the last press of each button
    int own_pressed[2];                  // 1 once the button was pressed
    int release_x[2], release_y[2];      // position of the last release
    int ratio_x, ratio_y;                // mickeys per 8 pixels (kept, not used)
    int threshold;                       // double-speed threshold (kept, not used)
    int hot_x, hot_y;                    // pointer hot spot
    uint16_t masks[32];                  // screen mask, pointer mask
    mouse_step steps[max_steps];         // pending steps of a scripted action
    int step_count, step_next;
};

static mouse_state ms;

// The driver's default arrow.
static const uint16_t default_masks[32] = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F,
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000,
};

static int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

static void driver_reset(void) {
    int present = ms.present;
    int x = ms.x, y = ms.y;
    memset(&ms, 0, sizeof ms);
    ms.present = present;
    ms.shown = -1;
    ms.xmax = ega_width - 1;
    ms.ymax = ega_height - 1;
    ms.x = ms.own_x = x;
    ms.y = ms.own_y = y;
    ms.ratio_x = 8;
    ms.ratio_y = 16;
    ms.threshold = 64;
    memcpy(ms.masks, default_masks, sizeof ms.masks);
}

void mouse_reset_all(void) {
    memset(&ms, 0, sizeof ms);
    ms.x = ega_width / 2;
    ms.y = ega_height / 2;
    driver_reset();
}

void mouse_set_present(int present) { ms.present = present; }

struct mouse_kept {
    mouse_state state;
};

mouse_kept* mouse_keep(void) {
    mouse_kept* k = (mouse_kept*)malloc(sizeof(mouse_kept));
    if (k) k->state = ms;
    return k;
}

void mouse_put_back(mouse_kept* kept) {
    if (!kept) return;
    ms = kept->state;
    free(kept);
}

int mouse_feed_move(int x, int y) {
    int cx = clampi(x, ms.xmin, ms.xmax), cy = clampi(y, ms.ymin, ms.ymax);
    ms.own_x = x;
    ms.own_y = y;
    if ((cx != ms.x || cy != ms.y) && ms.shown >= 0) ega_screen.generation++;  // the pointer moves
    ms.x = cx;
    ms.y = cy;
    return cx != x || cy != y;
}

void mouse_feed_button(int button, int down) {
    if (button < 0 || button > 1) return;
    int bit = 1 << button;
    if (down && !(ms.buttons & bit)) {
        ms.buttons |= bit;
        ms.presses[button]++;
        ms.press_x[button] = ms.x;
        ms.press_y[button] = ms.y;
        ms.own_press_x[button] = ms.own_x;
        ms.own_press_y[button] = ms.own_y;
        ms.own_pressed[button] = 1;
    } else if (!down && (ms.buttons & bit)) {
        ms.buttons &= ~bit;
        ms.releases[button]++;
        ms.release_x[button] = ms.x;
        ms.release_y[button] = ms.y;
    }
}

static void apply_step(const mouse_step* s) {
    mouse_feed_move(s->x, s->y);
    mouse_feed_button(0, s->buttons & 1);
    mouse_feed_button(1, (s->buttons >> 1) & 1);
}

void mouse_script_start(int button, int x1, int y1, int x2, int y2) {
    while (mouse_script_step()) {
    }
    int bit = 1 << button;
    ms.step_count = 0;
    ms.step_next = 0;
    mouse_step press = {x1, y1, bit};
    apply_step(&press);
    if (x2 != x1 || y2 != y1) ms.steps[ms.step_count++] = mouse_step{x2, y2, bit};
    ms.steps[ms.step_count++] = mouse_step{x2, y2, 0};
}

int mouse_script_step(void) {
    if (ms.step_next >= ms.step_count) return 0;
    apply_step(&ms.steps[ms.step_next++]);
    return 1;
}

int mouse_pointer(int* x, int* y, int* hot_x, int* hot_y, const uint16_t** masks) {
    *x = ms.x;
    *y = ms.y;
    *hot_x = ms.hot_x;
    *hot_y = ms.hot_y;
    *masks = ms.masks;
    return ms.present && ms.shown >= 0;
}

int mouse_pointer_draw(uint8_t* screen, int* left, int* top) {
    if (!ms.present || ms.shown < 0) return 0;
    int x0 = ms.x - ms.hot_x, y0 = ms.y - ms.hot_y;
    if (left) *left = x0;
    if (top) *top = y0;
    for (int r = 0; r < 16; r++) {
        int y = y0 + r;
        if (y < 0 || y >= ega_height) continue;
        for (int c = 0; c < 16; c++) {
            int x = x0 + c;
            if (x < 0 || x >= ega_width) continue;
            uint16_t bit = (uint16_t)(0x8000u >> c);
            uint8_t* p = &screen[y * ega_width + x];
            if (!(ms.masks[r] & bit)) *p = 0;
            if (ms.masks[16 + r] & bit) *p ^= 15;
        }
    }
    return 1;
}

int mouse_press_own_position(int button, int16_t* x, int16_t* y) {
    if (button < 0 || button > 1 || !ms.own_pressed[button]) return 0;
    *x = (int16_t)ms.own_press_x[button];
    *y = (int16_t)ms.own_press_y[button];
    return 1;
}

void mouse_int33(mouse_regs* r) {
    if (!r) return;
    if (!ms.present) {
        if (r->ax == 0) r->ax = r->bx = 0;
        else if (r->ax == 3 || r->ax == 5 || r->ax == 6) pc_poll_empty();
        return;
    }
    pc_pump();
    int b;
    switch (r->ax) {
    case 0x00:
        driver_reset();
        r->ax = -1;
        r->bx = 2;
        break;
    case 0x01:
        if (ms.shown < 0) ms.shown++;
        ega_screen.generation++;  // the window redraws the pointer
        break;
    case 0x02:
        ms.shown--;
        ega_screen.generation++;
        break;
    case 0x03:
        if (!ms.buttons && ms.step_next >= ms.step_count) pc_poll_empty();
        else pc_poll_found();
        r->bx = (int16_t)ms.buttons;
        r->cx = (int16_t)ms.x;
        r->dx = (int16_t)ms.y;
        // A scripted action moves on after each position query, so that a drag is seen
        // pressed at its first point, then at its second, then released.
        mouse_script_step();
        break;
    case 0x04:
        mouse_feed_move(r->cx, r->dx);
        pc_warp_pointer(ms.x, ms.y);
        break;
    case 0x05:
    case 0x06:
        b = r->bx;
        if (b < 0 || b > 1) { r->ax = (int16_t)ms.buttons; r->bx = 0; break; }
        if (r->ax == 0x05 ? ms.presses[b] == 0 : ms.releases[b] == 0) pc_poll_empty();
        else pc_poll_found();
        if (r->ax == 0x05) {
            r->bx = (int16_t)ms.presses[b];
            r->cx = (int16_t)ms.press_x[b];
            r->dx = (int16_t)ms.press_y[b];
            ms.presses[b] = 0;
        } else {
            r->bx = (int16_t)ms.releases[b];
            r->cx = (int16_t)ms.release_x[b];
            r->dx = (int16_t)ms.release_y[b];
            ms.releases[b] = 0;
        }
        r->ax = (int16_t)ms.buttons;
        break;
    case 0x07:
    case 0x08: {
        int lo = r->cx < r->dx ? r->cx : r->dx, hi = r->cx < r->dx ? r->dx : r->cx;
        int limit = r->ax == 0x07 ? ega_width - 1 : ega_height - 1;
        lo = clampi(lo, 0, limit);
        hi = clampi(hi, 0, limit);
        if (r->ax == 0x07) { ms.xmin = lo; ms.xmax = hi; }
        else { ms.ymin = lo; ms.ymax = hi; }
        // New limits hold the pointer where it is; they do not move the pointer itself.
        int own_x = ms.own_x, own_y = ms.own_y;
        mouse_feed_move(ms.x, ms.y);
        ms.own_x = own_x;
        ms.own_y = own_y;
        break;
    }
    case 0x09:
        ms.hot_x = clampi(r->bx, -16, 16);
        ms.hot_y = clampi(r->cx, -16, 16);
        if (r->shape) memcpy(ms.masks, r->shape, sizeof ms.masks);
        break;
    case 0x0F:
        ms.ratio_x = r->cx;
        ms.ratio_y = r->dx;
        break;
    case 0x13:
        ms.threshold = r->dx;
        break;
    case 0x24:
        r->bx = 0x0626;  // version 6.26
        r->cx = 0x0400;  // PS/2 mouse, no interrupt line
        break;
    default:
        break;
    }
}
