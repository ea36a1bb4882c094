// chstool check: judges a set file: the checksum, the consistency rule, every vertex on the inner
// side of every facet, unit normals, support points at their facets' estimates, and the incidence
// bits against the vertices that lie on each facet. Prints each problem; 0 only for a sound file.
#include "chstool/chstool.h"

#include <math.h>
#include <stdio.h>

#include "approx/polytope.h"
#include "setfile/set_format.h"

const double check_distance = 1e-4;   // relative to the size of the terms of a distance
const double check_unit = 1e-4;       // allowed deviation of a normal's length from 1

// Distance of point p from facet f and the size of its terms (for the relative tolerance).
static double distance(const set_body* b, long f, long p, double* size)
{
    const int k = b->crit_count;
    const long F = b->facet_count, V = b->point_count;
    double d = b->facets[k * F + f];
    *size = fabs(d);
    for (int t = 0; t < k; t++) {
        double term = (double)b->facets[t * F + f] * b->points[t * V + p];
        d += term;
        if (fabs(term) > *size) *size = fabs(term);
    }
    if (*size < 1.0) *size = 1.0;
    return d;
}

int chs_check(int argc, char** argv)
{
    if (argc != 1) {
        fprintf(stderr, "usage: chstool check SET.chs\n");
        return 1;
    }
    set_header h;
    set_body b;
    int has_body = 0;
    if (chs_load_set(argv[0], &h, &b, &has_body)) return 1;
    if (!has_body) {
        printf("header only: sound\n");
        return 0;
    }
    const int k = h.crit_count;
    const long F = b.facet_count, V = b.point_count;
    long problems = 0;
    if (b.checksum_stored != b.checksum_computed) {
        printf("checksum stored %08X, facets sum to %08X\n", b.checksum_stored, b.checksum_computed);
        problems++;
    }
    long vertices = 0;
    for (long p = 0; p < V; p++)
        if (b.owners[p] == -1) vertices++;
    if (vertices > b.top_count) {
        printf("%ld vertices but only %d identifiers\n", vertices, b.top_count);
        problems++;
    }
    // The vertices hold the last identifiers issued, oldest first; earlier identifiers belong to
    // the directions of the start (no stored point).
    const long first_id = b.top_count - vertices;
    for (long f = 0; f < F; f++) {
        float estimate = b.facets[(k + 1) * F + f];
        double norm = 0;
        for (int t = 0; t < k; t++) norm += (double)b.facets[t * F + f] * b.facets[t * F + f];
        if (estimate == ideal_mark && norm == 0) continue;   // the ideal facet
        if (fabs(sqrt(norm) - 1.0) > check_unit) {
            printf("facet %ld: normal of length %.9g\n", f + 1, sqrt(norm));
            problems++;
        }
        long j = 0;
        for (long p = 0; p < V; p++) {
            double size;
            double d = distance(&b, f, p, &size);
            if (b.owners[p] == f + 1) {
                if (fabs(d - estimate) > check_distance * size) {
                    printf("facet %ld: support point %ld lies %.9g beyond it, estimate %.9g\n",
                           f + 1, p + 1, d, estimate);
                    problems++;
                }
                continue;
            }
            if (b.owners[p] != -1) continue;
            long id = first_id + j++;
            // The file states how far its facets may miss their vertices (max_inconsistency,
            // the largest half-spread a facet was centred on); within it a vertex is no fault.
            double allowed = check_distance * size;
            double stated = (double)b.max_inconsistency * 1.001;
            if (stated > allowed) allowed = stated;
            if (d > allowed) {
                printf("facet %ld: vertex %ld lies %.9g outside\n", f + 1, p + 1, d);
                problems++;
                continue;
            }
            // a surplus vertex (already reported) has no identifier, so no bit to judge
            if (id < 0) continue;
            int bit = (b.incidence[(id / 32) * F + f] >> (31 - id % 32)) & 1;
            if (bit && -d > allowed) {
                printf("facet %ld: incidence names vertex %ld, which lies %.9g inside\n", f + 1,
                       p + 1, -d);
                problems++;
            } else if (!bit && fabs(d) <= tol_on_facet * size) {
                // Within the on-facet tolerance either way the vertex lies on the facet and must
                // be named; a vertex farther beyond, though within check_distance, is no vertex
                // of the facet (the hull update would have found the facet visible from it).
                printf("facet %ld: vertex %ld lies on it, but the incidence does not name it\n",
                       f + 1, p + 1);
                problems++;
            }
        }
    }
    set_body_free(&b);
    if (problems) {
        printf("%ld problem%s\n", problems, problems == 1 ? "" : "s");
        return 1;
    }
    printf("sound: %ld facets, %ld vertices, %ld support points\n", F, vertices, V - vertices);
    return 0;
}
