// The progress display: the counters of the approximation as one line of standard output.
// Called by the driver and the hull update when progress_level allows it.
#include "approx/progress.h"

#include <stdio.h>
#include <string.h>

#include "approx/messages.h"

// One field of the table: its bit, 1-based column and format.
struct progress_field {
    int bit;
    int column;
    const char* format;
};

static const progress_field fields[6] = {
    {progress_discrepancy, 1, "%#14.7G"}, {progress_facets, 18, "%5d"},
    {progress_tops, 26, "%5d"},           {progress_estimated, 34, "%5d"},
    {progress_all_est, 42, "%5d"},        {progress_all_facets, 50, "%5d"},
};

const int line_width = 80;

// The current line as it stands on the console; a field update rewrites it in place, since a
// stream cannot move the cursor back into a line.
static char line[line_width + 1];

static void line_clear()
{
    memset(line, ' ', line_width);
    line[line_width] = 0;
}

static void line_put(int column, const char* text)
{
    size_t n = strlen(text);
    size_t at = (size_t)(column - 1);
    if (at >= (size_t)line_width) return;
    if (n > (size_t)line_width - at) n = (size_t)line_width - at;
    memcpy(line + at, text, n);
}

// The line without its trailing blanks.
static int line_length()
{
    int n = line_width;
    while (n > 0 && line[n - 1] == ' ') n--;
    return n;
}

void approx_progress(int mask)
{
    if (mask == progress_heading) {
        line_clear();
        printf("   %s\n", approx_message(approx_heading));
        fflush(stdout);
        return;
    }
    if (line[0] == 0) line_clear();
    char text[48];
    for (const progress_field& f : fields) {
        if (!(mask & f.bit)) continue;
        if (f.bit == progress_discrepancy)
            snprintf(text, sizeof text, f.format, (double)polytope.discrepancy);
        else {
            int value = f.bit == progress_facets     ? polytope.facet_count
                        : f.bit == progress_tops     ? polytope.top_count
                        : f.bit == progress_estimated ? polytope.estimated_count
                        : f.bit == progress_all_est  ? polytope.all_est
                                                     : polytope.all_facets;
            snprintf(text, sizeof text, f.format, value);
        }
        line_put(f.column, text);
    }
    printf("\r%.*s", line_length(), line);
    if (mask == progress_full) {
        printf("\n");
        line_clear();
    }
    fflush(stdout);
}

void facet_dump(const facet* f)
{
    printf("\n");
    for (int w = 0; w <= polytope.last_word; w++) printf("%9lX", (unsigned long)f->incidence[w]);
    for (int i = 0; i < crit_count + 2; i++) printf("%12.4G", (double)f->coef[i]);
    printf("\n");
}
