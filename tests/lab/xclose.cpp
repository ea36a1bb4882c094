// Asks an X window to close, as a window manager's close button does (WM_DELETE_WINDOW).
// Usage: xclose WINDOW-ID. Used by the window tests; exits 2 when there is no display.
#include <X11/Xlib.h>

#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 2) return 1;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window)strtoul(argv[1], nullptr, 0);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return 0;
}
