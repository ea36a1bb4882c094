// The window presenter (SDL2): the 640 x 350 screen scaled into a resizable window in the 4:3
// shape of an EGA monitor, Alt+Enter for full screen, key and mouse events into the keyboard
// and mouse models, square-wave tones through the audio queue. The only file that includes
// SDL. Chosen by pc_start unless KELVO_VIDEO=headless.
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/ega_device.h"
#include "platform/handover.h"
#include "platform/kbd.h"
#include "platform/mouse_core.h"
#include "platform/pc_core.h"
#include "platform/present.h"

enum {
    window_w = 800,       // first size of the window: 4:3
    window_h = 600,
    audio_rate = 44100,
    tone_volume = 3000,   // amplitude of the square wave (of 32767)
    us_comma_scan = 51,   // the US keyboard's "," and "<" key
    us_period_scan = 52,  // its "." and ">" key
};

// The window's state.
struct sdl_state {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    int visible;                  // the window is shown
    int stale;                    // the window system lost the picture (resize, expose, full
                                  // screen): present the current screen again
    int cursor_hidden;            // the system pointer is hidden over the window
    SDL_AudioDeviceID audio;      // 0 until the first tone, or when audio failed
    int audio_failed;
    uint32_t rgb[ega_height * ega_width];
    uint8_t screen[ega_height * ega_width];
    // What the window shows: the picture last presented, its palette and the size it was
    // presented at.
    int presented;
    int presented_w, presented_h;
    uint8_t presented_screen[ega_height * ega_width];
    uint32_t presented_pal[ega_colors];
};

static sdl_state sdl;

// The 4:3 rectangle of the picture inside a w x h area.
static SDL_Rect picture_rect(int w, int h) {
    SDL_Rect r;
    if (w * 3 > h * 4) {
        r.h = h;
        r.w = h * 4 / 3;
    } else {
        r.w = w;
        r.h = w * 3 / 4;
    }
    if (r.w < 1) r.w = 1;
    if (r.h < 1) r.h = 1;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// Window coordinates to screen pixels.
static void to_screen(int wx, int wy, int* x, int* y) {
    int w, h;
    SDL_GetWindowSize(sdl.window, &w, &h);
    SDL_Rect r = picture_rect(w, h);
    *x = (int)((long)(wx - r.x) * ega_width / r.w);
    *y = (int)((long)(wy - r.y) * ega_height / r.h);
    if (*x < 0) *x = 0;
    if (*y < 0) *y = 0;
    if (*x >= ega_width) *x = ega_width - 1;
    if (*y >= ega_height) *y = ega_height - 1;
}

// The window came back from another program's: it takes the keyboard again once shown.
static int raise_when_shown = 0;
// Where the window was before it went full screen, so that the next program gets a window of
// that size when it leaves full screen itself.
static window_place windowed = {0, 0, 0, 0, 0};

static void take_place_given(void);

static void place_of_window(window_place* p) {
    SDL_GetWindowPosition(sdl.window, &p->x, &p->y);
    SDL_GetWindowSize(sdl.window, &p->w, &p->h);
    p->full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (p->full && windowed.w > 0) {
        p->x = windowed.x;
        p->y = windowed.y;
        p->w = windowed.w;
        p->h = windowed.h;
    }
}

// When the window was handed over, the starting program takes its place back from here.
static void give_place_back(void) {
    const char* fd_text = SDL_getenv(handover_fd_env);
    if (!sdl.window || !fd_text) return;
    char* end;
    long fd = strtol(fd_text, &end, 10);
    if (*end || fd < 3 || fd > 1024) return;
    window_place p;
    place_of_window(&p);
    char text[handover_text_size];
    handover_format(&p, text);
    if (write((int)fd, text, strlen(text)) < 0) {
        // The starting program then keeps its own place.
    }
    close((int)fd);
}

static int sdl_open(const char* title) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "%s: %s\n", title, SDL_GetError());
        return -1;
    }
    // With no display SDL falls back to drivers that draw into memory: a window nobody sees,
    // waiting for keys nobody can type. Only a user who asked for such a driver gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        fprintf(stderr, "%s: no display to open a window on\n", title);
        SDL_Quit();
        return -1;
    }
    sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_w,
                                  window_h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (sdl.window) {
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
        if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (sdl.renderer) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, ega_width, ega_height);
    }
    if (!sdl.texture) {
        fprintf(stderr, "%s: %s\n", title, SDL_GetError());
        if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
        if (sdl.window) SDL_DestroyWindow(sdl.window);
        sdl.renderer = NULL;
        sdl.window = NULL;
        SDL_Quit();
        return -1;
    }
    SDL_StopTextInput();
    take_place_given();
    SDL_Keymod mod = SDL_GetModState();
    kbd_set_locks((mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0);
    sdl.visible = 0;
    return 0;
}

