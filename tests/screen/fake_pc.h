// A fake PC for the screen and menu tests: keystrokes from a queue, scripted video probes, a
// recording display device and a log of speaker tones, in place of the platform library.
#ifndef KELVO_TESTS_FAKE_PC_H
#define KELVO_TESTS_FAKE_PC_H

#include <stdint.h>
#include <array>
#include <string>
#include <vector>

struct fake_key {
    uint8_t ch, scan, shift;
};

struct fake_tone {
    int frequency, duration;
};

namespace fake {
// Keystrokes bios_key_read hands out, oldest first; when it runs dry it gives Esc.
extern std::vector<fake_key> keys;
extern size_t next_key;
extern int reads_past_end;          // keystrokes asked for after the queue ran dry
extern std::vector<fake_tone> tones;   // tones, and pauses as frequency 0
// Video probes.
extern uint8_t dcc, ega_info;
extern uint16_t equipment;
extern std::vector<uint8_t> port_3ba;   // successive reads; the last value repeats
extern size_t port_reads;
// The recording device: every block it was sent.
extern std::vector<std::array<uint8_t, 200>> blocks;
// The reply the recording device writes for the information request (13 words).
extern int16_t info_reply[13];
extern int binds;                   // device_bind calls that found the test driver image
extern int time_of_day[4];          // what dos_time answers
extern uint32_t ticks;              // what bios_ticks answers; each pause moves it on

void reset();                       // clears all of the above, unbinds the kernel
void type(uint8_t ch, uint8_t scan, uint8_t shift = 0);
void recording_device(uint8_t* block);
int16_t word(const std::array<uint8_t, 200>& b, int offset);
// The blocks recorded with this request code.
std::vector<std::array<uint8_t, 200>> with_code(int16_t code);
}

// The content a test driver file must start with for device_bind to bind the recording device.
#define FAKE_DRIVER_IMAGE "fake-recording-device"

#endif
