// The lab's language (lang.h): the table of the texts the lab shows, each in Russian and in
// English. The English forms of texts drawn over a background at a fixed place are padded to the
// Russian length, so that they paint the same cells; formats keep their conversions.
#include "lab/lang.h"

#include <stdlib.h>
#include <string.h>

#include <string>

// Chooses between the Russian and the English form of what the lab shows and of the data files it
// opens. One flag, set once from the environment, steers two lookups: one maps a displayed text
// through a table, the other maps a file name through a short list and then a naming pattern. Both
// hand the caller's own pointer straight back while the flag is 0. The flag has to be set before
// the first lookup, because callers such as main_menu_create keep the texts they get; main
// therefore calls lang_init ahead of everything that draws.
int16_t lab_english = 0;

// The Russian string is the search key and must match the literal in the calling code byte for
// byte, including leading and trailing spaces and a final \n. Changing a text at its call without
// changing it here makes the lookup miss, and the Russian form then shows in an English run. Both
// columns are UTF-8; callers convert with cp866 after the lookup, since a converted string would
// match no key. A format must take the same arguments in the same order in both columns, because
// the caller passes one argument list for either. Padding example: "Площадь:" has 8 characters, so
// "Area:" gets three leading spaces.
const lang_pair lang_table[] = {
    {"          К Е Л Ь В О",
     "          K E L V O"},
    {"    Поиск компромиссного варианта",
     "   The search for a compromise"},
    {" экономической специализации региона",
     " in a region's economic specialisation"},
    {" Л а б о р а т о р н а я    р а б о т а  ",
     "     L a b o r a t o r y    w o r k      "},
    {" Д О   С В И Д А Н И Я ! ",
     "   G O O D B Y E !       "},
    {"  Информация о работе ",
     "  Information "},
    {"  Ввод исходных данных ",
     "  Enter the data "},
    {"  Анализ показателей ",
     "  Analyse the criteria "},
    {"  Просмотр решения ",
     "  View the decision "},
    {"  Выход ",
     "  Exit "},
    {"Нажмите любую клавишу",
     "Press any key"},
    {"Выберите пункт с помощью ↑↓ и нажмите Enter",
     "Choose an item with ↑↓ and press Enter"},
    {"Выберите пункт с помощью ↑↓ и нажмите Enter      Esc = Главное меню",
     "Choose an item with ↑↓ and press Enter      Esc = Main menu"},
    {"PgDn,Enter = Листание вперед; Esc = Выход",
     "PgDn,Enter = Next page; Esc = Close"},
    {"PgDn,Enter = Листание вперед; PgUp = Листание назад; Esc = Выход",
     "PgDn,Enter = Next page; PgUp = Previous page; Esc = Close"},
    {"PgUp = Листание назад; Esc = Выход",
     "PgUp = Previous page; Esc = Close"},
    {"Ждите окончания вычислений",
     "Wait until the computation ends"},
    {" Вступительные замечания ",
     " Introduction "},
    {" Экономико-географический очерк ",
     " The region and its economy "},
    {" Карта региона",
     " Map of the region"},
    {" Описание социально-экономической проблемы ",
     " The social and economic problem "},
    {" Метод решения задачи",
     " The method"},
    {" Инструкция по работе",
     " Instructions"},
    {" Задание ",
     " Assignment "},
    {" Пример работы ",
     " A worked example "},
    {"Enter=Вычисления; Tab=Выбор окна; <Число>=Ввод; F1=Помощь",
     "Enter=Compute; Tab=Other field; <Number>=Input; F1=Help"},
    {"Площадь:",
     "   Area:"},
    {"Введите новое значение и нажмите ENTER",
     "Type the new value and press ENTER"},
    {"Расчет множества достижимых значений",
     "Computing the set of attainable values"},
    {"Время счета: ",
     "Time spent:  "},
    {"Начало счета:",
     "Started at:  "},
    {"%2d ч %2d м %2d с ",
     "%2d h %2d m %2d s "},
    {"Ошибка в LP-системе",
     "Error in the LP system"},
    {"Множество не построено:",
     "The set was not computed:"},
    {"Множество не записано:",
     "The set was not written:"},
    {"файл outputr9.chs не создан",
     "the file outputr9.chs was not made"},
    {"       В Н И М А Н И Е  !",
     "       A T T E N T I O N  !"},
    {"Значения показателей не были зафиксированы ",
     "  The criterion values were not fixed   "},
    {"Множество outputr9.chs не прочитано",
     "The set outputr9.chs cannot be read"},
    {"Мало памяти",
     "Not enough memory"},
    {"или не имеет вершин",
     "or has no vertices"},
    {"Доход фермеров во множестве",
     "The farmers' income in the set"},
    {"не бывает положительным",
     "is never positive"},
    {"Нет шаблона outputr9.mc0",
     "No description template"},
    {"или он короче 11 строк",
     "or it is shorter than 11 lines"},
    {"Строки шаблона outputr9.mc0",
     "The description template's lines"},
    {"или масштаба слишком длинны",
     "or the scale are too long"},
    {"Не удалось записать outputr9.mcd",
     "outputr9.mcd could not be written"},
    {"а в outputr9.chs их %d",
     "but outputr9.chs has %d"},
    {"Множество должно иметь три критерия,",
     "The set must have three criteria,"},
    {"Программа gorix4m не найдена",
     "The program gorix4m was not found"},
    {"рядом с программой kelvo",
     "beside the program kelvo"},
    {"Программу gorix4m не удалось запустить",
     "The program gorix4m could not be started"},
    {"В fix_file.dat нет трех чисел",
     "fix_file.dat does not hold three numbers"},
    {"gorix4m завершилась аварийно (%d)",
     "gorix4m ended abnormally (%d)"},
    {"gorix4m завершилась с кодом %d",
     "gorix4m ended with status %d"},
    {"Идет расчет решения",
     "Computing the decision"},
    {"Решение для этих значений не найдено:",
     "No decision for these values:"},
    {"Не удалось записать отчет lab.prn",
     "The report lab.prn could not be written"},
    {"Не удалось записать отчет lab.txt",
     "The report lab.txt could not be written"},
    {"Технологии:",
     "Technologies:"},
    {" Прибыль бизнесменов = %.1f (%%) ",
     " Businessmen's profit = %.1f (%%) "},
    {"Заболеваемость = %.1f",
     "Morbidity = %.1f"},
    {" Возникновение социальной напряженности среди фермеров   ",
     " Tension is growing among the farmers                    "},
    {" призывы фермеров переизбрать Думу. ",
     " calling for a new council.         "},
    {" Возникновение конфликта фермеров с властями, ",
     " The farmers clash with the authorities,      "},
    {" Возникновение социальной напряженности среди бизнесменов   ",
     " Tension is growing among the businessmen                   "},
    {" требования бизнесменов переизбрать Думу. ",
     " demanding a new council.                 "},
    {" Возникновение конфликта бизнесменов с властями,  ",
     " The businessmen clash with the authorities,      "},
    {" Возникновение социальной напряженности в городе  ",
     " Tension is growing in the city                   "},
    {" Сильное недовольство горожан условиями жизни.    ",
     " The city is strongly discontented with life.     "},
    {" призывы горожан переизбрать Думу. ",
     " calls for a new council.          "},
    {" Социальные волнения в городе из-за условий жизни,",
     " Unrest in the city over its living conditions,   "},
    {" Вы - хороший политик.                  ",
     " You are a good politician.             "},
    {" Найдено хорошее компромиссное решение. ",
     " A good compromise has been found.      "},
    {"Доход фермеров                           :  %8.2f %% от максим\n",
     "Farmers' income                          :  %8.2f %% of max.\n"},
    {"Прибыль бизнесменов                      :  %8.2f %% от максим\n",
     "Businessmen's profit                     :  %8.2f %% of 10 mln\n"},
    {"Заболеваемость в городе                  :  %8.2f на 10 тыс чел\n",
     "Morbidity in the city                    :  %8.2f per 10 thousand\n"},
    {"Попуск воды через дамбу          :  %.2f куб.м/с\n",
     "Release through the dam          :  %.2f m3/s\n"},
    {"──────────────────────  Нижняя зона ────  Верхняя зона ───────\n",
     "──────────────────────  Lower zone ─────  Upper zone ─────────\n"},
    {"Сбор зерна            %8.2f      %13.2f тыс. тонн    \n",
     "Grain harvest         %8.2f      %13.2f thousand t   \n"},
    {"Продуктивность        %8.2f      %13.2f тыс.тонн/га\n",
     "Yield                 %8.2f      %13.2f thousand t/ha\n"},
    {"Вода для орошения     %8.2f      %13.2f миллионов куб.м\n",
     "Irrigation water      %8.2f      %13.2f million m3\n"},
    {"Удобрения             %8.2f      %13.2f тонн\n",
     "Fertiliser            %8.2f      %13.2f t\n"},
    {"──────────────  Распределение площадей (тыс.га) ───────────────\n",
     "──────────────  Land by technology (thousand ha) ──────────────\n"},
    {"Суммарн.площадь:%14.2f     %14.2f\n",
     "Total area:     %14.2f     %14.2f\n"},
};

