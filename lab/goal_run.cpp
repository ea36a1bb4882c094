// The goal run: the model description for the visualizer, the visualizer started on the
// attainable set, the goal it fixes, and the decision for that goal with its report. Run by
// main_dispatch for main menu items 1 and 2.
#include "lab/goal_run.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "approx/polytope.h"
#include "base/cp866.h"
#include "base/in_file.h"
#include "base/out_file.h"
#include "lab/assessment.h"
#include "lab/lab.h"
#include "lab/lang.h"
#include "lab/picture.h"
#include "lab/protocol.h"
#include "lab/report.h"
#include "lab/visualizer.h"
#include "lp/goal_lp.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "platform/child.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "setfile/set_read.h"

const char* const visualizer_args[7] = {visualizer_name, "/s1outputr9", "/p123", "/x",
                                        "/mmedia.dat", "/r", 0};

// The regional model's rows whose right-hand sides take the land areas, and the decision's
// columns: the model must have at least these.
enum { model_rows_needed = rhs_area_lower + 1, range_cap = 5 };

// The criteria's better signs: income and profit are to grow, morbidity to fall.
static const float better_signs[lab_criteria] = {1.0f, 1.0f, -1.0f};

// One line of a text file with its line break, up to the longest a template line may be with
// room to spare (a longer one is refused after the reading). Result 1, 0 at the end of the
// file, -1 for a line beyond that: the rest of the file is not read.
static int read_line(FILE* f, std::string* line)
{
    char buf[template_line_max + 16];
    long n = in_line(f, buf, sizeof buf);
    line->assign(buf, n > 0 ? (size_t)n : 0);
    return n > 0 ? 1 : n == in_end ? 0 : -1;
}

int16_t make_mcd(float scale)
{
    FILE* in = in_open(lang_file(goal_template_file), "rb");
    if (!in) return mcd_no_template;
    std::vector<std::string> lines;
    std::string line;
    int got = 0;
    while ((int)lines.size() < template_lines && (got = read_line(in, &line)) > 0) lines.push_back(line);
    fclose(in);
    if (got < 0) return mcd_long_line;
    if ((int)lines.size() < template_lines) return mcd_no_template;
    for (const std::string& l : lines) {
        size_t text = l.find_first_of("\r\n");
        if ((text == std::string::npos ? l.size() : text) > (size_t)template_line_max)
            return mcd_long_line;
    }
    // Line 4 loses its line break (CR LF or LF) and gets the scale in its place.
    std::string& four = lines[template_scale_line];
    size_t cut = four.find_first_of("\r\n");
    std::string eol = cut == std::string::npos ? "\n" : four.substr(cut);
    if (cut != std::string::npos) four.erase(cut);
    char number[64];
    int n = snprintf(number, sizeof number, "  %f", (double)scale);
    if (n < 0 || (size_t)n >= sizeof number || four.size() + (size_t)n > template_line_max + 1)
        return mcd_long_line;
    four += number;
    four += eol;

    out_file of;
    FILE* out = out_open(&of, lang_file(goal_description_file), "wb");
    if (!out) return mcd_no_write;
    for (const std::string& l : lines) fwrite(l.data(), 1, l.size(), out);
    return out_commit(&of) == 0 ? mcd_ok : mcd_no_write;
}

int16_t goal_file_read(const char* path, float* goal, int k)
{
    FILE* f = in_open(path, "r");
    if (!f) return goal_read_none;
    float values[approx_max_criteria];
    int ok = k > 0 && k <= approx_max_criteria;
    for (int t = 0; ok && t < k; t++)
        ok = fscanf(f, "%f", &values[t]) == 1 && isfinite(values[t]);
    fclose(f);
    if (!ok) return goal_read_bad;
    memcpy(goal, values, sizeof(float) * (size_t)k);
    return goal_read_ok;
}

// The warning box: a heading, one or two lines (code page 866), a low beep and one key, with
// the key hint in the help bar. A white edge sets it off from the light red main menu behind.
static void warning_box(const char* line1, const char* line2)
{
    hint_bar(cp866(lang_text("Нажмите любую клавишу")));
    fill_box(120, 80, 500, 220, 12);
    frame_box(120, 80, 500, 220, 0, 15);
    gr_setcolor(15);
    gr_setbkcolor(12);
    text_at(150, 85, cp866(lang_text("       В Н И М А Н И Е  !")));
    text_at(130, 110, line1);
    if (line2 && *line2) text_at(130, 130, line2);
    beep(300, 100);
    key_read();
}

