// The canvas presenter (the web build, in the window presenter's place): the 640 x 350 screen
// drawn into the page's canvas, the page's key and mouse events into the keyboard and mouse
// models, square-wave tones through the page's audio. The page's script (dist/web) gathers the
// events and owns the canvas, the audio and full screen; this file only talks to it. The
// program's blocking waits stay as they are: a wait hands control back to the page
// (Asyncify) until an event comes or the time is up, so a lab waiting for a key costs next to
// no CPU.
#include <emscripten.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/ega_device.h"
#include "platform/handover.h"
#include "platform/kbd.h"
#include "platform/mouse_core.h"
#include "platform/pc_core.h"
#include "platform/present.h"
#include "platform/shot.h"

enum {
    // While the program computes and only checks for input, the page gets control back at
    // most this often (ms), so that it paints and takes events without slowing the work.
    yield_every_ms = 30,
    // The kinds of event the page queues (the first of five numbers).
    event_key = 1,      // scan code, extended, down
    event_locks = 2,    // Num Lock, Caps Lock
    event_move = 3,     // x, y in screen pixels
    event_button = 4,   // button (0 left, 1 right), down, x, y
    event_reenter = 5,  // the pointer came back over the canvas
};

// Where the last screen of the run is written when the program ends, for the page to show.
static const char last_screen_path[] = "/last-screen.png";

// The presenter's state.
struct canvas_state {
    int open;
    double last_yield_ms;          // page time of the last hand-back
    int offset_x, offset_y;        // the program's pointer minus the page's (after a warp)
    int last_x, last_y;            // the page's pointer in screen pixels
    int pointer_shown;             // the program draws its own pointer (system pointer hidden)
    int pointer_x, pointer_y;      // the top-left corner of its 16 x 16 picture
    uint8_t screen[ega_height * ega_width];
    uint8_t rgba[ega_height * ega_width * 4];
};

static canvas_state canvas;

// The page's side, defined by the page's script: Module.kelvo_page.
EM_JS(int, page_take_event, (int* ev), {
    var q = Module.kelvo_page ? Module.kelvo_page.events : null;
    if (!q || q.length == 0) return 0;
    var e = q.shift();
    for (var i = 0; i < 5; i++) HEAP32[(ev >> 2) + i] = e[i] | 0;
    return 1;
});

EM_ASYNC_JS(void, page_wait, (int ms), {
    await Module.kelvo_page.wait(ms);
});

EM_JS(double, page_now_ms, (void), { return performance.now(); });

EM_JS(void, page_put_picture, (const uint8_t* rgba, int w, int h, int pointer_shown, int pointer_x,
                               int pointer_y), {
    if (Module.kelvo_page)
        Module.kelvo_page.put(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h, pointer_shown, pointer_x, pointer_y);
});

EM_JS(void, page_tone, (int frequency, int duration), {
    if (Module.kelvo_page) Module.kelvo_page.tone(frequency, duration);
});

// The page's process starts with a file-creation mask of 0777, with which every file the lab
// writes would get mode 000; a new file gets the usual rw-r--r-- instead. The last screen is
// left for the page however the program ends.
static void write_last_screen(void) { shot_write(last_screen_path); }

static int start_page_process(void) {
    umask(022);
    atexit(write_last_screen);
    return 1;
}
[[maybe_unused]] static int page_process_started = start_page_process();

static int canvas_open(const char*) {
    canvas.open = 1;
    canvas.last_yield_ms = page_now_ms();
    canvas.offset_x = canvas.offset_y = 0;
    return 0;
}

static void canvas_close(void) { canvas.open = 0; }

static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The page's pointer at (x, y): the program's pointer follows it, kept at the offset of the last
// warp so that it does not jump back under the page's pointer. Held at the edge of the limits
// the program set, it goes on from there as the window's pointer does once put back inside:
// the offset takes up the distance. Result 1 when it was held there.
static int pointer_moved(int x, int y) {
    canvas.last_x = x;
    canvas.last_y = y;
    int held = mouse_feed_move(clamp(x + canvas.offset_x, 0, ega_width - 1),
                               clamp(y + canvas.offset_y, 0, ega_height - 1));
    if (held) {
        int px, py, hx, hy;
        const uint16_t* m;
        mouse_pointer(&px, &py, &hx, &hy, &m);
        canvas.offset_x = px - x;
        canvas.offset_y = py - y;
    }
    return held;
}

static void handle(const int* e) {
    switch (e[0]) {
    case event_key:
        kbd_key_event(e[1], e[2], e[3]);
        break;
    case event_locks:
        kbd_set_locks(e[1], e[2]);
        break;
    case event_move:
        pointer_moved(e[1], e[2]);
        break;
    case event_button: {
        // A press where the program's pointer cannot be (held at the edge of its limits) is
        // not counted, as in the window: it would land on whatever lies at that edge.
        int outside = pointer_moved(e[3], e[4]);
        if (e[2] && outside) break;
        mouse_feed_button(e[1], e[2]);
        break;
    }
    case event_reenter:
        canvas.offset_x = canvas.offset_y = 0;
        break;
    default:
        break;
    }
}

static int take_events(void) {
    int e[5];
    int n = 0;
    while (page_take_event(e)) {
        handle(e);
        n++;
    }
    return n;
}

static void canvas_pump(int wait_ms) {
    if (!canvas.open) return;
    if (take_events() > 0) return;
    double now = page_now_ms();
    if (wait_ms <= 0 && now - canvas.last_yield_ms < yield_every_ms) return;
    page_wait(wait_ms > 0 ? wait_ms : 0);
    canvas.last_yield_ms = page_now_ms();
    take_events();
}

// The program's mouse pointer over the picture: screen mask AND, pointer mask XOR.
static void draw_pointer(void) {
    canvas.pointer_shown = mouse_pointer_draw(canvas.screen, &canvas.pointer_x, &canvas.pointer_y);
}

static void canvas_show(int) {
    if (!canvas.open) return;
    if (ega_screen.text_mode) {
        memset(canvas.screen, 0, sizeof canvas.screen);
        canvas.pointer_shown = 0;
    } else {
        ega_compose(canvas.screen);
        draw_pointer();
    }
    for (int i = 0; i < ega_width * ega_height; i++) {
        const uint8_t* c = ega_screen.palette[canvas.screen[i] & 15];
        uint8_t* o = &canvas.rgba[i * 4];
        o[0] = c[0];
        o[1] = c[1];
        o[2] = c[2];
        o[3] = 255;
    }
    page_put_picture(canvas.rgba, ega_width, ega_height, canvas.pointer_shown, canvas.pointer_x,
                     canvas.pointer_y);
}

static void canvas_tone(int frequency, int duration) {
    if (canvas.open && frequency > 0 && duration > 0) page_tone(frequency, duration);
}

// The page cannot move the user's pointer: the program's pointer goes to (x, y) and from then on
// follows the page's pointer at that distance.
static void canvas_warp(int x, int y) {
    canvas.offset_x = x - canvas.last_x;
    canvas.offset_y = y - canvas.last_y;
}

// A page runs no other program, so there is no window to hand over.
int window_hand_over(window_place*) { return 0; }
void window_take_back(const window_place*) {}

const present_ops present_window = {
    canvas_open, canvas_close, canvas_pump, canvas_show, canvas_tone, canvas_warp,
};