// Other files see the table only as an array of unknown length, so they cannot apply sizeof to it
// and need this count. It follows the table by itself when entries are added or removed.
const int lang_table_count = (int)(sizeof lang_table / sizeof lang_table[0]);

// Sets the flag on both outcomes, so a repeated call can also switch back to Russian. Texts
// already fetched by callers do not change with it.
void lang_init(void)
{
    // getenv gives null when the variable is not set; the pointer is only compared here and not
    // kept.
    const char* v = getenv("KELVO_LANG");
    // The null test must come before strcmp. The match is exact and case-sensitive: "EN", "en_US"
    // and an empty value all give 0.
    lab_english = v && !strcmp(v, "en") ? 1 : 0;
}

// Scans the table from the top and returns the first exact match, so of two entries with the same
// key the later one would never be used. The result is either a string literal of the table or the
// caller's own pointer, and the caller must not free it.
const char* lang_text(const char* ru)
{
    // In Russian no search is made; a null pointer comes back as null instead of reaching strcmp.
    if (!lab_english || !ru) return ru;
    // The loop takes its bounds from the array type, which is complete here, so it does not need
    // lang_table_count.
    for (const lang_pair& p : lang_table)
        if (!strcmp(p.ru, ru)) return p.en;
    return ru;
}

// Russian name, English name of the data files that have an English form.
static const lang_pair lang_files[] = {
    {"inlabr9.chs", "inlabe9.chs"},
    {"outputr9.mc0", "outpute9.mc0"},
};

// Tries the fixed pairs first, then the chapter pattern. Names are compared whole, so one with a
// directory in front would match neither.
const char* lang_file(const char* name)
{
    // One buffer serves all calls: a later call that gets as far as filling it overwrites the
    // earlier result. Use or copy the name before asking for another, as lab_run does by passing
    // each result straight to page.
    static std::string shown;
    // A null name must leave here, since strcmp and the string assignment below cannot take one.
    if (!lab_english || !name) return name;
    for (const lang_pair& p : lang_files)
        if (!strcmp(p.ru, name)) return p.en;
    // kelvo_rN.txt: the chapters, introductions, help and closing of the course unit.
    shown = name;
    // The 12 characters are "kelvo_r" (0 to 6), one free character (7) and ".txt" (8 to 11). Thus
    // kelvo_ra.txt becomes kelvo_ea.txt, while kelvo_r10.txt, with 13, stays as it is. The length
    // test comes first because compare throws when its start lies beyond the end of a shorter
    // name.
    if (shown.size() == 12 && shown.compare(0, 7, "kelvo_r") == 0 && shown.compare(8, 4, ".txt") == 0) shown[6] = 'e';
    // A name that fits no rule also returns from here, as an unchanged copy in the shared buffer.
    return shown.c_str();
}
