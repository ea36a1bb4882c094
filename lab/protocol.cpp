// The protocol of goal runs in protocol.txt (layout in protocol.h).
#include "lab/protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "lab/lang.h"

// Copies at most cap - 1 bytes of s into out, control characters (line breaks too) as blanks,
// trailing blanks cut; a cut never splits a UTF-8 character. A name never breaks the block's
// lines.
static void clean_line(const char* s, char* out, size_t cap)
{
    size_t n = 0;
    for (; s && *s && n + 1 < cap; s++) out[n++] = (unsigned char)*s < 0x20 || *s == 0x7f ? ' ' : *s;
    if (s && *s) {
        // Cut short: drop the continuation bytes of a split character, then its lead byte.
        while (n > 0 && ((unsigned char)out[n - 1] & 0xC0) == 0x80) n--;
        if (n > 0 && (unsigned char)out[n - 1] >= 0xC0) n--;
    }
    while (n > 0 && out[n - 1] == ' ') n--;
    out[n] = 0;
}

void protocol_student(char* out, size_t cap)
{
    if (cap == 0) return;
    out[0] = 0;
    const char* env = getenv("KELVO_STUDENT");
    if (env && *env) {
        clean_line(env, out, cap < protocol_name_bytes ? cap : protocol_name_bytes);
        return;
    }
    FILE* f = fopen(protocol_student_file, "r");
    if (!f) return;
    char line[protocol_name_max * 4 + 8];
    if (fgets(line, sizeof line, f)) clean_line(line, out, cap < protocol_name_bytes ? cap : protocol_name_bytes);
    fclose(f);
}

int16_t protocol_append(const char* path, const protocol_entry* e)
{
    FILE* f = fopen(path, "a");
    if (!f) return -1;
    char name[protocol_name_bytes];
    clean_line(e->student, name, sizeof name);
    char stamp[32] = "";
    time_t now = time(0);
    struct tm t;
    if (localtime_r(&now, &t)) strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &t);
    fprintf(f, "--- goal run\n");
    fprintf(f, "student:    %s\n", name);
    fprintf(f, "time:       %s\n", stamp);
    fprintf(f, "areas:      upper %.1f, lower %.1f (thousand ha)\n", (double)e->area_upper,
            (double)e->area_lower);
    fprintf(f, "goal:       income %.1f %%, profit %.1f %%, morbidity %.2f\n", (double)e->goal[0],
            (double)e->goal[1], (double)e->goal[2]);
    fprintf(f, "decision:   income %.2f %%, profit %.2f %%, morbidity %.2f, release %.2f m3/s\n",
            (double)e->decision[0], (double)e->decision[1], (double)e->decision[2], (double)e->release);
    fprintf(f, "levels:     farmers %d, businessmen %d, city %d\n", e->levels[0], e->levels[1], e->levels[2]);
    for (int i = 0; i < e->line_count; i++) {
        char line[512];
        clean_line(e->lines[i], line, sizeof line);
        fprintf(f, "assessment: %s\n", line);
    }
    fprintf(f, "\n");
    int bad = ferror(f);
    if (fclose(f) != 0) bad = 1;
    return bad ? -1 : 0;
}

// The results screen's texts, in the order it draws them upwards from the bottom line: farmers,
// businessmen, city, the good politician; a two-line message's lower line first.
static const char* const farmer_lines[3][2] = {
    {0, 0},
    {" Возникновение социальной напряженности среди фермеров   ", 0},
    {" призывы фермеров переизбрать Думу. ", " Возникновение конфликта фермеров с властями, "}};
static const char* const business_lines[3][2] = {
    {0, 0},
    {" Возникновение социальной напряженности среди бизнесменов   ", 0},
    {" требования бизнесменов переизбрать Думу. ", " Возникновение конфликта бизнесменов с властями,  "}};
static const char* const city_lines[4][2] = {
    {0, 0},
    {" Возникновение социальной напряженности в городе  ", 0},
    {" Сильное недовольство горожан условиями жизни.    ", 0},
    {" призывы горожан переизбрать Думу. ", " Социальные волнения в городе из-за условий жизни,"}};
static const char* const good_lines[2] = {" Вы - хороший политик.                  ",
                                          " Найдено хорошее компромиссное решение. "};

int protocol_assessment(int16_t farmers, int16_t business, int16_t city, const char** out, int cap)
{
    static std::string kept[8];
    const char* drawn[8];
    int n = 0;
    auto add = [&](const char* const* pair) {
        for (int i = 0; i < 2; i++)
            if (pair[i]) drawn[n++] = pair[i];
    };
    if (farmers > 0 && farmers < 3) add(farmer_lines[farmers]);
    if (business > 0 && business < 3) add(business_lines[business]);
    if (city > 0 && city < 4) add(city_lines[city]);
    if (farmers + business + city == 0) add(good_lines);
    // Drawn upwards: read from the top, the last drawn comes first.
    int count = 0;
    for (int i = n - 1; i >= 0 && count < cap; i--) {
        std::string t = lang_text(drawn[i]);
        size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
        kept[count] = a == std::string::npos ? "" : t.substr(a, b - a + 1);
        out[count] = kept[count].c_str();
        count++;
    }
    return count;
}
