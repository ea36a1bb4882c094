// Small LPs loaded straight into the store, for the store and solver tests.
#ifndef KELVO_TESTS_LP_LP_FIXTURE_H
#define KELVO_TESTS_LP_LP_FIXTURE_H

#include <utility>
#include <vector>

#include "lp/lp_store.h"

// One structural column: its coefficients (1-based row, value) and its cost.
struct column {
    std::vector<std::pair<int, double>> coef;
    double cost;
};

// The counts of a loaded LP and the result of its preparation (-100: the store was refused).
struct sizes {
    int16_t prepared, m, n, c;
};

// Loads structural columns and rows straight into a new store and prepares it.
inline sizes make_lp(const std::vector<column>& cols, const std::vector<double>& rhs,
                     const std::vector<int>& type)
{
    int nz = 0, k = 0;
    for (auto& c : cols) nz += (int)c.coef.size() + 1;
    for (int t : type) k += t != 1;
    sizes s;
    s.m = (int16_t)rhs.size();
    s.n = (int16_t)(cols.size() + k);
    s.c = (int16_t)(nz + 2 * k);
    if (lp_alloc(s.m, s.n, s.c) != lp_ok) {
        s.prepared = -100;
        return s;
    }
    int p = 1;
    for (auto& col : cols) {
        for (auto& e : col.coef) {
            lp.elem_value[p] = e.second;
            lp.elem_row[p++] = (int16_t)e.first;
        }
        lp.elem_value[p] = col.cost;
        lp.elem_row[p++] = 0;
    }
    for (size_t i = 0; i < rhs.size(); i++) {
        lp.rhs[i] = rhs[i];
        lp.row_type[i] = (int16_t)type[i];
    }
    lp.struct_count = (int16_t)cols.size();
    lp.struct_elems = (int16_t)nz;
    s.prepared = lp_prepare(s.m, (int16_t)cols.size(), (int16_t)nz);
    return s;
}

#endif
