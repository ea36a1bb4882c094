// Argument parsing shared by the chstool commands: numbers, right-hand-side edits.
#include "chstool/chstool.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lp/lp_store.h"

// Copies s[0 .. end-1] into buf (size cap); 0 when it does not fit or is empty.
static int span_copy(const char* s, const char* end, char* buf, size_t cap)
{
    size_t len = end ? (size_t)(end - s) : strlen(s);
    if (len == 0 || len >= cap) return 0;
    memcpy(buf, s, len);
    buf[len] = 0;
    return 1;
}

int chs_parse_long(const char* s, const char* end, long* v)
{
    char buf[64];
    if (!span_copy(s, end, buf, sizeof buf)) return 0;
    char* stop = 0;
    errno = 0;
    *v = strtol(buf, &stop, 10);
    return stop != buf && *stop == 0 && errno == 0;
}

int chs_parse_double(const char* s, const char* end, double* v)
{
    char buf[64];
    if (!span_copy(s, end, buf, sizeof buf)) return 0;
    char* stop = 0;
    errno = 0;
    *v = strtod(buf, &stop);
    return stop != buf && *stop == 0 && errno == 0 && isfinite(*v);
}

int chs_parse_rhs(const char* s, chs_rhs* e)
{
    const char* eq = strchr(s, '=');
    return eq && chs_parse_long(s, eq, &e->row) && chs_parse_double(eq + 1, 0, &e->value);
}

int chs_apply_rhs(const chs_rhs* e, int n, long rows, const char* cmd)
{
    for (int i = 0; i < n; i++)
        if (e[i].row < 1 || e[i].row > rows) {
            fprintf(stderr, "chstool %s: --rhs row %ld outside 1 ... %ld\n", cmd, e[i].row, rows);
            return 1;
        }
    for (int i = 0; i < n; i++) lp.rhs[e[i].row - 1] = e[i].value;
    return 0;
}
