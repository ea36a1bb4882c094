// The texts of the approximation: the outcomes of the refinement and the progress heading, in
// Russian (code page 866) and English; see messages.h.
#include "approx/messages.h"

#include "approx/polytope.h"
#include "base/cp866.h"

static const char* const english_messages[9] = {
    "THE PROCESS IS OVER", "TOP LIMIT IS ACHIEVED", "INSUFFICIENT PRECISION",
    "TOP INSIDE THE SET",  "NOT ENOUGH MEMORY",     "THE SET IS NOT BODILY",
    "INTERRUPTION",        "NO RESULT",
    "discrepancy   facets    tops   estim all_est all_facets",
};

static const char* const russian_messages[9] = {
    "ПРОЦЕСС ОКОНЧЕН",     "ВСЕ СДЕЛАНО", "ТОЧНОСТЬ НЕДОСТАТОЧНА",
    "ВЕРШИНА ВНУТРИ МНОЖЕСТВА", "МАЛО ПАМЯТИ", "МНОЖЕСТВО НЕ ТЕЛЕСНО",
    "ПРЕРЫВАНИЕ",          "НЕТ РЕЗУЛЬТАТА",
    "точность   неравенств  вершин  оценок оценено построено",
};

const char* approx_message(int16_t code)
{
    if (code > -1 || code < approx_heading) return "";
    int i = -code - 1;
    return polytope.approx_language == 1 ? english_messages[i] : cp866(russian_messages[i]);
}

