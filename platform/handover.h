// The window handed from one program to the next: while the lab runs the visualizer, the lab's
// window hides and the visualizer's window opens in its place, with its size and full-screen
// state; when the visualizer ends the lab's window comes back where the visualizer's was.
// The geometry travels in the environment (handover_env) and back through a pipe whose
// descriptor the environment names (handover_fd_env). Used by child.cpp and the window
// presenter; headless runs have no window and hand nothing over.
#ifndef KELVO_PLATFORM_HANDOVER_H
#define KELVO_PLATFORM_HANDOVER_H

// "X,Y,W,H,F": the window's position and size in desktop pixels and F 1 for full screen.
#define handover_env "KELVO_WINDOW"
// The descriptor to which the next program writes its window's geometry when it closes it.
#define handover_fd_env "KELVO_WINDOW_FD"

enum { handover_text_size = 64 };   // room for one geometry text

// A window's place on the desktop.
struct window_place {
    int x, y, w, h;   // position and size of the window (not full screen)
    int full;         // 1 when it was full screen
};

// Formats place as the geometry text into text (handover_text_size bytes).
void handover_format(const window_place* place, char* text);
// Reads a geometry text. Result 1 when it is one (sizes positive), 0 otherwise.
int handover_parse(const char* text, window_place* place);

// Hides the program's window and gives its place. Result 1, or 0 when there is no window.
int window_hand_over(window_place* place);
// Moves the hidden window to place; it shows again when the screen is next presented.
void window_take_back(const window_place* place);

#endif
