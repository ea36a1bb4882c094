// The PC that the programs once ran on, rebuilt as a small layer of our own: start and end of the
// platform (window or headless presentation, key script, console), chosen once at start-up.
// Called by the programs' main functions; everything else reaches the platform through the
// narrow headers beside this one.
#ifndef KELVO_PLATFORM_PC_H
#define KELVO_PLATFORM_PC_H

// Starts the platform for the program called name ("kelvo", "gorix4m"; the key script's section
// names). Reads KELVO_VIDEO, KELVO_KEYS, KELVO_SHOTS and KELVO_SOUND_LOG. Result: 0 ready;
// 1 no window could be opened (a message naming KELVO_VIDEO=headless is on standard error);
// 2 the key script cannot be read (its message is on standard error).
int pc_start(const char* name);

// Ends the platform: closes the window and audio, flushes the console. Safe to call twice.
void pc_stop(void);

// Nonzero when the platform runs without a window (KELVO_VIDEO=headless).
int pc_headless(void);

// Registers fn to be called before the platform itself ends the program (the window closed:
// status 0; the key script used up when headless: status 3). Up to 8 hooks, called last
// registered first. Result 0, or -1 when the table is full.
int pc_at_exit(void (*fn)(void));

#endif
