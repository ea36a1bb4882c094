// The PC BIOS and DOS services the screen library calls: keyboard (interrupt 16h and DOS
// function 0Bh), time of day and timer ticks, the video queries of the adapter detection.
// In a key-script run these are also where the script is played: a read or a poll that finds
// nothing waiting is the moment the program waits for input.
#ifndef KELVO_PLATFORM_BIOS_H
#define KELVO_PLATFORM_BIOS_H

#include <stdint.h>

// Interrupt 16h function 0: waits for a keystroke, gives its character code (0 for keys
// without a character) and scan code.
void bios_key_read(uint8_t* ch, uint8_t* scan);

// Interrupt 16h function 2: the shift state (bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt,
// 4 Scroll Lock, 5 Num Lock, 6 Caps Lock, 7 Insert).
uint8_t bios_shift_state(void);

// DOS function 0Bh: 1 when a keystroke is waiting, 0 when none is.
int bios_key_ready(void);

// The same check for key_flush: it takes the window's pending key events but is no poll, so
// it never counts towards a wait and a flush never lets a scripted keystroke in to drop it.
// Result 1 when a keystroke is waiting, 0 when none is.
int bios_key_buffered(void);

// DOS function 2Ch: the time of day.
void dos_time(int* hours, int* minutes, int* seconds, int* hundredths);

// Interrupt 1Ah function 0: timer ticks since midnight at 18.2 per second.
uint32_t bios_ticks(void);

// Video BIOS display-combination query (interrupt 10h, AX = 1A00h): the AL returned.
uint8_t bios_video_dcc(void);

// Video BIOS EGA information (interrupt 10h, AH = 12h, BL = 10h): the BL returned.
uint8_t bios_video_ega_info(void);

// Interrupt 11h: the equipment word.
uint16_t bios_equipment(void);

// The monochrome CRT status port 3BAh.
uint8_t port_3ba_read(void);

// Waits ms milliseconds of the program's time (the clock may be virtual when headless).
void pc_delay(int ms);

#endif
