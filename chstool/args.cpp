// What the chstool commands share: their error messages, numbers, right-hand-side edits.
#include "chstool/chstool.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "approx/approx.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "viz/viz_set.h"
#include "setfile/set_format.h"
#include "setfile/set_viz.h"
#include "setfile/set_write.h"

int chs_error(const char* cmd, const char* format, ...)
{
    // Results already printed are flushed first, so they come before the message when both streams
    // go to the same place. The function adds the prefix and the newline itself, and returns the
    // failure code so that callers can report and return in one statement.
    fflush(stdout);
    fprintf(stderr, "chstool: %s: ", cmd);
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
    return chs_exit_failed;
}

// Where a relative name given by a file was looked for: the current directory, which is called
// where in the message, for a message.
static const char* looked_for(const char* name, const char* where = "the current directory")
{
    // The text lives in one static buffer that the next call overwrites, so a message can use it
    // only once.
    static char text[4200];
    char dir[4096];
    if (name[0] == '/') return "";
    if (!getcwd(dir, sizeof dir)) strcpy(dir, "?");
    // The directory printed is the process's current one whatever where says; a caller that words
    // it differently must be working in that directory.
    snprintf(text, sizeof text, " (looked for in %s, %s)", where, dir);
    return text;
}

int chs_set_error(const char* cmd, const char* set_path)
{
    // This refers to the shared record of the last failure rather than a copy, so call it before
    // any other set operation can replace the record.
    const set_failure& f = set_last_failure;
    // The message is fetched in language 1 and the caller's setting is put back, so reporting an
    // error does not change the language of later output.
    int16_t lang = polytope.approx_language;
    polytope.approx_language = 1;
    const char* text = set_message(f.message);
    polytope.approx_language = lang;
    const char* why = f.sys_error ? strerror(f.sys_error) : text;
    const char* role = f.role;
    // The role decides which file is blamed: the description, the output and the backup are
    // handled first, and what remains is reported against the input set file.
    if (!strcmp(role, "model description")) {
        if (f.sys_error)
            return chs_error(cmd, "cannot open the model description %s named by %s%s: %s", f.name,
                             set_path, looked_for(f.name), why);
        if (f.message == set_msg_absent)
            return chs_error(cmd, "the model description %s names no column for criterion %s of %s",
                             f.name, f.detail, set_path);
        if (f.message == set_msg_model)
            return chs_error(cmd, "the model description %s is for a model of type %s, not lpm",
                             f.name, f.detail);
        return chs_error(cmd, "the model description %s named by %s is not valid: %s", f.name,
                         set_path, why);
    }
    if (!strcmp(role, "output")) {
        if (f.message == set_msg_open)
            return chs_error(cmd, "cannot write the output set file %s: %s", f.name, why);
        return chs_error(cmd, "could not write the output set file %s (it is left as it was): %s",
                         f.name, f.sys_error ? why : text);
    }
    if (!strcmp(role, "backup"))
        return chs_error(cmd, "cannot keep the backup %s: %s", f.name, why);
    // This must come before the general open failure below, which would otherwise take the case
    // and lose the advice about a shorter name.
    if (f.message == set_msg_open && f.sys_error == ENAMETOOLONG)
        return chs_error(cmd, "cannot read the set file %s: its name is longer than %d bytes (the "
                         "lab keeps it for the backup); give a shorter, relative name", f.name,
                         set_source_size - 1);
    if (f.message == set_msg_open) return chs_error(cmd, "cannot open the set file %s: %s", f.name, why);
    if (f.message == set_msg_facet)
        return chs_error(cmd, "the set file %s is not valid: %s %s", f.name, text, f.detail);
    if (f.message == set_msg_few)
        return chs_error(cmd, "the set file %s is not valid: %s (it names none)", f.name, text);
    return chs_error(cmd, "the set file %s is not valid: %s", f.name, text);
}

int chs_model_error(const char* cmd, const char* data_name, const char* set_path, int16_t code,
                    int sys_error)
{
    int16_t lang = lp_language;
    lp_language = 1;
    const char* text = lp_message(code);
    lp_language = lang;
    // The system error is a parameter because errno may change before the report: chs_approx saves
    // it, frees its tables and then calls here. With 0 the solver's own text is used instead.
    if (code == lp_no_file)
        return chs_error(cmd, "cannot open the model data file %s named by the description of %s%s: %s",
                         data_name, set_path, looked_for(data_name),
                         sys_error ? strerror(sys_error) : text);
    return chs_error(cmd, "the model data file %s is not valid: %s", data_name, text);
}

// Whether the file at path is a sound set file header with nothing after it.
static int header_only(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    set_header h;
    // The empty body lets set_body_free run even when the header was bad and no body was read.
    set_body b = {};
    int16_t r = set_header_read(f, &h, 0);
    if (r == set_header_ok) r = set_body_read(f, h.crit_count, &b);
    fclose(f);
    set_body_free(&b);
    return r == set_body_none;
}

