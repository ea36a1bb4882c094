// Writes what the screen shows of an X window as a binary PPM file, as a screenshot tool does:
// the window's rectangle read from the root window, cut to the screen.
// Usage: xgrab WINDOW-ID OUT.ppm. Used by the window tests; exits 2 when there is no display,
// 3 when the window is not shown.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

// The 8-bit value of the bits of pixel under mask.
static unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    unsigned long v = (pixel & mask) >> shift, max = mask >> shift;
    return (unsigned)(v * 255 / max);
}

int main(int argc, char** argv)
{
    if (argc != 3) return 1;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window w = (Window)strtoul(argv[1], nullptr, 0);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 3;
    Window root = DefaultRootWindow(d), child;
    XWindowAttributes ra;
    XGetWindowAttributes(d, root, &ra);
    int x0, y0;
    XTranslateCoordinates(d, w, root, 0, 0, &x0, &y0, &child);
    int x1 = x0 + a.width < ra.width ? x0 + a.width : ra.width;
    int y1 = y0 + a.height < ra.height ? y0 + a.height : ra.height;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 <= x0 || y1 <= y0) return 3;
    const int width = x1 - x0, height = y1 - y0;
    XImage* img = XGetImage(d, root, x0, y0, width, height, AllPlanes, ZPixmap);
    if (!img) return 3;
    FILE* f = fopen(argv[2], "wb");
    if (!f) return 1;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            unsigned long p = XGetPixel(img, x, y);
            unsigned char rgb[3] = {(unsigned char)channel(p, img->red_mask),
                                    (unsigned char)channel(p, img->green_mask),
                                    (unsigned char)channel(p, img->blue_mask)};
            fwrite(rgb, 1, 3, f);
        }
    fclose(f);
    XDestroyImage(img);
    XCloseDisplay(d);
    return 0;
}
