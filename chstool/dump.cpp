// chstool dump: a set file as readable text: its header, the body counters, every facet with its
// estimate, offset, normal, support point and incidence, and every stored point with its owner.
#include "chstool/chstool.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "approx/polytope.h"
#include "base/cp866.h"
#include "setfile/set_format.h"

// Opens and parses a set file for dump and check; says what is wrong on standard error and
// returns 1 on a failure. *has_body is 0 for a header-only file.
int chs_load_set(const char* cmd, const char* path, set_header* h, set_body* b, int* has_body)
{
    // A global of the polytope module, written on each call and not put back, so it is still 1
    // after the return.
    polytope.approx_language = 1;
    FILE* f = fopen(path, "rb");
    if (!f) return chs_error(cmd, "cannot open the set file %s: %s", path, strerror(errno));
    int16_t r = set_header_read(f, h, 1);
    if (r != set_header_ok) {
        fclose(f);
        // A magic or criterion-count failure has its own wording; each other header failure falls
        // to the last text, so a new code in set_header_read would be reported as a malformed
        // line.
        const char* why = r == set_header_magic ? "line 1 does not start with the magic"
                          : r == set_header_few ? "fewer than one criterion"
                                                : "a header line is missing, too long or malformed";
        return chs_error(cmd, "the set file %s is not valid: %s: %s", path,
                         set_message(r == set_header_few ? set_msg_few : set_msg_format), why);
    }
    // Reads on from where the header ended, and needs crit_count from it, so the header must have
    // been accepted first. The result stays in r, which lets one fclose serve each outcome below.
    r = set_body_read(f, h->crit_count, b);
    fclose(f);
    *has_body = r == set_body_ok;
    // Tested before the switch, so a body that fails for another reason but also has a wrong sum
    // is reported as a checksum failure, with both sums.
    if (r != set_body_ok && set_body_checksum_failed(b, r))
        return chs_error(cmd, "the set file %s is not valid: checksum stored %08X, facets sum to %08X",
                         path, b->checksum_stored, b->checksum_computed);
    // A missing body counts as success here; the caller tells it from a full set by *has_body
    // alone.
    switch (r) {
    case set_body_ok:
    case set_body_none: return 0;
    case set_body_counts:
        return chs_error(cmd, "the set file %s is not valid: %s: counts break the consistency rule",
                         path, set_message(set_msg_data));
    case set_body_size:
        return chs_error(cmd, "the set file %s is not valid: %s: the body's length does not match "
                         "its counts", path, set_message(set_msg_format));
    case set_body_owner:
        return chs_error(cmd, "the set file %s is not valid: %s %d", path, set_message(set_msg_facet),
                         b->bad_owner);
    case set_body_data:
        return chs_error(cmd, "the set file %s is not valid: %s: a value is not finite, a facet owns "
                         "two points, or an incidence bit lies beyond the identifiers issued", path,
                         set_message(set_msg_data));
    default: return chs_error(cmd, "%s: not enough memory", path);
    }
}

// A criterion name (code page 866 in the file) in UTF-8 for the terminal.
const char* chs_name_text(const char* name)
{
    // One buffer shared by all calls: the next call overwrites the text, so print or copy it
    // first, and don't call this twice in one printf. Four bytes per character are ample, as code
    // page 866 needs at most three in UTF-8.
    static char text[4 * set_name_size];
    if (cp866_to_utf8(name, strlen(name), text, sizeof text) < 0) return name;
    return text;
}

int chs_dump(int argc, char** argv)
{
    if (argc != 1) return chs_error("dump", "wants one set file (chstool dump --help)");
    set_header h;
    set_body b;
    int has_body = 0;
    if (chs_load_set("dump", argv[0], &h, &b, &has_body)) return 1;
    const int k = h.crit_count;
    printf("description %s\ncriteria %d\n", h.description, k);
    for (int t = 0; t < k; t++)
        printf("criterion %d %s %s\n", t + 1, chs_name_text(h.names[t]),
               h.signs[t] > 0 ? "+" : h.signs[t] < 0 ? "-" : "unsigned");
    // A header-only file is a valid input with status 0; b holds no facets or points to print.
    if (!has_body) {
        printf("no body\n");
        return 0;
    }
    // Held as long so that index products such as (k + 1) * F + f are computed in long, not int.
    const long F = b.facet_count, V = b.point_count;
    printf("facets %ld points %ld tops %d words %d fields %d %d %d %u\n", F, V, b.top_count,
           b.word_count, b.word1, b.word2, b.reserved16, b.reserved32);
    printf("max_inconsistency %.9g min_extent %.9g\n", b.max_inconsistency, b.min_extent);
    printf("checksum stored %08X computed %08X %s\n", b.checksum_stored, b.checksum_computed,
           b.checksum_stored == b.checksum_computed ? "ok" : "MISMATCH");
    for (long f = 0; f < F; f++) {
        // Facet values are stored row by row, F to a row: rows 0 to k-1 hold the normal, row k the
        // offset, row k+1 the estimate. With k = 3, F = 10 and f = 2 the normal is at 2, 12 and
        // 22, the offset at 32, the estimate at 42.
        printf("facet %ld estimate %.9g offset %.9g normal", f + 1, b.facets[(k + 1) * F + f],
               b.facets[k * F + f]);
        for (int t = 0; t < k; t++) printf(" %.9g", b.facets[t * F + f]);
        // Owners are facet numbers from 1, hence f + 1. A facet that owns no point simply gets no
        // "point" part.
        for (long p = 0; p < V; p++)
            if (b.owners[p] == f + 1) {
                printf(" point");
                for (int t = 0; t < k; t++) printf(" %.9g", b.points[t * V + p]);
            }
        printf(" incidence");
        for (int w = 0; w < b.word_count; w++) printf(" %08X", b.incidence[w * F + f]);
        printf("\n");
    }
    // Goes through the points in stored order, so one whose owner matches no facet is still shown.
    for (long p = 0; p < V; p++) {
        printf("point %ld owner %d", p + 1, b.owners[p]);
        for (int t = 0; t < k; t++) printf(" %.9g", b.points[t * V + p]);
        printf("\n");
    }
    set_body_free(&b);
    return 0;
}