int chs_viz_load_error(const char* cmd, const char* shown, const char* path, const char* description,
                       int16_t code)
{
    // The file is opened again only to learn whether it can be: the loader's code carries no
    // errno, and a failure here supplies a fresh one.
    FILE* f = fopen(path, "rb");
    if (!f) return chs_error(cmd, "cannot open the set file %s: %s", shown, strerror(errno));
    fclose(f);
    if (code == 2 || code == load_set_desc_memory || code == load_set_memory)
        return chs_error(cmd, "%s: not enough memory", shown);
    // The loader's codes do not say which of the two files is at fault: the set is read again
    // on its own, and the description is blamed only when the set reads well.
    set_data d = {};
    char base[set_base_size];
    int16_t set_rc = read_set_file(path, &d, base);
    // Only the return code of the second reading matters, so its data is freed at once.
    set_data_free(&d);
    char mcd[set_base_size + 8];
    snprintf(mcd, sizeof mcd, "%s.mcd", description);
    if (set_rc == set_viz_ok && code == 1) {
        // Opening the description again recovers the reason. It is turned into text before
        // looked_for runs, since getcwd may change errno. If the file opens now, a general wording
        // is used.
        f = fopen(mcd, "rb");
        const char* why = f ? "it cannot be read" : strerror(errno);
        if (f) fclose(f);
        return chs_error(cmd, "cannot open the model description %s named by %s%s: %s", mcd, shown,
                         looked_for(mcd, "the set's directory"), why);
    }
    if (set_rc == set_viz_ok && code == 4)
        return chs_error(cmd, "the model description %s named by %s is not valid: a malformed entry, "
                         "an odd number of entry lines or a line too long", mcd, shown);
    // Code 4 reaches this point only when the set itself did not read well. A lone header is told
    // apart from damage here, because the remedy differs: computing the set instead of replacing
    // the file.
    if (code == 4 && header_only(path))
        return chs_error(cmd, "the set file %s holds no set: it is an input set file (a header only); "
                         "compute its set first (chstool approx)", shown);
    switch (code) {
    case 3: return chs_error(cmd, "the set file %s is not valid: it is empty", shown);
    case 4:
        return chs_error(cmd, "the set file %s is not valid: it is truncated or malformed", shown);
    case 7:
        return chs_error(cmd, "the set file %s is not valid: its facets do not match the stored "
                         "checksum", shown);
    case load_set_no_vertices:
        return chs_error(cmd, "the set file %s holds no vertices: it is an input set file, compute "
                         "its set first (chstool approx)", shown);
    case load_set_few_criteria:
        return chs_error(cmd, "the set file %s cannot be shown: it has fewer than 2 or more than %d "
                         "criteria", shown, (int)viz_max_criteria);
    case load_set_no_match:
        return chs_error(cmd, "the model description %s named by %s describes not every criterion "
                         "of the set", mcd, shown);
    default: return chs_error(cmd, "the set file %s cannot be loaded (code %d)", shown, code);
    }
}

// Copies s[0 .. end-1] into buf (size cap); 0 when it does not fit or is empty.
static int span_copy(const char* s, const char* end, char* buf, size_t cap)
{
    // A null end means the whole string. With the callers' 64-byte buffers, up to 63 characters
    // fit; longer text is refused, not cut, since a shortened number would be a different value.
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
    // strtol reports overflow only through errno, so it is cleared first. The stop check refuses
    // trailing text such as 12x. A refused number may still have overwritten *v, so callers must
    // look at the result.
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
    // strtod accepts inf and nan as numbers; isfinite turns them away, while 1e999 is caught by
    // errno.
    return stop != buf && *stop == 0 && errno == 0 && isfinite(*v);
}

int chs_parse_rhs(const char* s, chs_rhs* e)
{
    // The text is split at the first equals sign: 12=3.5 gives row 12 and value 3.5, and 3=4=5
    // fails because the value part is not one number. After a failure the row may already be set;
    // chs_approx counts an edit only on success. The row's range is left to chs_apply_rhs, which
    // knows the model.
    const char* eq = strchr(s, '=');
    return eq && chs_parse_long(s, eq, &e->row) && chs_parse_double(eq + 1, 0, &e->value);
}

int chs_apply_rhs(const chs_rhs* e, int n, long rows, const char* cmd)
{
    // All rows are checked before the first value is written, so one bad row leaves the right-hand
    // sides untouched.
    for (int i = 0; i < n; i++)
        if (e[i].row < 1 || e[i].row > rows) {
            return chs_error(cmd, "--rhs row %ld outside the model's rows 1 ... %ld", e[i].row, rows);
        }
    // Rows are counted from 1 in the option and from 0 in the array. When a row is given twice,
    // the later edit wins. The model must already have been read, as the values go straight into
    // its right-hand sides.
    for (int i = 0; i < n; i++) lp.rhs[e[i].row - 1] = e[i].value;
    return 0;
}
