// The protocol of goal runs in protocol.txt (layout in protocol.h).
#include "lab/protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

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
