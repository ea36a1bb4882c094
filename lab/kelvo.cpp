// kelvo, the lab program: takes its directory for itself, starts the platform, runs the lab and
// ends the platform.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "base/cp866.h"
#include "base/dir_lock.h"
#include "lab/lab_run.h"
#include "lab/lang.h"
#include "lab/picture.h"
#include "platform/pc.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"

// Another lab works in this directory: say so on the screen (with ega.fnt, when it can be read)
// and wait for a key. No file is written.
static void busy_screen(const lock_holder* h)
{
    gr_setmode(gr_mode_ega);
    const void* font = load_file("ega.fnt");
    if (font) {
        gr_clear();
        select_font(font);
        gr_setrop(rop_replace);
        fill_box(0, 0, 639, 325, 3);
        fill_box(100, 90, 540, 230, 12);
        gr_setcolor(15);
        gr_setbkcolor(12);
        text_at(130, 100, cp866(lang_text("       В Н И М А Н И Е  !")));
        text_at(120, 130, cp866(lang_text("В этой папке уже идет лабораторная работа")));
        char who[96];
        if (h->pid > 0 && h->host[0])
            snprintf(who, sizeof who, cp866(lang_text("(процесс %ld на %s).")), h->pid, h->host);
        else if (h->pid > 0)
            snprintf(who, sizeof who, cp866(lang_text("(процесс %ld).")), h->pid);
        else
            snprintf(who, sizeof who, "%s", cp866(lang_text("другой программы.")));
        who[60] = 0;
        text_at(120, 150, who);
        text_at(120, 180, cp866(lang_text("Запустите работу в другой папке")));
        text_at(120, 195, cp866(lang_text("(kelvo --dir ПАПКА).")));
        hint_bar(cp866(lang_text("Нажмите любую клавишу")));
        key_read();
    }
    gr_end();
}

int main(void)
{
    // A write beyond the file-size limit then fails as a write, with the lab's message for a
    // file it cannot write, instead of ending the lab with a half-written temporary file.
    signal(SIGXFSZ, SIG_IGN);
    // The language first: a lab turned away says so in it.
    lang_init();
    // Before any file of the directory is touched: two labs in one directory would mix their
    // results.
    lock_holder holder;
    int lock = lock_take(".", &holder);
    if (lock == lock_failed)
        fprintf(stderr, "kelvo: cannot lock the lab directory (%s): %s; a second lab started here "
                        "would not be stopped\n", lock_file_name, strerror(errno));
    int status = pc_start("kelvo");
    if (lock == lock_busy) {
        char dir[4096];
        if (!getcwd(dir, sizeof dir)) strcpy(dir, ".");
        fprintf(stderr, "kelvo: the directory %s is in use by another kelvo", dir);
        if (holder.pid > 0) fprintf(stderr, " (process %ld%s%s)", holder.pid, holder.host[0] ? " on " : "",
                                    holder.host);
        fprintf(stderr, "; start this lab in a directory of its own (kelvo --dir DIR)\n");
        if (status == 0) {
            busy_screen(&holder);
            pc_stop();
        }
        return lab_exit_fatal;
    }
    if (status != 0) return status;
    // The temporary files of a run that was killed while writing.
    if (lock == lock_taken) lock_sweep_temporaries(".");
    status = lab_run();
    pc_stop();
    return status;
}
