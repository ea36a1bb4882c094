// Criterion values of an LP optimum; see set_optimum.h.
#include "setfile/set_optimum.h"

#include <math.h>

int16_t set_optimum_point(float* point, const int16_t* columns, int16_t k,
                          const int16_t* basis_header, const double* x_basic, int16_t m)
{
    int16_t result = set_optimum_ok;
    for (int t = 0; t < k; t++) point[t] = 0.0f;
    for (int i = 0; i < m; i++) {
        int16_t b = basis_header[i];
        // An artificial variable left basic at zero level (a degenerate equality row) holds no
        // criterion: the walk goes on past it instead of stopping there.
        if (b <= 0) {
            if (!(fabs(x_basic[i]) <= set_artificial_level)) result = set_optimum_failed;
            continue;
        }
        for (int t = 0; t < k; t++)
            if (columns[t] == b) point[t] = (float)x_basic[i];
    }
    return result;
}
