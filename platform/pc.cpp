// Start and end of the platform, and the moments a program waits for input: the presenter
// (window or headless) chosen once at start, the poll count, the program's clock (virtual
// when headless), and the key script played at every wait. Called by the programs' main
// functions (pc_start, pc_stop) and by the keyboard, mouse, speaker and device modules.
#include "platform/pc.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "platform/console.h"
#include "platform/ega_device.h"
#include "platform/kbd.h"
#include "platform/keyscript.h"
#include "platform/mouse_core.h"
#include "platform/pc_core.h"
#include "platform/present.h"
#include "platform/shot.h"

enum {
    max_hooks = 8,
    name_max = 64,
    draw_show_us = 40000,  // while drawing, the window shows the picture at most 25 times a second
    poll_show_us = 16000,  // while polling, at most 60 times a second
    // A program that polls for input and found none for a while waits this long for the next
    // event: an event ends the wait at once, and an idle program wakes 100 times a second
    // instead of 500.
    idle_wait_ms = 10,
    clock_read_us = 10,    // virtual time one clock read lets pass when headless
};

// The platform's run state.
struct pc_state {
    int started;                  // pc_start succeeded and pc_stop has not run
    int headless;                 // KELVO_VIDEO=headless
    int exiting;                  // pc_exit is running the hooks
    int exit_status;              // its status
    int close_requested;          // the window was closed: end at the next wait for input
    char name[name_max];          // program name: the script's section name and shot prefix
    const present_ops* present;   // the presenter chosen at start
    kscript script;               // this program's tokens
    int have_script;              // KELVO_KEYS was given
    const char* shots_dir;        // KELVO_SHOTS or "."
    const char* sound_log;        // KELVO_SOUND_LOG or null
    int polls;                    // empty polls in a row with no device request between
    uint64_t virtual_us;          // the headless clock
    uint64_t start_us;            // monotonic clock at start (window)
    uint64_t last_show_us;        // when the window last showed the screen
    uint32_t shown_generation;    // ega_screen.generation then
    void (*hooks[max_hooks])(void);
    int hook_depth[max_hooks];    // the inside depth at which each hook was registered
    int hook_count;
    int depth;                    // programs running inside (pc_run_inside), 0 for the process's own
    jmp_buf* inside_end;          // where pc_exit returns to while depth > 0
};

static pc_state pc = {0, 0, 0, 0, 0, "program", &present_headless, {NULL, 0, 0, 0}, 0, ".", NULL,
                      0, 0, 0, 0, 0, {NULL}, {0}, 0, 0, NULL};