// Fails the run with a warning box over whatever the screen shows; the result of goal_run then.
static int16_t refuse(const char* line1, const char* line2 = 0)
{
    warning_box(line1, line2);
    return 0;
}

// The set's criterion ranges and the model description for the visualizer; the data file's
// name and the criteria's columns for the goal LP. Result 1, or 0 after a warning box.
static int prepare_set(char* data_name)
{
    float minima[range_cap], maxima[range_cap];
    int16_t r = set_ranges(goal_set_file, minima, maxima, range_cap);
    if (r != set_ranges_ok)
        return refuse(cp866(lang_text("Множество outputr9.chs не прочитано")),
                      r == set_ranges_memory ? cp866(lang_text("Мало памяти")) : cp866(lang_text("или не имеет вершин")));
    // The income scale is 100 / the income maximum: a maximum that is not positive leaves no
    // per cent scale to show income on.
    if (!(maxima[0] > 0.0f) || !isfinite(maxima[0]) || !isfinite(100.0f / maxima[0]))
        return refuse(cp866(lang_text("Доход фермеров во множестве")), cp866(lang_text("не бывает положительным")));
    int16_t m = make_mcd(100.0f / maxima[0]);
    if (m == mcd_no_template)
        return refuse(cp866(lang_text("Нет шаблона outputr9.mc0")), cp866(lang_text("или он короче 11 строк")));
    if (m == mcd_long_line)
        return refuse(cp866(lang_text("Строки шаблона outputr9.mc0")), cp866(lang_text("или масштаба слишком длинны")));
    if (m != mcd_ok) return refuse(cp866(lang_text("Не удалось записать outputr9.mcd")));

    int16_t s = set_read(goal_set_file, "lpm", data_name, crit_columns);
    int16_t k = crit_count;
    approx_free();
    if (s <= 0) return refuse(cp866(lang_text("Множество outputr9.chs не прочитано")));
    // The goal, the signs and the criterion ranges are those of the region's three criteria.
    if (k != lab_criteria) {
        static char count[64];
        snprintf(count, sizeof count, cp866(lang_text("а в outputr9.chs их %d")), (int)k);
        return refuse(cp866(lang_text("Множество должно иметь три критерия,")), count);
    }
    lab.income_scale = 100.0f / maxima[0];
    for (int t = 0; t < lab_criteria; t++) lab.criterion_max[t] = maxima[t];
    return 1;
}

// The visualizer on the set; the goal file it leaves. Result 1 with goal set, or 0 after a
// warning box.
static int run_visualizer(float* goal)
{
    int status = 0;
    // In English without /r: the visualizer starts in English.
    const char* args[7];
    memcpy(args, visualizer_args, sizeof args);
    if (lab_english) args[5] = 0;
    int ran = visualizer_run((char* const*)args, &status);
    // The visualizer leaves the screen in text mode; the lab's screen comes back cleared.
    picture_mode();
    gr_clear();
    if (ran == child_missing)
        return refuse(cp866(lang_text("Программа gorix4m не найдена")), cp866(lang_text("рядом с программой kelvo")));
    if (ran == child_not_executable)
        return refuse(cp866(lang_text("Программа gorix4m не запускается:")), cp866(lang_text("нет права на ее запуск")));
    if (ran == child_no_start) return refuse(cp866(lang_text("Программу gorix4m не удалось запустить")));

    int16_t g = goal_file_read(goal_file, goal, lab_criteria);
    if (g == goal_read_ok) return 1;
    // The set or its description could not be loaded after all (damaged or removed since the
    // check above): that is what the student must learn, not that no values were fixed.
    if (ran == child_ok && status == visualizer_exit_no_set) {
        remove(goal_file);
        return refuse(cp866(lang_text("Множество outputr9.chs не прочитано")),
                      cp866("программой gorix4m"));
    }
    char why[64] = "";
    if (g == goal_read_bad)
        snprintf(why, sizeof why, "%s", cp866(lang_text("В fix_file.dat нет трех чисел")));
    else if (ran == child_crashed)
        snprintf(why, sizeof why, cp866(lang_text("gorix4m завершилась аварийно (%d)")), status);
    else if (status != 0)
        snprintf(why, sizeof why, cp866(lang_text("gorix4m завершилась с кодом %d")), status);
    remove(goal_file);
    warning_box(cp866(lang_text("Значения показателей не были зафиксированы ")), why);
    return 0;
}

