// The BIOS and DOS services over the platform: the keyboard buffer (a read that finds it
// empty is a wait for input; an empty status check is a poll), the clocks, and the video
// probes, which describe an EGA with 256 KB so that the adapter detection answers EGA (16).
#include "platform/bios.h"

#include <sys/time.h>
#include <time.h>

#include "platform/kbd.h"
#include "platform/pc.h"
#include "platform/pc_core.h"

// The shift state that came with the keystroke just read; key_read asks for it right after
// the read, when a key that came with Shift held must still show Shift.
static uint8_t read_shift;
static int read_shift_fresh;

void bios_key_read(uint8_t* ch, uint8_t* scan) {
    kbd_stroke s;
    for (;;) {
        pc_pump();
        if (kbd_pop(&s)) break;
        pc_wait(1);
    }
    pc_poll_found();
    read_shift = s.shift;
    read_shift_fresh = 1;
    *ch = s.ch;
    *scan = s.scan;
}

uint8_t bios_shift_state(void) {
    if (read_shift_fresh) {
        read_shift_fresh = 0;
        return read_shift;
    }
    return kbd_live_shift();
}

int bios_key_ready(void) {
    read_shift_fresh = 0;
    pc_pump();
    if (kbd_waiting()) {
        pc_poll_found();
        return 1;
    }
    pc_poll_empty();
    return kbd_waiting() ? 1 : 0;
}

int bios_key_buffered(void) {
    read_shift_fresh = 0;
    pc_pump();
    return kbd_waiting() ? 1 : 0;
}

enum {
    headless_start_hour = 12,   // the headless clock starts at noon
};

static uint64_t virtual_now_us(void) { return pc_clock_read(); }

void dos_time(int* hours, int* minutes, int* seconds, int* hundredths) {
    if (pc_headless()) {
        uint64_t us = virtual_now_us();
        uint64_t cs = us / 10000u + (uint64_t)headless_start_hour * 360000u;
        *hundredths = (int)(cs % 100);
        *seconds = (int)(cs / 100 % 60);
        *minutes = (int)(cs / 6000 % 60);
        *hours = (int)(cs / 360000 % 24);
        return;
    }
    struct timeval tv;
    gettimeofday(&tv, NULL);
    time_t t = tv.tv_sec;
    struct tm lt;
    localtime_r(&t, &lt);
    *hours = lt.tm_hour;
    *minutes = lt.tm_min;
    *seconds = lt.tm_sec;
    *hundredths = (int)(tv.tv_usec / 10000);
}

// Ticks at 1193182 / 65536 per second.
static uint32_t ticks_of_us(uint64_t us) {
    return (uint32_t)(us * 1193182u / 65536u / 1000000u);
}

uint32_t bios_ticks(void) {
    if (pc_headless()) {
        uint64_t us = virtual_now_us() + (uint64_t)headless_start_hour * 3600u * 1000000u;
        return ticks_of_us(us);
    }
    // Ticks since midnight at the first call, then counted on the monotonic clock, so the
    // count keeps growing across midnight.
    static int based;
    static uint64_t base_us;
    if (!based) {
        struct timeval tv;
        gettimeofday(&tv, NULL);
        time_t t = tv.tv_sec;
        struct tm lt;
        localtime_r(&t, &lt);
        uint64_t since_midnight = ((uint64_t)lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) * 1000000u +
                                  (uint64_t)tv.tv_usec;
        base_us = since_midnight - pc_clock_us();
        based = 1;
    }
    return ticks_of_us(base_us + pc_clock_us());
}

// No display-combination service (an EGA leaves AL as it was: 0).
uint8_t bios_video_dcc(void) { return 0x00; }

// EGA with 256 KB of memory.
uint8_t bios_video_ega_info(void) { return 0x03; }

// 80 x 25 colour display, no diskette drives, a mouse port.
uint16_t bios_equipment(void) { return 0x0024; }

// No monochrome adapter: the status bit never changes.
uint8_t port_3ba_read(void) { return 0xFF; }

void pc_delay(int ms) { pc_pass_ms(ms); }
