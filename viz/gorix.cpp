// gorix4m's run from start to end; see gorix.h.
#include "viz/gorix.h"

#include <stdio.h>
#include <string.h>

#include "platform/pc.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "viz/fonts.h"
#include "viz/main_loop.h"
#include "viz/session.h"
#include "viz/startup.h"

// The title: diamonds round the program's name, its version below.
static void title_screen(void)
{
    char diamonds[28];
    memset(diamonds, 4, 27);
    diamonds[27] = 0;
    gr_setcolor(4);
    gr_setbkcolor(0);
    text_at(10, 260, diamonds);
    text_at(10, 275, "\004   G o r i x - M i n i   \004");
    text_at(10, 290, diamonds);
    gr_setcolor(2);
    text_at(10, 310, "Vers. 4.75M \004 [12-jul-1994]");
}

// The graphics mode: the fixed EGA mode unless /vga asked for the detected one.
static void graphics_start(void)
{
    if (viz.use_detected_mode) {
        gr_start();
        return;
    }
    gr_detect();
    gr_setmode(gr_mode_ega);
    screen_take_limits();
    gr_set16(0);
    kbd_set_modes(0, 0);
}

// The platform's exit hook: the window closed or the key script ran out while the visualizer
// ran. The run ends as if left by Esc: the view settings are written (once). What the run holds
// stays until the next start resets the session (or the caller calls viz_session_reset): the
// platform may hand the run back to a caller whose jump leaves the visualizer's frames, and
// nothing here may free what those frames still point at. The platform forgets a hook once it
// has run it; the flag follows that, because the hook table belongs to the process.
static int hook_registered = 0;

static void end_hook(void)
{
    hook_registered = 0;
    if (viz.view_settings_path) save_view_settings(viz.view_settings_path);
    viz.view_settings_path = 0;
}

// The exit status for what the command line's reading gave.
static int switches_status(int16_t result)
{
    return result == switches_set_unreadable ? gorix_exit_no_set : gorix_exit_bad_command;
}

int gorix_main(int argc, char** argv)
{
    viz_session_reset();
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "/vga") == 0) viz.use_detected_mode = 1;
    graphics_start();
    gr_clear();
    if (load_viz_fonts() != 0) {
        gr_end();
        viz_session_reset();
        return gorix_exit_no_font;
    }
    select_viz_font(viz_font_main);
    gr_setrop(rop_replace);
    title_screen();
    if (!hook_registered && pc_at_exit(end_hook) == 0) hook_registered = 1;
    int status = gorix_exit_ok;
    const int16_t switches = parse_switches(argc, argv);
    if (switches != switches_ok) {
        printf("Invalid Data\n");
        fflush(stdout);
        beep(200, 100);
        beep(50, 300);
        status = switches_status(switches);
    } else if (run_viewer() != 0) {
        status = gorix_exit_no_set;
    }
    if (viz.view_settings_path) save_view_settings(viz.view_settings_path);
    gr_end();
    viz_session_reset();   // also clears the path: the exit hook has nothing left to do
    return status;
}