static void sdl_close(void) {
    give_place_back();
    if (sdl.audio) SDL_CloseAudioDevice(sdl.audio);
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    if (sdl.window || sdl.audio) SDL_Quit();
    memset(&sdl, 0, sizeof sdl);
}

// PC scan code (and extended flag) of an SDL scancode; 0 for keys the PC keyboard lacks.
static int pc_scan(SDL_Scancode s, int* extended) {
    static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    *extended = 0;
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return letters[s - SDL_SCANCODE_A];
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return 2 + (s - SDL_SCANCODE_1);
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return 59 + (s - SDL_SCANCODE_F1);
    switch (s) {
    case SDL_SCANCODE_RETURN: return 28;
    case SDL_SCANCODE_ESCAPE: return 1;
    case SDL_SCANCODE_BACKSPACE: return 14;
    case SDL_SCANCODE_TAB: return 15;
    case SDL_SCANCODE_SPACE: return 57;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_BACKSLASH: return 43;
    case SDL_SCANCODE_NONUSBACKSLASH: return 43;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: return 53;
    case SDL_SCANCODE_CAPSLOCK: return 58;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 69;
    case SDL_SCANCODE_SCROLLLOCK: return 70;
    case SDL_SCANCODE_LCTRL: return 29;
    case SDL_SCANCODE_RCTRL: *extended = 1; return 29;
    case SDL_SCANCODE_LSHIFT: return 42;
    case SDL_SCANCODE_RSHIFT: return 54;
    case SDL_SCANCODE_LALT: return 56;
    case SDL_SCANCODE_RALT: *extended = 1; return 56;
    case SDL_SCANCODE_KP_MULTIPLY: return 55;
    case SDL_SCANCODE_KP_MINUS: return 74;
    case SDL_SCANCODE_KP_PLUS: return 78;
    case SDL_SCANCODE_KP_PERIOD: return 83;
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_ENTER: *extended = 1; return 28;
    case SDL_SCANCODE_KP_DIVIDE: *extended = 1; return 53;
    case SDL_SCANCODE_HOME: *extended = 1; return 71;
    case SDL_SCANCODE_UP: *extended = 1; return 72;
    case SDL_SCANCODE_PAGEUP: *extended = 1; return 73;
    case SDL_SCANCODE_LEFT: *extended = 1; return 75;
    case SDL_SCANCODE_RIGHT: *extended = 1; return 77;
    case SDL_SCANCODE_END: *extended = 1; return 79;
    case SDL_SCANCODE_DOWN: *extended = 1; return 80;
    case SDL_SCANCODE_PAGEDOWN: *extended = 1; return 81;
    case SDL_SCANCODE_INSERT: *extended = 1; return 82;
    case SDL_SCANCODE_DELETE: *extended = 1; return 83;
    default: return 0;
    }
}

// Full screen is the window manager's to grant; without one the request changes nothing but
// SDL's idea of the size, and the picture would be drawn for a screen-sized window into the old
// one. So the window is first made as large as the screen itself, which needs no window
// manager. place is where the window goes back to when it leaves full screen (also for the next
// program, when the window is handed over).
static void enter_full_screen(const window_place* place) {
    windowed = *place;
    windowed.full = 0;
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdl.window), &screen) == 0) {
        SDL_SetWindowPosition(sdl.window, screen.x, screen.y);
        SDL_SetWindowSize(sdl.window, screen.w, screen.h);
    }
    SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl.stale = 1;
}