static uint64_t monotonic_us(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

int pc_start(const char* name) {
    if (pc.started) return 0;
    // A caller that took a run back from pc_exit (through a jump point of its own, its hooks
    // run) starts the platform again: that start is not exiting.
    pc.exiting = 0;
    snprintf(pc.name, sizeof pc.name, "%s", name && *name ? name : "program");
    console_start();
    const char* video = getenv("KELVO_VIDEO");
    pc.headless = video && strcmp(video, "headless") == 0;
    if (video && *video && !pc.headless && strcmp(video, "window") != 0)
        fprintf(stderr, "%s: KELVO_VIDEO=%s is not known (use window or headless); opening a window\n",
                pc.name, video);
    const char* shots = getenv("KELVO_SHOTS");
    pc.shots_dir = shots && *shots ? shots : ".";
    const char* sound = getenv("KELVO_SOUND_LOG");
    pc.sound_log = sound && *sound ? sound : NULL;
    const char* keys = getenv("KELVO_KEYS");
    pc.have_script = keys && *keys;
    if (pc.have_script) {
        char err[256];
        if (kscript_load(keys, pc.name, &pc.script, err, sizeof err) != 0) {
            fprintf(stderr, "%s: key script %s: %s\n", pc.name, keys, err);
            return 2;
        }
    }
    ega_reset();
    kbd_clear();
    mouse_reset_all();
    pc.present = pc.headless ? &present_headless : &present_window;
    if (pc.present->open(pc.name) != 0) {
        fprintf(stderr, "%s: no window could be opened; set KELVO_VIDEO=headless to run without one\n",
                pc.name);
        pc.present = &present_headless;
        kscript_free(&pc.script);
        return 1;
    }
    mouse_set_present(!pc.headless || pc.script.uses_mouse);
    pc.polls = 0;
    pc.virtual_us = 0;
    pc.start_us = monotonic_us();
    pc.last_show_us = 0;
    pc.started = 1;
    return 0;
}

void pc_stop(void) {
    if (!pc.started) return;
    pc.started = 0;
    pc.present->close();
    pc.present = &present_headless;
    kscript_free(&pc.script);
    fflush(stdout);
}

int pc_headless(void) { return pc.headless; }

int pc_at_exit(void (*fn)(void)) {
    if (!fn || pc.hook_count >= max_hooks) return -1;
    pc.hook_depth[pc.hook_count] = pc.depth;
    pc.hooks[pc.hook_count++] = fn;
    return 0;
}

const char* pc_shots_dir(void) { return pc.shots_dir; }
const char* pc_program_name(void) { return pc.name; }
const char* pc_sound_log(void) { return pc.sound_log; }

// The end of a program running inside: its own hooks (those registered at its depth or deeper,
// last registered first; a hook left by an earlier run inside belongs to the same program),
// then back to pc_run_inside.
[[noreturn]] static void end_inside(int status) {
    if (!pc.exiting) {
        pc.exiting = 1;
        pc.exit_status = status;
        for (int i = pc.hook_count - 1; i >= 0; i--) {
            if (pc.hook_depth[i] < pc.depth) continue;
            void (*fn)(void) = pc.hooks[i];
            for (int j = i; j + 1 < pc.hook_count; j++) {
                pc.hooks[j] = pc.hooks[j + 1];
                pc.hook_depth[j] = pc.hook_depth[j + 1];
            }
            pc.hook_count--;
            fn();
        }
    }
    longjmp(*pc.inside_end, 1);
}

void pc_exit(int status) {
    if (pc.depth > 0) end_inside(status);
    if (pc.exiting) {
        // A hook waited for input or ended the program itself: end without more hooks.
        fflush(NULL);
        _Exit(pc.exit_status);
    }
    pc.exiting = 1;
    pc.exit_status = status;
    while (pc.hook_count > 0) pc.hooks[--pc.hook_count]();
    pc_stop();
    exit(status);
}

void pc_request_close(void) { pc.close_requested = 1; }

uint64_t pc_clock_us(void) {
    if (pc.headless || !pc.started) return pc.virtual_us;
    return monotonic_us() - pc.start_us;
}

uint64_t pc_clock_read(void) {
    uint64_t t = pc_clock_us();
    if (pc.headless || !pc.started) pc.virtual_us += clock_read_us;
    return t;
}

static void show(int force) {
    pc.present->show(force);
    pc.last_show_us = monotonic_us();
    pc.shown_generation = ega_screen.generation;
}

void pc_pump(void) {
    if (pc.headless || !pc.started) return;
    pc.present->pump(0);
    if (ega_screen.generation != pc.shown_generation &&
        monotonic_us() - pc.last_show_us >= poll_show_us)
        show(0);
}

void pc_note_request(void) {
    pc.polls = 0;
    if (pc.headless || !pc.started) return;
    uint64_t now = monotonic_us();
    if (now - pc.last_show_us >= draw_show_us) {
        pc.present->pump(0);
        show(0);
    }
}

void pc_poll_found(void) { pc.polls = 0; }

void pc_poll_empty(void) {
    if (pc.headless) pc.virtual_us += pc_poll_ms * 1000u;
    if (++pc.polls >= pc_wait_polls) {
        pc.polls = 0;
        pc_wait(0);
    }
}

void pc_pass_ms(int ms) {
    if (ms <= 0) return;
    if (pc.headless || !pc.started) {
        pc.virtual_us += (uint64_t)ms * 1000u;
        return;
    }
    uint64_t end = monotonic_us() + (uint64_t)ms * 1000u;
    for (;;) {
        uint64_t now = monotonic_us();
        if (now >= end) break;
        uint64_t left_ms = (end - now + 999) / 1000;
        pc.present->pump(left_ms < 10 ? (int)left_ms : 10);
        if (ega_screen.generation != pc.shown_generation) show(0);
    }
}

void pc_tone(int frequency, int duration) {
    if (pc.started) pc.present->tone(frequency, duration);
}

void pc_warp_pointer(int x, int y) {
    if (pc.started) pc.present->warp(x, y);
}

// The script is used up (or there is none) and a headless program waits: the end shot, a
// message, status 3.
static void script_ended(void) {
    char shot[name_max + 8];
    snprintf(shot, sizeof shot, "%s-end", pc.name);
    if (shot_take(shot) != 0) pc_exit(2);
    if (pc.have_script)
        fprintf(stderr, "%s: the key script has ended; the program waits for input (shot %s.png)\n",
                pc.name, shot);
    else
        fprintf(stderr, "%s: headless without a key script (KELVO_KEYS); the program waits for input "
                        "(shot %s.png)\n", pc.name, shot);
    pc_exit(3);
}

// Plays tokens up to and including the next one that is input. Result 1 when something was
// typed or a mouse step taken, 0 when the script has nothing more.
static int play_script(void) {
    if (pc.exiting) return 0;
    if (mouse_script_step()) {
        if (pc.headless) pc.virtual_us += pc_token_ms * 1000u;
        return 1;
    }
    while (pc.script.next < pc.script.count) {
        const kscript_token* t = &pc.script.tokens[pc.script.next++];
        switch (t->kind) {
        case kscript_shot:
            // A run asked for its pictures: going on without them would pass for success.
            if (shot_take(t->name) != 0) pc_exit(2);
            break;
        case kscript_sleep:
            pc_pass_ms(t->ms);
            break;
        case kscript_key:
            if (pc.headless) pc.virtual_us += pc_token_ms * 1000u;
            kbd_push(t->ch, t->scan, t->shift);
            return 1;
        default:  // mouse actions
            if (pc.headless) pc.virtual_us += pc_token_ms * 1000u;
            mouse_script_start(t->kind == kscript_rclick ? 1 : 0, t->x1, t->y1, t->x2, t->y2);
            return 1;
        }
    }
    return 0;
}

void pc_wait(int blocking) {
    pc.polls = 0;
    if (pc.exiting) {
        if (blocking) pc_exit(pc.exit_status);
        return;
    }
    // A close asked for while the program worked takes effect here, where it waits.
    if (pc.close_requested) pc_exit(0);
    if (!pc.headless && pc.started && ega_screen.generation != pc.shown_generation) show(0);
    if (play_script()) return;
    if (pc.headless) script_ended();
    if (!pc.started) return;
    if (blocking && ega_screen.text_mode) show(1);
    pc.present->pump(blocking ? 20 : idle_wait_ms);
    if (pc.close_requested) pc_exit(0);
    if (ega_screen.generation != pc.shown_generation) show(0);
}

int pc_script_text(const char* text, char* err, unsigned errcap) {
    kscript fresh;
    if (kscript_parse(text, strlen(text), pc.name, &fresh, err, errcap) != 0) return -1;
    kscript_free(&pc.script);
    pc.script = fresh;
    pc.have_script = 1;
    mouse_set_present(!pc.headless || pc.script.uses_mouse);
    return 0;
}

int pc_poll_count(void) { return pc.polls; }

int pc_inside(void) { return pc.depth > 0; }

// What a program running inside changes of the platform's run state, kept for its end.
struct pc_kept {
    int exiting, exit_status, close_requested, have_script, polls;
    char name[name_max];
    kscript script;
    uint64_t virtual_us;
    jmp_buf* inside_end;
    ega_kept* adapter;
    mouse_kept* mouse;
    kbd_kept keyboard;
};

int pc_run_inside(const char* name, int (*program_main)(int, char**), int argc, char** argv) {
    // Its key script first: a program that cannot read it does not start.
    kscript script = {NULL, 0, 0, 0};
    const char* keys = getenv("KELVO_KEYS");
    const char* shown_name = name && *name ? name : "program";
    if (keys && *keys) {
        char err[256];
        if (kscript_load(keys, shown_name, &script, err, sizeof err) != 0) {
            fprintf(stderr, "%s: key script %s: %s\n", shown_name, keys, err);
            return 2;
        }
    }
    pc_kept kept;
    kept.exiting = pc.exiting;
    kept.exit_status = pc.exit_status;
    kept.close_requested = pc.close_requested;
    kept.have_script = pc.have_script;
    kept.polls = pc.polls;
    memcpy(kept.name, pc.name, sizeof kept.name);
    kept.script = pc.script;
    kept.virtual_us = pc.virtual_us;
    kept.inside_end = pc.inside_end;
    kept.adapter = ega_keep();
    kept.mouse = mouse_keep();
    kbd_keep(&kept.keyboard);
    // Without memory for the adapter's copy the lab's screen could not come back.
    if (!kept.adapter || !kept.mouse) {
        ega_put_back(kept.adapter);
        mouse_put_back(kept.mouse);
        kscript_free(&script);
        fprintf(stderr, "%s: no memory to run %s\n", pc.name, shown_name);
        return 2;
    }

    // The program starts as a process of its own would.
    fflush(NULL);
    pc.exiting = 0;
    pc.exit_status = 0;
    pc.close_requested = 0;
    snprintf(pc.name, sizeof pc.name, "%s", shown_name);
    pc.script = script;
    pc.have_script = keys && *keys;
    pc.polls = 0;
    if (pc.headless) pc.virtual_us = 0;
    ega_reset();
    kbd_clear();
    mouse_reset_all();
    mouse_set_present(!pc.headless || pc.script.uses_mouse);

    jmp_buf end;
    pc.inside_end = &end;
    pc.depth++;
    // volatile: the value set before a longjmp must survive it.
    volatile int status = 0;
    if (setjmp(end) == 0) status = program_main(argc, argv);
    else status = pc.exit_status;
    pc.depth--;
    fflush(NULL);

    kscript_free(&pc.script);
    pc.exiting = kept.exiting;
    pc.exit_status = kept.exit_status;
    // A close of the window while the program ran belongs to it; one asked before stays.
    pc.close_requested = kept.close_requested;
    pc.have_script = kept.have_script;
    pc.polls = kept.polls;
    memcpy(pc.name, kept.name, sizeof pc.name);
    pc.script = kept.script;
    if (pc.headless) pc.virtual_us = kept.virtual_us;
    pc.inside_end = kept.inside_end;
    ega_put_back(kept.adapter);
    mouse_put_back(kept.mouse);
    kbd_put_back(&kept.keyboard);
    return status;
}
