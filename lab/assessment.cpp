// The assessment of a decision and the text of its report, from the session's decision.
// Used by the report writer and the results screen.
#include "lab/assessment.h"

#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "lab/lab.h"
#include "lab/lang.h"

void assess(void)
{
    float income = lab.decision[0] * lab.income_scale;
    float profit = lab.decision[1] * profit_percent;
    float d = income - profit;
    float ad = fabsf(d);
    lab.farmer_unrest = 0;
    lab.business_unrest = 0;
    int16_t level = ad > gap_level2 ? 2 : ad > gap_level1 ? 1 : 0;
    if (d < 0.0f) lab.farmer_unrest = level;
    else lab.business_unrest = level;
    float m = lab.decision[2];
    lab.city_unrest = m > morbidity_level3 ? 3 : m > morbidity_level2 ? 2 : m > morbidity_level1 ? 1 : 0;
    lab.unrest_total = (int16_t)(lab.farmer_unrest + lab.business_unrest + lab.city_unrest);
}

// One formatted line appended to out. The formats print the percent sign of "% от максим" as
// "%%": the report shows it as a plain character.
static void add(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

static void add(std::string* out, const char* format, ...)
{
    char line[256];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (n < 0) return;
    // A number too large for its column widens the line; it is kept whole.
    if ((size_t)n >= sizeof line) {
        std::vector<char> big((size_t)n + 1);
        va_start(ap, format);
        vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        out->append(big.data(), (size_t)n);
        return;
    }
    out->append(line, (size_t)n);
}

std::string report_text(void)
{
    std::string r;
    const float* d = lab.decision;
    add(&r, lang_text("Доход фермеров                           :  %8.2f %% от максим\n"),
        (double)(d[0] * lab.income_scale));
    add(&r, lang_text("Прибыль бизнесменов                      :  %8.2f %% от максим\n"),
        (double)(d[1] * profit_percent));
    add(&r, lang_text("Заболеваемость в городе                  :  %8.2f на 10 тыс чел\n"), (double)d[2]);
    for (int i = 0; i < 62; i++) r += "─";
    r += "\n";
    add(&r, lang_text("Попуск воды через дамбу          :  %.2f куб.м/с\n"), (double)d[10]);
    r += lang_text("──────────────────────  Нижняя зона ────  Верхняя зона ───────\n");
    add(&r, lang_text("Сбор зерна            %8.2f      %13.2f тыс. тонн    \n"), (double)d[5], (double)d[4]);
    add(&r, lang_text("Продуктивность        %8.2f      %13.2f тыс.тонн/га\n"), (double)(d[5] / lab.set_area_lower),
        (double)(d[4] / lab.set_area_upper));
    add(&r, lang_text("Вода для орошения     %8.2f      %13.2f миллионов куб.м\n"), (double)d[7], (double)d[6]);
    add(&r, lang_text("Удобрения             %8.2f      %13.2f тонн\n"), (double)(d[9] * 1000.0f),
        (double)(d[8] * 1000.0f));
    r += lang_text("──────────────  Распределение площадей (тыс.га) ───────────────\n");
    for (int t = 1; t <= 9; t++)
        add(&r, "    %1d           %14.2f     %14.2f\n", t, (double)d[23 + t], (double)d[14 + t]);
    add(&r, lang_text("Суммарн.площадь:%14.2f     %14.2f\n"), (double)lab.set_area_lower, (double)lab.set_area_upper);
    return r;
}

