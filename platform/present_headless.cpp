// The headless presenter (KELVO_VIDEO=headless): no window, no sound, no input events; the
// key script is the only input. Chosen by pc_start.
#include "platform/present.h"

static int headless_open(const char*) { return 0; }
static void headless_close(void) {}
static void headless_pump(int) {}
static void headless_show(int) {}
static void headless_tone(int, int) {}
static void headless_warp(int, int) {}

const present_ops present_headless = {
    headless_open, headless_close, headless_pump, headless_show, headless_tone, headless_warp,
};
