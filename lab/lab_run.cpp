// The lab program's spine: start-up, title screen, introduction texts, main menu loop, closing
// text and farewell box. Called by kelvo's main between the platform's start and stop.
#include "lab/lab_run.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "lab/lab.h"
#include "lab/lang.h"
#include "lab/main_menu.h"
#include "lab/picture.h"
#include "lab/text_pager.h"
#include "menu/chmenu.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "base/cp866.h"

static void title_screen(void)
{
    fill_box(0, 0, 639, 325, 7);
    gr_setcolor(4);
    gr_setbkcolor(7);
    fill_box(80, 10, 540, 30, 2);
    fill_box(80, 285, 540, 305, 2);
    show_picture("zq1012", 160, 85);
    select_font(lab.font);
    gr_setcolor(9);
    gr_setbkcolor(7);
    text_at(150, 40, cp866(lang_text("          К Е Л Ь В О")));
    text_at(150, 55, cp866(lang_text("    Поиск компромиссного варианта")));
    text_at(150, 68, cp866(lang_text(" экономической специализации региона")));
    gr_setcolor(0);
    gr_setbkcolor(7);
    text_at(150, 265, cp866(lang_text(" Л а б о р а т о р н а я    р а б о т а  ")));
    hint_bar(cp866(lang_text("Нажмите любую клавишу")));
    key_read();
    key_flush();
}

static void page(const char* file, int16_t bottom)
{
    fill_box(0, 0, 639, bottom, 3);
    text_pager(file);
    key_flush();
}

static void main_loop(void)
{
    for (;;) {
        fill_box(0, 0, 639, 325, 12);
        chmenu_draw(&lab.main_menu);
        gr_setcolor(4);
        gr_setbkcolor(7);
        menu_frame(&lab.main_menu, 1);
        hint_bar(cp866(lang_text("Выберите пункт с помощью ↑↓ и нажмите Enter")));
        int16_t r = chmenu_run(&lab.main_menu);
        // A stage that cannot go on ends the lab at once, the screen as the stage left it.
        if (lab.fatal) return;
        gr_clear();
        if (r == item_exit) return;
    }
}

// The wipe's 66 steps, each shown for this long: about half a second in all, the time it took
// on the machines the lab was written for (headless it costs no real time).
const int16_t farewell_step_ms = 7;

static void farewell(void)
{
    gr_clear();
    fill_box(150, 120, 500, 250, 2);
    gr_setcolor(15);
    gr_setbkcolor(2);
    text_at(225, 160, cp866(lang_text(" Д О   С В И Д А Н И Я ! ")));
    pause_ms(farewell_step_ms);
    // The box is wiped from its edges inwards, every step shown.
    gr_setcolor(0);
    gr_setbkcolor(0);
    for (int16_t top = 120, bottom = 250; top <= bottom; top++, bottom--) {
        gr_moveto(150, top);
        gr_lineto(500, top);
        gr_moveto(150, bottom);
        gr_lineto(500, bottom);
        pause_ms(farewell_step_ms);
    }
}

int lab_run(void)
{
    lab_reset();
    // The lab always works in EGA 640 x 350 and does not look at the adapter detection. A
    // missing driver is not reported: the lab then runs on with an empty screen.
    gr_setmode(gr_mode_ega);
    screen_take_limits();
    gr_set16(0);
    kbd_set_modes(0, 0);
    key_demo_clear();
    errno = 0;
    lab.font = load_file("ega.fnt");
    if (!lab.font) {
        int e = errno;
        gr_end();
        // The screen says nothing; a user who started the lab elsewhere needs to learn where.
        char dir[4096];
        if (!getcwd(dir, sizeof dir)) strcpy(dir, "?");
        fprintf(stderr, "kelvo: cannot load the font ega.fnt from the current directory %s: %s "
                        "(start kelvo in the directory that holds its files)\n",
                dir, e ? strerror(e) : "not a font file");
        return lab_exit_fatal;
    }
    gr_clear();
    select_font(lab.font);
    gr_setrop(rop_replace);
    picture_mode();
    title_screen();
    page(lang_file("kelvo_ra.txt"), 328);
    page(lang_file("kelvo_rb.txt"), 328);
    if (!main_menu_create(lab.font)) {
        gr_end();
        return lab_exit_fatal;
    }
    main_loop();
    if (lab.fatal) {
        gr_end();
        fprintf(stderr, "kelvo: %s\n", lab.fatal);
        return lab_exit_fatal;
    }
    lab_closing();
    return lab_exit_ok;
}

void lab_closing(void)
{
    page(lang_file("kelvo_r9.txt"), 325);
    farewell();
    gr_end();
}
