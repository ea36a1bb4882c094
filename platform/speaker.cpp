// The PC speaker: a square-wave tone through the window's audio for its duration, logged to
// KELVO_SOUND_LOG. Headless runs are silent and do not wait (the virtual clock moves on).
#include "platform/speaker.h"

#include <stdio.h>

#include "platform/pc_core.h"

enum {
    lowest_tone = 19,  // below this frequency the speaker gives no tone, only the pause
};

void speaker_tone(int frequency, int duration) {
    const char* log = pc_sound_log();
    if (log) {
        FILE* f = fopen(log, "a");
        if (f) {
            fprintf(f, "%d %d\n", frequency, duration);
            fclose(f);
        }
    }
    if (duration <= 0) return;
    if (frequency >= lowest_tone) pc_tone(frequency, duration);
    pc_pass_ms(duration);
}