// Leaves full screen (when in it) for the window's place: its size and position.
static void enter_window(const window_place* place) {
    if (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP)
        SDL_SetWindowFullscreen(sdl.window, 0);
    SDL_SetWindowSize(sdl.window, place->w, place->h);
    SDL_SetWindowPosition(sdl.window, place->x, place->y);
    windowed = *place;
    windowed.full = 0;
    sdl.stale = 1;
}

// Takes the place in full: full screen, or the window's size and position.
static void take_place(const window_place* place) {
    int full = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (place->full) {
        if (full) {
            windowed = *place;
            windowed.full = 0;
        } else {
            enter_full_screen(place);
        }
    } else {
        enter_window(place);
    }
}

// The window handed over by the program that started this one: its place, size and full-screen
// state (see handover.h).
static void take_place_given(void) {
    window_place p;
    if (handover_parse(SDL_getenv(handover_env), &p)) take_place(&p);
}

static void toggle_full_screen(void) {
    if (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        window_place back = windowed;
        if (back.w <= 0) {   // full screen from the start: back to the first size
            SDL_GetWindowPosition(sdl.window, &back.x, &back.y);
            back.w = window_w;
            back.h = window_h;
        }
        enter_window(&back);
    } else {
        window_place here;
        place_of_window(&here);
        enter_full_screen(&here);
    }
}

// The pointer as the user left it. A move outside the driver's limits is held at their edge:
// the window's pointer is warped there, and the window system then reports a move to that
// spot, and a press right after the user's move may be reported there too, depending on
// whether the warp came first. Neither is the user's doing: until the user moves the pointer
// elsewhere it counts as outside, and a press there is not counted (held at the edge it would
// land on whatever lies there, such as the "Yes" of a question).
static int held_outside = 0;
static int hold_x = -1, hold_y = -1;   // window pixel the hold warped the pointer to

// Window pixel of screen pixel (x, y): the middle of its rectangle in the picture.
static void to_window(int x, int y, int* wx, int* wy) {
    int w, h;
    SDL_GetWindowSize(sdl.window, &w, &h);
    SDL_Rect r = picture_rect(w, h);
    *wx = r.x + (int)((x + 0.5) * r.w / ega_width);
    *wy = r.y + (int)((y + 0.5) * r.h / ega_height);
}

// Moves the window's pointer to window pixel (wx, wy) when it is over the shown window.
static int warp_window_pointer(int wx, int wy) {
    if (!sdl.window || !sdl.visible || SDL_GetMouseFocus() != sdl.window) return 0;
    SDL_WarpMouseInWindow(sdl.window, wx, wy);
    return 1;
}

// The user's pointer went to window pixel (wx, wy), screen pixel (x, y): fed to the driver,
// held at the limits (the window's pointer with it) when outside. Result 1 when the pointer
// counts as outside the limits.
static int pointer_at(int wx, int wy, int x, int y) {
    if (mouse_feed_move(x, y)) {
        int px, py, hot_x, hot_y;
        const uint16_t* masks;
        mouse_pointer(&px, &py, &hot_x, &hot_y, &masks);
        to_window(px, py, &hold_x, &hold_y);
        if (warp_window_pointer(hold_x, hold_y)) held_outside = 1;
        return 1;
    }
    // Only a position the hold did not make is the user's own.
    if (held_outside && (wx != hold_x || wy != hold_y)) held_outside = 0;
    return held_outside;
}

