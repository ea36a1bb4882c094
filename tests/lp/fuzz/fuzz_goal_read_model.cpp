// Fuzz target: goal_read_model on any bytes with the lab's criteria (columns 1 ... 3, signs
// 1, 1, -1), then, as the goal run does whatever the results, the goal, one solve and the
// solution of the first 33 columns. Every result is a code; the store is released in the end.
#include "fuzz_input.h"

#include "lp/goal_lp.h"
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
    if (k == 0) {
        k = 3;
        for (int16_t t = 0; t < k; t++) columns[t] = (int16_t)(t + 1);
    }
    static const float signs[3] = {1.0f, 1.0f, -1.0f};
    static const float goal[3] = {50.0f, 40.0f, 2.0f};
    int16_t m = 0, n = 0, c = 0, nstruct = 0;
    int16_t r = goal_read_model("fz.dat", &m, &n, &c, &nstruct, k, columns, signs);
    if (r != lp_ok && r != lp_infeasible) {
        if (lp.elem_value) abort();   // a refused model leaves nothing held
        return 0;
    }
    goal_build_lp(k, columns, goal, signs, 0.001, m, nstruct);
    float decision[33];
    if (lp_solve(m, n, c) == lp_optimal) lp_solution(decision, 33, m);
    lp_free();
    return 0;
}
