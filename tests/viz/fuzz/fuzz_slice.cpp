// Fuzz target: the half-plane sweep on facets, box and slice point taken from the input's bytes
// as raw floats (any bit pattern: NaN, infinities, denormals, huge values), as a damaged or
// crafted set file could carry them. The sweep must end, stay in its buffers and give at most
// one vertex per half-plane.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "viz/slice.h"
#include "viz/viz_set.h"

static float take(const uint8_t** p, const uint8_t* end)
{
    float v = 0;
    if (end - *p >= 4) {
        memcpy(&v, *p, 4);
        *p += 4;
    }
    return v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    const int n = 3 + data[0] % 3;
    const int m = data[1] % 65;
    viz_tables_reset();
    set_record* r = &viz.set_records[0];
    set_data* d = (set_data*)calloc(1, sizeof(set_data));
    d->crit_count = (int16_t)n;
    d->facet_count = (int16_t)m;
    d->point_count = 1;
    d->facets = (float*)calloc((size_t)(n + 1) * m + 1, sizeof(float));
    d->estimates = (float*)calloc((size_t)m + 1, sizeof(float));
    d->points = (float*)calloc((size_t)n, sizeof(float));
    for (int i = 0; i < (n + 1) * m; i++) d->facets[i] = take(&p, end);
    r->data = d;
    r->n = (int16_t)n;
    r->state = set_loaded;
    if (prepare_projection(0, 0, 1) != 0) abort();
    float box[4], z[5] = {0, 0, 0, 0, 0};
    for (float& b : box) b = take(&p, end);
    for (int round = 0; round < 3; round++) {
        for (int k = 2; k < n; k++) z[k] = take(&p, end);
        shift_slice_point(0, z);
        set_slice_box(0, box[0], box[1], box[2], box[3]);
        slice_poly poly = {0, 0};
        const int16_t count = intersect_halfplanes(0, &poly);
        if (count < 0 || count > m + 6 || count != poly.count) abort();
        int16_t first, last;
        const int16_t fc = slice_frontier_scan(&poly, '+', (char)(round ? '-' : '+'), &first, &last);
        if (fc < 0 || fc > count || (count && (first < 0 || first >= count || last < 0 || last >= count)))
            abort();
        slice_poly_free(&poly);
    }
    viz_tables_reset();
    return 0;
}
