// The information section: a list menu of chapters over the cyan screen; each chapter is a
// text file shown by the pager, one is the region's map. Run by main_dispatch for main menu
// item 0; info_link also serves the data entry's F1.
#include "lab/info_section.h"

#include "lab/lab.h"
#include "lab/lang.h"
#include "lab/picture.h"
#include "lab/text_pager.h"
#include "menu/lmenu.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "base/cp866.h"

// The text file of each item (null: the map); the last one is the data entry's help.
static const char* const info_files[info_chapters + 1] = {
    "kelvo_r1.txt", "kelvo_r2.txt", 0, "kelvo_r3.txt", "kelvo_r4.txt",
    "kelvo_r5.txt", "kelvo_r6.txt", "kelvo_r7.txt", "kelvo_r8.txt",
};

int16_t info_link(int16_t item, int16_t key)
{
    if (key == key_esc) return menu_answer_end;
    if (key != key_enter || item < 0 || item > info_chapters) return menu_answer_go_on;
    if (!info_files[item]) {
        show_picture("zq1011", 0, 0);
        // The map fills the screen; the help bar over its bottom says how to leave it.
        hint_bar(cp866(lang_text("Нажмите любую клавишу")));
        key_read();
        return menu_answer_end;
    }
    return text_pager(lang_file(info_files[item]));
}

void info_section(void)
{
    static const char* texts[info_chapters];
    texts[0] = cp866(lang_text(" Вступительные замечания "));
    texts[1] = cp866(lang_text(" Экономико-географический очерк "));
    texts[2] = cp866(lang_text(" Карта региона"));
    texts[3] = cp866(lang_text(" Описание социально-экономической проблемы "));
    texts[4] = cp866(lang_text(" Метод решения задачи"));
    texts[5] = cp866(lang_text(" Инструкция по работе"));
    texts[6] = cp866(lang_text(" Задание "));
    texts[7] = cp866(lang_text(" Пример работы "));
    // A new record on every entry: the highlight starts on the first chapter each time.
    lmenu menu = {};
    if (!lmenu_init(lmenu_vertical, &menu, 120, 100, info_chapters, info_chapters, 0, 0, texts,
                    lab.font, info_link))
        return;
    menu_colors(&menu, 7, 1, 4, 14);
    menu_return_keys(&menu, 1);
    for (;;) {
        fill_box(0, 0, 639, 330, 3);
        lmenu_draw(&menu);
        menu_frame(&menu, 1);
        hint_bar(cp866(lang_text("Выберите пункт с помощью ↑↓ и нажмите Enter      Esc = Главное меню")));
        int16_t r = lmenu_run(&menu);
        gr_clear();
        if (r == key_esc) return;
    }
}
