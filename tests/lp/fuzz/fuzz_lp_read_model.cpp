// Fuzz target: lp_read_model on any bytes, then, for a model it accepts, the preparation and two
// solves (the second from the basis the first left, as the attainable-set run does) and the
// solution. Every result is a code; the store is released in the end.
#include "fuzz_input.h"

#include "lp/lp_solve.h"
#include "lp/lp_store.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_settings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write("fz.dat", data, size);
    int16_t columns[3];
    int16_t k = fuzz_criteria(data, size, columns);
    int16_t m = 0, n = 0, c = 0;
    int16_t r = lp_read_model("fz.dat", &m, &n, &c);
    if (r != lp_ok) {
        if (lp.elem_value) abort();   // a refused model leaves nothing held
        return 0;
    }
    if (lp_prepare(m, lp.struct_count, lp.struct_elems) == lp_ok) {
        static const float directions[2][3] = {{1.0f, 1.0f, -1.0f}, {-0.5f, 2.0f, 0.25f}};
        for (int d = 0; d < 2; d++) {
            if (k > 0 && lp_set_objective(directions[d], columns, k) != lp_ok) abort();
            r = lp_solve(m, n, c);
            if (r == lp_optimal) {
                float out[3];
                lp_solution(out, k, m);
                lp_check_basis(m);
            } else {
                break;
            }
        }
    }
    lp_free();
    return 0;
}
