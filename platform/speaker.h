// The PC speaker: one square-wave tone at a time.
#ifndef KELVO_PLATFORM_SPEAKER_H
#define KELVO_PLATFORM_SPEAKER_H

// Plays frequency Hz for duration ms and returns when it is over; below 19 Hz only the pause.
// Headless: no sound, no wait. Every call is logged to KELVO_SOUND_LOG when that is set.
void speaker_tone(int frequency, int duration);

#endif
