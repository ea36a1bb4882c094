// Model input: reads the model data file (counts, the structural columns' pairs, the rows'
// right-hand sides and types) into the LP store, checking every count and row number before
// anything is stored. Called by the attainable-set run, the goal LP builder and chstool.
#include "lp/lp_store.h"

#include <errno.h>
#include <math.h>
#include <stdlib.h>

// Reads one whole number token. "%d" has no defined result for a number beyond int, and would
// take "1.5" as 1 followed by ".5": both are refused here. Result 1 when the token is one.
static int read_long(FILE* f, long* v)
{
    char token[32];
    if (fscanf(f, "%31s", token) != 1) return 0;
    char* end = nullptr;
    errno = 0;
    long x = strtol(token, &end, 10);
    if (end == token || *end != 0 || errno != 0) return 0;
    *v = x;
    return 1;
}

int16_t lp_model_open(const char* name, FILE** f, lp_model_counts* counts)
{
    *f = nullptr;
    FILE* in = fopen(name, "r");
    if (!in) return lp_no_file;
    long nstruct, nz, m, k;
    if (!read_long(in, &nstruct) || !read_long(in, &nz) || !read_long(in, &m) ||
        !read_long(in, &k)) {
        fclose(in);
        return lp_bad_file;
    }
    int16_t result = lp_ok;
    if (nstruct < 1 || nz < nstruct || m < 1 || k < 0 || k > m)
        result = lp_bad_counts;
    else if (nz > lp_capacity_limit)
        result = lp_no_memory;
    else if (m > lp_row_limit)
        result = lp_too_large;
    if (result != lp_ok) {
        fclose(in);
        return result;
    }
    counts->nstruct = (int32_t)nstruct;
    counts->nz = (int32_t)nz;
    counts->m = (int32_t)m;
    counts->k = (int32_t)k;
    *f = in;
    return lp_ok;
}

// Every pair is checked as it is read: a row number outside 0 ... m or a count of terminators
// that does not match nstruct would send the preparation and the solver past the arrays. Pairs
// after the last terminator would silently join the first slack column, and a row named twice in
// one column makes the column transformation (which places coefficients by row) disagree with
// pricing (which sums them): both are refused.
int16_t lp_model_read_body(FILE* f, const lp_model_counts* counts, int32_t first)
{
    // Per row, the last column (1-based) that had a coefficient there; row_len is free until
    // lp_prepare, and the store has at least m rows.
    int16_t* seen = lp.row_len;
    for (int32_t i = 0; i < counts->m; i++) seen[i] = 0;
    int32_t columns = 0;
    long r = 0;
    for (int32_t t = 0; t < counts->nz; t++) {
        double v;
        if (fscanf(f, "%lg", &v) != 1 || !read_long(f, &r) || !isfinite(v)) return lp_bad_file;
        if (r < 0 || r > counts->m) return lp_bad_row;
        if (r == 0) {
            columns++;
            if (columns > counts->nstruct) return lp_bad_counts;
        } else {
            if (seen[r - 1] == columns + 1) return lp_bad_row;
            seen[r - 1] = (int16_t)(columns + 1);
        }
        lp.elem_value[first + t] = v;
        lp.elem_row[first + t] = (int16_t)r;
    }
    if (columns != counts->nstruct || r != 0) return lp_bad_counts;
    int32_t inequalities = 0;
    for (int32_t i = 0; i < counts->m; i++) {
        double b;
        long type;
        if (fscanf(f, "%lg", &b) != 1 || !read_long(f, &type) || !isfinite(b)) return lp_bad_file;
        lp.rhs[i] = b;
        // Other types are kept for lp_prepare, which refuses them with its own code.
        lp.row_type[i] = (int16_t)(type < -32768 || type > 32767 ? 3 : type);
        if (type == 0 || type == 2) inequalities++;
    }
    if (inequalities != counts->k) return lp_bad_counts;
    return lp_ok;
}

int16_t lp_read_model(const char* name, int16_t* m, int16_t* n, int16_t* c)
{
    lp_free();
    FILE* f;
    lp_model_counts counts;
    int16_t result = lp_model_open(name, &f, &counts);
    if (result != lp_ok) return result;
    int32_t cols = counts.nstruct + counts.k;
    int32_t elems = counts.nz + 2 * counts.k;
    if (2 * elems > lp_capacity_limit) {
        fclose(f);
        return lp_no_memory;
    }
    result = lp_alloc((int16_t)counts.m, (int16_t)cols, (int16_t)elems);
    if (result == lp_ok) result = lp_model_read_body(f, &counts, 1);
    fclose(f);
    if (result != lp_ok) {
        lp_free();
        return result;
    }
    lp.struct_count = (int16_t)counts.nstruct;
    lp.struct_elems = (int16_t)counts.nz;
    *m = (int16_t)counts.m;
    *n = (int16_t)cols;
    *c = (int16_t)elems;
    return lp_ok;
}
