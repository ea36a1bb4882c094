// Presenters: how the screen, the input events and the tones reach the user. One table of
// operations, chosen once by pc_start: the SDL window (on a web page, the page's canvas) or
// headless. Used only by pc.cpp.
#ifndef KELVO_PLATFORM_PRESENT_H
#define KELVO_PLATFORM_PRESENT_H

struct present_ops {
    // Opens the presenter for the program called title. Result 0, or -1 (a message naming
    // the cause is on standard error).
    int (*open)(const char* title);
    // Closes it; safe to call twice.
    void (*close)(void);
    // Takes pending input events (feeding the keyboard and mouse models), waiting at most
    // wait_ms for the first one. A close of the window is passed on as pc_request_close; a
    // window that lost its picture (resized, exposed, full screen toggled) is given the current
    // screen again.
    void (*pump)(int wait_ms);
    // Shows the current screen; in text mode hides the window unless force_visible is 1 (a
    // key read in text mode keeps the window reachable).
    void (*show)(int force_visible);
    // Starts a square-wave tone of frequency Hz for duration ms; returns at once.
    void (*tone)(int frequency, int duration);
    // Moves the user's pointer to screen pixel (x, y).
    void (*warp)(int x, int y);
};

extern const present_ops present_window;    // present_sdl.cpp; present_canvas.cpp on a web page
extern const present_ops present_headless;  // present_headless.cpp

#endif
