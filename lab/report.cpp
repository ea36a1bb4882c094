// The printed report of a decision: lab.prn in code page 866 with CR LF line ends, and lab.txt,
// the same in UTF-8 with LF line ends. Called by the goal run.
#include "lab/report.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/cp866.h"
#include "base/out_file.h"
#include "lab/lab.h"
#include "lab/results_screen.h"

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
    const float* d = decision;
    add(&r, "Доход фермеров                           :  %8.2f %% от максим\n",
        (double)(d[0] * income_scale));
    add(&r, "Прибыль бизнесменов                      :  %8.2f %% от максим\n",
        (double)(d[1] * profit_percent));
    add(&r, "Заболеваемость в городе                  :  %8.2f на 10 тыс чел\n", (double)d[2]);
    for (int i = 0; i < 62; i++) r += "─";
    r += "\n";
    add(&r, "Попуск воды через дамбу          :  %.2f куб.м/с\n", (double)d[10]);
    r += "──────────────────────  Нижняя зона ────  Верхняя зона ───────\n";
    add(&r, "Сбор зерна            %8.2f      %13.2f тыс. тонн    \n", (double)d[5], (double)d[4]);
    add(&r, "Продуктивность        %8.2f      %13.2f тыс.тонн/га\n", (double)(d[5] / set_area_lower),
        (double)(d[4] / set_area_upper));
    add(&r, "Вода для орошения     %8.2f      %13.2f миллионов куб.м\n", (double)d[7], (double)d[6]);
    add(&r, "Удобрения             %8.2f      %13.2f тонн\n", (double)(d[9] * 1000.0f),
        (double)(d[8] * 1000.0f));
    r += "──────────────  Распределение площадей (тыс.га) ───────────────\n";
    for (int t = 1; t <= 9; t++)
        add(&r, "    %1d           %14.2f     %14.2f\n", t, (double)d[23 + t], (double)d[14 + t]);
    add(&r, "Суммарн.площадь:%14.2f     %14.2f\n", (double)set_area_lower, (double)set_area_upper);
    return r;
}

// Writes text to path through a temporary file; crlf turns every LF into CR LF, cp866 converts
// from UTF-8. Result 0 or -1.
static int write_one(const char* path, const std::string& text, int cp866_form, int crlf)
{
    out_file of;
    FILE* f = out_open(&of, path, "wb");
    if (!f) return -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (cp866_form) {
            std::vector<char> buf(line.size() + 1);
            cp866_from_utf8(line.c_str(), buf.data(), buf.size());
            line = buf.data();
        }
        line += crlf ? "\r\n" : "\n";
        fwrite(line.data(), 1, line.size(), f);
        start = end + 1;
    }
    return out_commit(&of) == 0 ? 0 : -1;
}

int16_t write_report(const float* values)
{
    if (values != decision) memcpy(decision, values, sizeof decision);
    assess();
    std::string text = report_text();
    if (write_one("lab.prn", text, 1, 1) != 0) return report_no_prn;
    if (write_one("lab.txt", text, 0, 0) != 0) return report_no_txt;
    return report_ok;
}
