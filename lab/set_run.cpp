// The attainable-set run: reads the regional model with the entered areas, drives the
// approximation by reverse communication, one LP per direction it asks for, shows the start
// and computing time in a box, and writes the set. Run by main_dispatch after the data entry.
#include "lab/set_run.h"

#include <stdio.h>

#include "approx/approx.h"
#include "lab/lab.h"
#include "lab/lang.h"
#include "lab/picture.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "platform/bios.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "setfile/set_compute.h"
#include "setfile/set_read.h"
#include "setfile/set_write.h"
#include "base/cp866.h"

static const char set_input[] = "inlabr9.chs";
static const char set_output[] = "outputr9.chs";
// Results, goal, report and view settings of an earlier run. lab.txt is the report's copy and
// goes with it: left alone it would describe a set that no longer exists.
static const char* const earlier_files[] = {"outputr9.chs", "fix_file.dat", "lab.prn", "lab.txt",
                                            "media.dat"};

// Ends the run on a failure the lab cannot go on from. Result set_run_fatal.
static int16_t fatal(const char* what)
{
    lab.fatal = what;
    return set_run_fatal;
}

int16_t set_run_usable(int16_t state)
{
    return state == approx_over || state == approx_top_limit || state == approx_not_bodily;
}

// Hours, minutes and seconds at (365, y) in white on the box's blue.
static void show_time(int16_t y, int h, int m, int s)
{
    char text[48];
    snprintf(text, sizeof text, cp866(lang_text("%2d ч %2d м %2d с ")), h, m, s);
    gr_setcolor(15);
    gr_setbkcolor(1);
    text_at(365, y, text);
}

// The computing time from the timer ticks, which keep growing across midnight.
static void show_elapsed(uint32_t start_ticks)
{
    uint64_t seconds = (uint64_t)(bios_ticks() - start_ticks) * 65536u / 1193182u;
    show_time(140, (int)(seconds / 3600 % 24), (int)(seconds / 60 % 60), (int)(seconds % 60));
}

// A red box under the computing box with what went wrong, until a key.
static void no_set_message(const char* heading, const char* text)
{
    fill_box(130, 165, 490, 212, 4);
    frame_box(130, 165, 490, 212, 0, 15);
    gr_setcolor(14);
    gr_setbkcolor(4);
    text_at(140, 172, heading);
    gr_setcolor(15);
    text_at(140, 190, text);
    beep(300, 100);
    hint_bar(cp866(lang_text("Нажмите любую клавишу")));
    key_flush();
    key_read();
    key_flush();
}

// An LP of the set that cannot be solved: the lab cannot go on. Result set_run_fatal.
static int16_t lp_failure(void)
{
    gr_setcolor(15);
    gr_setbkcolor(1);
    text_at(125, 130, cp866(lang_text("Ошибка в LP-системе")));
    key_flush();
    key_read();
    lp_free();
    approx_free();
    return fatal("the LP of the attainable set cannot be solved");
}

int16_t set_run(void)
{
    polytope.precision = 0.0001f;
    polytope.vertex_limit = 128;
    polytope.progress_level = 0;
    polytope.facet_check = 0;
    polytope.free_spares = 1;
    polytope.approx_language = 0;
    lp_verbosity = 0;
    lp_language = 1;

    for (const char* f : earlier_files) remove(f);

    char data_name[set_data_name_size];
    const char* input = lang_file(set_input);   // the English lab reads its own input set
    static char why[160];                        // kept in lab.fatal until the lab ends
    int16_t state = set_read(input, "lpm", data_name, crit_columns);
    if (state == set_no_memory) {
        snprintf(why, sizeof why, "no memory for the set file %s", input);
        return fatal(why);
    }
    if (state <= 0) {
        snprintf(why, sizeof why, "the set file %s or its model description cannot be read", input);
        return fatal(why);
    }

    fill_box(0, 0, 639, 325, 9);
    for (int16_t t = 0; t < crit_count; t++) approx_direction[t] = 0.0f;
    fill_box(120, 80, 500, 220, 1);
    hint_bar(cp866(lang_text("Ждите окончания вычислений")));

    int16_t m, n, c;
    if (lp_read_model(data_name, &m, &n, &c) != lp_ok) {
        approx_free();
        snprintf(why, sizeof why, "the model data file named by %s cannot be read", input);
        return fatal(why);
    }
    if (rhs_area_lower >= m) {
        lp_free();
        approx_free();
        return fatal("the model has no rows for the land areas");
    }
    lp.rhs[rhs_area_upper] = (double)lab.area_upper;
    lp.rhs[rhs_area_lower] = (double)lab.area_lower;
    if (lp_prepare(m, lp.struct_count, lp.struct_elems) != lp_ok) return lp_failure();

    gr_setcolor(10);
    gr_setbkcolor(1);
    text_at(140, 95, cp866(lang_text("Расчет множества достижимых значений")));
    gr_setcolor(14);
    text_at(140, 140, cp866(lang_text("Время счета: ")));
    clock_time start;
    clock_read(&start);
    uint32_t start_ticks = bios_ticks();
    gr_setcolor(14);
    gr_setbkcolor(1);
    text_at(140, 120, cp866(lang_text("Начало счета:")));
    show_time(120, start.hours, start.minutes, start.seconds);

    state = approx_step(approx_direction, approx_point, state);
    while (state == approx_solve) {
        if (set_compute_round(m, n, c, &state) != lp_optimal) return lp_failure();
        show_elapsed(start_ticks);
    }
    lp_free();

    int16_t result = set_run_none;
    if (!set_run_usable(state)) {
        no_set_message(cp866(lang_text("Множество не построено:")), approx_message(state));
    } else if (set_write(set_output) != set_write_ok) {
        // Whatever stands under the name now is this run's unfinished file.
        remove(set_output);
        no_set_message(cp866(lang_text("Множество не записано:")), cp866(lang_text("файл outputr9.chs не создан")));
    } else {
        result = set_run_written;
        lab.set_area_upper = lab.area_upper;
        lab.set_area_lower = lab.area_lower;
    }
    approx_free();
    beep(100, 100);
    return result;
}
