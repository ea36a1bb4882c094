// The lab's main menu and its dispatcher: which stages an item runs and which items they open.
// Called by the lab's spine (lab_run).
#include "lab/main_menu.h"

#include <string.h>

#include "lab/data_entry.h"
#include "lab/lab.h"
#include "lab/goal_run.h"
#include "lab/info_section.h"
#include "lab/lang.h"
#include "lab/results_screen.h"
#include "lab/set_run.h"
#include "screen/keyboard.h"
#include "base/cp866.h"

static const char* main_texts[main_items];
static const uint8_t main_open[main_items] = {1, 1, 0, 0, 1};

int16_t main_menu_create(const void* font)
{
    main_texts[item_info] = cp866(lang_text("  Информация о работе "));
    main_texts[item_entry] = cp866(lang_text("  Ввод исходных данных "));
    main_texts[item_analysis] = cp866(lang_text("  Анализ показателей "));
    main_texts[item_results] = cp866(lang_text("  Просмотр решения "));
    main_texts[item_exit] = cp866(lang_text("  Выход "));
    memset(&lab.main_menu, 0, sizeof lab.main_menu);
    if (!chmenu_init(&lab.main_menu, main_c0, main_l0, main_c1, main_items, item_info, main_texts,
                     main_open, font, main_dispatch))
        return 0;
    menu_return_keys(&lab.main_menu, 0);
    return 1;
}

// The goal run and what follows it (items 1 and 2).
static void analysis(void)
{
    if (goal_run() == 1) {
        lab.main_menu.icur = item_results;
        chmenu_enable(&lab.main_menu, item_results, 1);
    }
    results_screen();
}

int16_t main_dispatch(int16_t item, int16_t key)
{
    if (key != key_enter) return menu_answer_go_on;
    key_flush();
    switch (item) {
    case item_info:
        info_section();
        break;
    case item_entry:
        data_entry();
        if (lab.entry_last_key == 'M' || lab.entry_last_key == 'm') return menu_answer_end;
        key_flush();
        chmenu_enable(&lab.main_menu, item_entry, 1);
        chmenu_enable(&lab.main_menu, item_analysis, 0);
        chmenu_enable(&lab.main_menu, item_results, 0);
        // Without a usable set the goal run has nothing to show: items 2 and 3 stay closed.
        if (set_run() != set_run_written) break;   // set_run_fatal: the lab ends (lab.fatal)
        chmenu_enable(&lab.main_menu, item_analysis, 1);
        lab.main_menu.icur = item_analysis;
        analysis();
        break;
    case item_analysis:
        analysis();
        break;
    case item_results:
        results_screen();
        break;
    default:
        break;
    }
    return menu_answer_end;
}
