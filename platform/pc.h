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

// Runs program_main(argc, argv) as the program called name inside this process, as if it had
// been started as a process of its own: a fresh adapter, keyboard and mouse, the section of
// its name read anew from the key script (KELVO_KEYS), its own clock when headless, its name in
// messages and shots. When the program ends anywhere inside (the window closed, its key script
// used up, a shot that cannot be written) the exit hooks it registered run and the call
// returns here instead of ending the process. Afterwards the adapter, keyboard, mouse, clock,
// key script, name and hooks are as they were before. Result: the program's exit status; 2
// when its key script cannot be read (the message is on standard error and it does not run).
int pc_run_inside(const char* name, int (*program_main)(int, char**), int argc, char** argv);

// Nonzero while a program runs inside this process through pc_run_inside.
int pc_inside(void);

#endif