static void handle(const SDL_Event* e) {
    int x, y, ext, scan;
    switch (e->type) {
    case SDL_QUIT:
        pc_request_close();
        break;
    case SDL_WINDOWEVENT:
        switch (e->window.event) {
        case SDL_WINDOWEVENT_CLOSE: pc_request_close(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: sdl.stale = 1; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        kbd_set_locks((e->key.keysym.mod & KMOD_NUM) != 0, (e->key.keysym.mod & KMOD_CAPS) != 0);
        if (e->type == SDL_KEYDOWN && (e->key.keysym.mod & KMOD_ALT) &&
            (e->key.keysym.scancode == SDL_SCANCODE_RETURN || e->key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
            if (!e->key.repeat) toggle_full_screen();
            break;
        }
        // The extra key of 102-key keyboards (beside the left Shift) gives "<" and ">" in many
        // layouts, but the US keyboard the programs know has no such key: its "\" would come
        // instead. The characters are typed as the US keyboard types them, Shift with "," or ".".
        if (e->key.keysym.scancode == SDL_SCANCODE_NONUSBACKSLASH &&
            (e->key.keysym.sym == SDLK_LESS || e->key.keysym.sym == SDLK_GREATER)) {
            if (e->type == SDL_KEYDOWN) {
                // The key's symbol is its unshifted one; with Shift it gives ">".
                int less = e->key.keysym.sym == SDLK_LESS && !(e->key.keysym.mod & KMOD_SHIFT);
                kbd_push(less ? '<' : '>', less ? us_comma_scan : us_period_scan, kbd_left_shift);
            }
            break;
        }
        scan = pc_scan(e->key.keysym.scancode, &ext);
        if (scan == 0 || scan == 58 || scan == 69) break;  // locks come from the window system
        if (e->key.repeat && (scan == 29 || scan == 42 || scan == 54 || scan == 56)) break;
        kbd_key_event(scan, ext, e->type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        to_screen(e->motion.x, e->motion.y, &x, &y);
        // The driver holds its pointer within the limits; the window's pointer is held there too,
        // so that the user sees where a click will land.
        pointer_at(e->motion.x, e->motion.y, x, y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        to_screen(e->button.x, e->button.y, &x, &y);
        int outside = pointer_at(e->button.x, e->button.y, x, y);
        // A press where the driver's pointer can never be is not counted (see held_outside).
        // Releases always count.
        int down = e->type == SDL_MOUSEBUTTONDOWN;
        if (down && outside) break;
        if (e->button.button == SDL_BUTTON_LEFT) mouse_feed_button(0, down);
        if (e->button.button == SDL_BUTTON_RIGHT) mouse_feed_button(1, down);
        break;
    }
    default:
        break;
    }
}

static void render(int force);

static void sdl_pump(int wait_ms) {
    if (!sdl.window) return;
    SDL_Event e;
    if (wait_ms > 0 && SDL_WaitEventTimeout(&e, wait_ms)) handle(&e);
    while (SDL_PollEvent(&e)) handle(&e);
    // The picture is presented again as it is now, whether or not the program drew since.
    if (sdl.stale) {
        sdl.stale = 0;
        if (sdl.visible) render(1);
    }
}

// The program's mouse pointer over the picture: screen mask AND, pointer mask XOR.
static void draw_pointer(void) {
    int shown = mouse_pointer_draw(sdl.screen, 0, 0);
    if (shown != !sdl.cursor_hidden) {
        SDL_ShowCursor(shown ? SDL_DISABLE : SDL_ENABLE);
        sdl.cursor_hidden = shown;
    }
}

// Draws the current screen (black in text mode) into the window at its present size. A picture
// the window shows already is not presented again unless the window lost it (force): a program
// waiting for a key redraws its pointer and the like many times a second without a change,
// and every present costs the renderer a whole frame at the window's size.
static void render(int force) {
    if (ega_screen.text_mode) memset(sdl.screen, 0, sizeof sdl.screen);
    else ega_compose(sdl.screen);
    draw_pointer();
    uint32_t pal[ega_colors];
    for (int i = 0; i < ega_colors; i++)
        pal[i] = 0xFF000000u | (uint32_t)ega_screen.palette[i][0] << 16 |
                 (uint32_t)ega_screen.palette[i][1] << 8 | ega_screen.palette[i][2];
    int w, h;
    SDL_GetRendererOutputSize(sdl.renderer, &w, &h);
    if (!force && sdl.presented && w == sdl.presented_w && h == sdl.presented_h &&
        !memcmp(sdl.screen, sdl.presented_screen, sizeof sdl.screen) &&
        !memcmp(pal, sdl.presented_pal, sizeof pal))
        return;
    for (int i = 0; i < ega_width * ega_height; i++) sdl.rgb[i] = pal[sdl.screen[i] & 15];
    SDL_UpdateTexture(sdl.texture, NULL, sdl.rgb, ega_width * 4);
    SDL_Rect r = picture_rect(w, h);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    SDL_RenderCopy(sdl.renderer, sdl.texture, NULL, &r);
    SDL_RenderPresent(sdl.renderer);
    memcpy(sdl.presented_screen, sdl.screen, sizeof sdl.screen);
    memcpy(sdl.presented_pal, pal, sizeof pal);
    sdl.presented_w = w;
    sdl.presented_h = h;
    sdl.presented = 1;
}

static void sdl_show(int force_visible) {
    if (!sdl.window) return;
    int want = force_visible || !ega_screen.text_mode;
    if (want != sdl.visible) {
        if (want) SDL_ShowWindow(sdl.window);
        else SDL_HideWindow(sdl.window);
        sdl.visible = want;
        sdl.presented = 0;   // a window shown again has no picture yet
    }
    if (want && raise_when_shown) {
        SDL_RaiseWindow(sdl.window);
        raise_when_shown = 0;
    }
    if (!want) return;
    int force = sdl.stale;
    sdl.stale = 0;
    render(force);
}

// Set once a program of the lab has said that there is no sound, so that the programs it
// starts do not say it again.
#define sound_said_env "KELVO_NO_SOUND_SAID"

// Opens the audio device. The sound libraries below SDL write their own complaints to standard
// error while they look for a device (ALSA: a line for every card it cannot find); on a machine
// without sound that would greet the user at every start, so they write into nothing here, and
// the program says once, in one line, that it has no sound.
static void open_audio(void) {
    SDL_AudioSpec want, have;
    memset(&want, 0, sizeof want);
    want.freq = audio_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    int ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
             (sdl.audio = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0)) != 0;
    fflush(stderr);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    if (ok) {
        SDL_PauseAudioDevice(sdl.audio, 0);
        return;
    }
    sdl.audio_failed = 1;  // no sound, but the tone still lasts its duration
    if (!SDL_getenv(sound_said_env)) {
        fprintf(stderr, "%s: no sound (%s); the tones are left out\n", pc_program_name(), SDL_GetError());
        setenv(sound_said_env, "1", 1);
    }
}

static void sdl_tone(int frequency, int duration) {
    if (!sdl.window || sdl.audio_failed || frequency <= 0 || duration <= 0) return;
    if (!sdl.audio) open_audio();
    if (!sdl.audio) return;
    static int16_t samples[audio_rate];  // up to one second per queue call
    long total = (long)audio_rate * duration / 1000;
    double period = (double)audio_rate / frequency;
    SDL_ClearQueuedAudio(sdl.audio);
    long done = 0;
    while (done < total) {
        long n = total - done < (long)audio_rate ? total - done : (long)audio_rate;
        for (long i = 0; i < n; i++) {
            double phase = (double)(done + i) / period;
            samples[i] = (int16_t)((phase - (long)phase) < 0.5 ? tone_volume : -tone_volume);
        }
        SDL_QueueAudio(sdl.audio, samples, (Uint32)(n * sizeof samples[0]));
        done += n;
    }
}

// The program moved its pointer: the window's pointer goes there, and that is where the user's
// pointer is from now on.
static void sdl_warp(int x, int y) {
    if (!sdl.window) return;
    int wx, wy;
    to_window(x, y, &wx, &wy);
    if (warp_window_pointer(wx, wy)) held_outside = 0;
}

int window_hand_over(window_place* place) {
    if (!sdl.window) return 0;
    place_of_window(place);
    SDL_HideWindow(sdl.window);
    sdl.visible = 0;
    sdl.presented = 0;
    return 1;
}

void window_take_back(const window_place* place) {
    if (!sdl.window) return;
    take_place(place);
    raise_when_shown = 1;
}

const present_ops present_window = {
    sdl_open, sdl_close, sdl_pump, sdl_show, sdl_tone, sdl_warp,
};
