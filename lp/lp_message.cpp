// The solver's settings, its trace sink and the message tables (Russian and English), indexed
// by the negated result code. Used by every lp_ module and by the callers that report failures.
#include "lp/lp_message.h"

#include "base/cp866.h"

// Holds process-wide state that the solver's phases read directly, and turns result codes into
// printable text. Settings are plain globals with no locking or validation, so a change takes
// effect at the next place that reads it. Trace output pairs the two functions: one supplies the
// stream, the other the words written to it.
int16_t lp_language = 0;
int16_t lp_verbosity = 1;
FILE* lp_trace_file = nullptr;
// lp_phase_start copies this into the run, so a change during a solve leaves that solve's limit
// alone. Negative values select the default too: m = 10, n = 30 gives 3000.
int32_t lp_iter_limit = 0;
int16_t lp_confirm_pivots = 0;
int16_t lp_method = 0;

FILE* lp_trace_sink()
{
    // Chosen afresh on each call, so null needs no set-up; the stream is neither opened nor closed
    // here.
    return lp_trace_file ? lp_trace_file : stdout;
}

// Entry -code-1 of each column; the texts are shown as the system has always shown them.
static const char* const lp_texts[2][lp_message_count] = {
    {
        "Hет решения",
        "Решение неограничено",
        "Уход по точности",
        "Все возможные главные элеметы малы",
        "Мало памяти",
        "Мал главный элемент",
        "Авария, не нашли главного элемента",
        "Авария",
        "Недопустимый тип строки",
        "Нет места",
        "-й столбец замораживается",
        "Столбцы размораживаются",
        "Недопустимость. Мах невязка",
        "Нулевой элемент",
        "- строка",
        "  выброшен",
        "гл.элем",
        "max.элем",
        "в строке",
        "пересчет столбцы спайки  матр  треуг",
        "точность    оценка  оц.баз  вед.элем  цел.функ  вход выход гл.стр поле  итер",
        "Превышено число итераций",
        "Нет файла модели",
        "Файл модели короче, чем сказано, или не числа",
        "Противоречивые размеры модели",
        "Номер строки вне модели или повторен в столбце",
        "Недопустимый столбец критерия",
        "Знак критерия меньше 0.1",
        "Модель больше допустимой",
    },
    {
        "LP-problem is infeasible",
        "LP-problem is unbounded",
        "Insufficient precision",
        "All possible pivots are too small",
        "Not enough memory",
        "Too small pivot",
        "Damage, pivot not found",
        "Damage",
        "Wrong type of row",
        "No room",
        "-th column is frozen",
        "Columns are unfrozen",
        "Infeasibility. Max discrepancy",
        "Zero element",
        "- row",
        "  rejected",
        "pivot",
        "max in column",
        "in row",
        "factorzn columns spikes  matr triang",
        "precision  maxrcst basrcst     pivot objective    in   out pivrow room  iter",
        "Iteration limit reached",
        "Cannot open the model file",
        "Model file is shorter than its counts or holds a non-number",
        "Model counts contradict each other",
        "Row number outside the model or repeated in a column",
        "Criterion column outside the structural columns or shared",
        "Criterion sign below 0.1 in magnitude",
        "Model exceeds the store's limits",
    },
};

const char* lp_message(int16_t code)
{
    // Zero and positive results have no text. The lower bound keeps the index within the table:
    // -29 gives entry 28, the last.
    if (code > -1 || code < -lp_message_count) return "";
    // Any non-zero language selects English; there -22 reads entry 21, "Iteration limit reached".
    // lp_phase_freeze passes two results to one fprintf, so a returned text must outlast the next
    // call.
    return cp866(lp_texts[lp_language == 0 ? 0 : 1][-code - 1]);
}
