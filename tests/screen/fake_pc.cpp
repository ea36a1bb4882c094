// The fake PC of the screen and menu tests (see fake_pc.h): defines the platform functions the
// screen library calls.
#include "fake_pc.h"

#include <string.h>

#include "platform/bios.h"
#include "platform/device.h"
#include "platform/farptr.h"
#include "platform/speaker.h"
#include "screen/gr_kernel.h"

namespace fake {
// Platform calls are answered from global state that tests fill in beforehand, and their effects
// are appended to logs that tests read afterwards. Requests reach recording_device through the
// kernel, once a test has bound it directly or device_bind has recognised the test image. Since
// the state is shared by all tests of a program, reset() has to run before each use.
std::vector<fake_key> keys;
size_t next_key = 0;
int reads_past_end = 0;
std::vector<fake_tone> tones;
uint8_t dcc = 0, ega_info = 0x10;
uint16_t equipment = 0;
std::vector<uint8_t> port_3ba;
size_t port_reads = 0;
std::vector<std::array<uint8_t, 200>> blocks;
int16_t info_reply[13] = {640, 350, 80, 25, 16, 4, 1, 16, 1, 14, 8, 0, 0};
int binds = 0;
int time_of_day[4] = {12, 0, 0, 0};
uint32_t ticks = 0;

void reset()
{
    gr_bind_entry(nullptr, 0);
    keys.clear();
    next_key = 0;
    reads_past_end = 0;
    tones.clear();
    ticks = 0;
    dcc = 0;
    ega_info = 0x10;
    equipment = 0;
    port_3ba.clear();
    port_reads = 0;
    blocks.clear();
    binds = 0;
}

void type(uint8_t ch, uint8_t scan, uint8_t shift)
{
    keys.push_back({ch, scan, shift});
}

void recording_device(uint8_t* block)
{
    std::array<uint8_t, 200> b;
    // The copy is taken before any reply is written, so the recording shows the request as it was
    // sent.
    memcpy(b.data(), block, 200);
    blocks.push_back(b);
    // Mode setting uses code 0 too; the 255 at offset 4 marks the information request.
    if (word(b, 0) == 0 && word(b, 4) == 255)
        for (int i = 0; i < 13; i++) {
            // Replies are stored low byte first: 640 (0x0280) becomes 0x80, 0x02.
            block[4 + 2 * i] = (uint8_t)(info_reply[i] & 0xFF);
            block[5 + 2 * i] = (uint8_t)((uint16_t)info_reply[i] >> 8);
        }
}

int16_t word(const std::array<uint8_t, 200>& b, int offset)
{
    // The cast restores the sign: bytes 0xFB, 0xFF give -5.
    return (int16_t)(b[offset] | (b[offset + 1] << 8));
}

std::vector<std::array<uint8_t, 200>> with_code(int16_t code)
{
    std::vector<std::array<uint8_t, 200>> out;
    for (auto& b : blocks)
        if (word(b, 0) == code) out.push_back(b);
    return out;
}
}  // namespace fake

void bios_key_read(uint8_t* ch, uint8_t* scan)
{
    if (fake::next_key < fake::keys.size()) {
        const fake_key& k = fake::keys[fake::next_key++];
        *ch = k.ch;
        *scan = k.scan;
        return;
    }
    // An endless supply of Esc lets a loop that waits for it finish, and the counter shows that it
    // happened.
    fake::reads_past_end++;
    *ch = 27;
    *scan = 1;
}

uint8_t bios_shift_state(void)
{
    // The state belongs to the key read last, hence the index one behind next_key; before the
    // first read it is 0.
    size_t i = fake::next_key;
    return i > 0 && i <= fake::keys.size() ? fake::keys[i - 1].shift : 0;
}

int bios_key_ready(void)
{
    return fake::next_key < fake::keys.size();
}

int bios_key_buffered(void)
{
    return fake::next_key < fake::keys.size();
}

void dos_time(int* h, int* m, int* s, int* hs)
{
    *h = fake::time_of_day[0];
    *m = fake::time_of_day[1];
    *s = fake::time_of_day[2];
    *hs = fake::time_of_day[3];
}

uint8_t bios_video_dcc(void) { return fake::dcc; }
uint8_t bios_video_ega_info(void) { return fake::ega_info; }
uint16_t bios_equipment(void) { return fake::equipment; }

uint8_t port_3ba_read(void)
{
    size_t i = fake::port_reads++;
    if (fake::port_3ba.empty()) return 0;
    return fake::port_3ba[i < fake::port_3ba.size() ? i : fake::port_3ba.size() - 1];
}

void speaker_tone(int frequency, int duration)
{
    fake::tones.push_back({frequency, duration});
}

// A pause is a silent tone of its length; the timer moves only in pauses.
void pc_delay(int ms)
{
    fake::tones.push_back({0, ms});
    // Even a pause of 0 ms moves the timer by one tick, and 100 ms gives 100 / 55 + 1 = 2, so
    // waiting on ticks makes progress.
    fake::ticks += (uint32_t)(ms / 55 + 1);
}

uint32_t bios_ticks(void) { return fake::ticks; }

device_entry device_bind(const uint8_t* image, uint32_t size)
{
    size_t n = strlen(FAKE_DRIVER_IMAGE);
    // The size is checked first so that memcmp never reads past a short image; content after the
    // prefix is ignored.
    if (image && size >= n && memcmp(image, FAKE_DRIVER_IMAGE, n) == 0) {
        fake::binds++;
        return fake::recording_device;
    }
    return nullptr;
}

// Addresses travel as an index into a small table, as the real ring does.
static const void* far_table[64];
static int far_next = 1;

void far_split(const void* p, uint16_t* off, uint16_t* seg)
{
    if (!p) {
        *off = 0;
        *seg = 0;
        return;
    }
    int slot = far_next;
    // Slots run from 1 to 63 and then start again at 1, so an address stays valid for the next 62
    // splits. Slot 0 is kept for null.
    far_next = far_next % 63 + 1;
    far_table[slot] = p;
    *off = (uint16_t)slot;
    *seg = 0xF000;
}

void* far_join(uint16_t off, uint16_t seg)
{
    if (seg != 0xF000 || off == 0 || off >= 64) return nullptr;
    return (void*)far_table[off];
}