// The goal LP of the model in data_name for goal, solved into values. Result 0, or the failing
// result of the model's reading, the solver or the solution.
static int16_t solve_goal(const char* data_name, const float* goal, float* values)
{
    int16_t m, n, c, nstruct;
    lp_verbosity = 0;
    int16_t r = goal_read_model(data_name, &m, &n, &c, &nstruct, lab_criteria, crit_columns,
                                better_signs);
    if (r == lp_ok && (m - lab_criteria < model_rows_needed || nstruct < decision_count))
        r = lp_bad_counts;
    if (r != lp_ok) {
        lp_free();
        return r;
    }
    lp.rhs[rhs_area_upper] = (double)lab.set_area_upper;
    lp.rhs[rhs_area_lower] = (double)lab.set_area_lower;
    goal_build_lp(lab_criteria, crit_columns, goal, better_signs, (double)goal_tolerance, m,
                  nstruct);
    r = lp_solve(m, n, c);
    if (r == lp_optimal) r = lp_solution(values, decision_count, m);
    else if (r == lp_ok) r = lp_bad_counts;   // lp_solve never answers 0; no optimum all the same
    lp_free();
    return r;
}

// The goal run's block in the protocol (a record for the teacher: a failure is not shown).
static void write_protocol(const float* goal)
{
    char student[protocol_name_bytes];
    protocol_student(student, sizeof student);
    protocol_entry e = {};
    e.student = student;
    e.area_upper = lab.set_area_upper;
    e.area_lower = lab.set_area_lower;
    e.goal[0] = goal[0] * lab.income_scale;
    e.goal[1] = goal[1] * profit_percent;
    e.goal[2] = goal[2];
    e.decision[0] = lab.decision[0] * lab.income_scale;
    e.decision[1] = lab.decision[1] * profit_percent;
    e.decision[2] = lab.decision[2];
    e.release = lab.decision[10];
    e.levels[0] = lab.farmer_unrest;
    e.levels[1] = lab.business_unrest;
    e.levels[2] = lab.city_unrest;
    const char* lines[8];
    e.line_count = protocol_assessment(lab.farmer_unrest, lab.business_unrest, lab.city_unrest, lines, 8);
    e.lines = lines;
    protocol_append(protocol_file, &e);
}

int16_t goal_run(void)
{
    if (access(goal_set_file, R_OK) != 0) return 0;
    remove(goal_file);
    char data_name[set_data_name_size];
    if (!prepare_set(data_name)) return 0;
    key_flush();

    float goal[lab_criteria] = {0.0f, 0.0f, 0.0f};
    if (!run_visualizer(goal)) return 0;

    fill_box(0, 0, 639, 325, 9);
    fill_box(120, 80, 500, 220, 6);
    hint_bar(cp866(lang_text("Ждите окончания вычислений")));
    gr_setcolor(14);
    gr_setbkcolor(6);
    text_at(220, 140, cp866(lang_text("Идет расчет решения")));

    float values[decision_count];
    int16_t r = solve_goal(data_name, goal, values);
    remove(goal_file);
    if (r != lp_ok) {
        int16_t language = lp_language;
        lp_language = lab_english;
        static char why[96];
        snprintf(why, sizeof why, "%s", lp_message(r));
        lp_language = language;
        return refuse(cp866(lang_text("Решение для этих значений не найдено:")), why);
    }
    int16_t w = write_report(values);
    write_protocol(goal);
    lab.report_written = w != report_no_prn;
    lab_decision_taken(goal_set_file);
    if (w == report_no_prn) warning_box(cp866(lang_text("Не удалось записать отчет lab.prn")), 0);
    else if (w == report_no_txt) warning_box(cp866(lang_text("Не удалось записать отчет lab.txt")), 0);
    beep(200, 100);
    return 1;
}
