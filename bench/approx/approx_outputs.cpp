// Writes the polytope the refinement builds for a fixed list of bodies (exact support oracles:
// boxes, simplices, random point clouds, spheres; cone and simplex form; with and without the
// facet check and the ridge test; signed criteria) as set-file bodies into a directory, and prints
// the outcome, the LP count and a hash of each. Two builds run over the same list must write the
// same bytes when a change was meant to leave the method's results alone:
//   approx_outputs DIR   then   cmp -r DIR_before DIR_after
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "approx/polytope.h"
#include "setfile/set_write.h"
#include "tests/approx/oracle.h"

static unsigned long long file_hash(const std::string& path)
{
    unsigned long long h = 1469598103934665603ull;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    int c;
    while ((c = getc(f)) != EOF) h = (h ^ (unsigned char)c) * 1099511628211ull;
    fclose(f);
    return h;
}

struct output_case {
    body b;
    run_setup s;
};

static run_setup setup(int16_t check, int16_t ridge, int16_t spares, int16_t bounded, float prec)
{
    run_setup s;
    s.facet_check = check;
    s.ridge_test = ridge;
    s.free_spares = spares;
    s.bounded = bounded;
    s.precision = prec;
    return s;
}

static std::vector<output_case> cases()
{
    std::vector<output_case> cs;
    for (int k = 2; k <= 5; k++) {
        std::string n = std::to_string(k);
        std::vector<float> lo, hi;
        for (int i = 0; i < k; i++) {
            lo.push_back(-1.0f - i);
            hi.push_back(2.0f + 0.5f * i);
        }
        cs.push_back({box_body("box-" + n, lo, hi), setup(1, 1, 0, 0, 1e-4f)});
        cs.push_back({box_body("box-spares-" + n, lo, hi), setup(1, 1, 1, 0, 1e-4f)});
        cs.push_back({simplex_body("simplex-" + n, k, 4.0f, point_t(k, 1.0f)), setup(1, 1, 0, 0, 1e-4f)});
        cs.push_back({random_body("random-" + n, k, 40, 11u + k), setup(1, 1, 0, 0, 1e-4f)});
        cs.push_back({random_body("random-nocheck-" + n, k, 60, 23u + k), setup(0, 1, 1, 0, 1e-4f)});
        cs.push_back({random_body("random-noridge-" + n, k, 30, 37u + k), setup(1, 0, 0, 0, 1e-4f)});
        cs.push_back({box_body("box-simplex-form-" + n, lo, hi), setup(1, 1, 0, 1, 1e-4f)});
        cs.push_back({random_body("random-simplex-form-" + n, k, 30, 41u + k), setup(1, 1, 0, 1, 1e-4f)});
        output_case sg{random_body("signed-" + n, k, 50, 99u + k), setup(1, 1, 0, 0, 1e-4f)};
        sg.s.state = approx_start_signed;
        for (int i = 0; i < k; i++) sg.s.signs.push_back(i % 2 ? -1 : 1);
        cs.push_back(sg);
        output_case sb = sg;
        sb.b.id = "signed-simplex-form-" + n;
        sb.s.bounded = 1;
        cs.push_back(sb);
    }
    cs.push_back({random_body("random-3-many", 3, 400, 5u), setup(1, 1, 0, 0, 1e-4f)});
    cs.push_back({sphere_body("sphere-3", 3, 80, 6u), setup(1, 1, 0, 0, 1e-4f)});
    cs.push_back({sphere_body("sphere-4", 4, 60, 7u), setup(1, 1, 0, 0, 1e-4f)});
    // larger runs, as the lab and chstool run them (no facet check, spares released)
    cs.push_back({sphere_body("sphere-3-large", 3, 600, 8u), setup(0, 1, 1, 0, 1e-4f)});
    cs.push_back({sphere_body("sphere-4-large", 4, 400, 9u), setup(0, 1, 1, 0, 1e-4f)});
    cs.push_back({random_body("random-4-large", 4, 800, 10u), setup(0, 1, 1, 0, 1e-4f)});
    cs.push_back({sphere_body("sphere-5", 5, 150, 12u), setup(0, 1, 1, 0, 1e-4f)});
    cs.push_back({sphere_body("sphere-4-check", 4, 300, 13u), setup(1, 1, 0, 0, 1e-4f)});
    return cs;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: approx_outputs DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    mkdir(dir.c_str(), 0777);
    for (const output_case& c : cases()) {
        run_result r = run_refinement(c.b, c.s, 200000);
        std::string path = dir + "/" + c.b.id + ".body";
        FILE* f = fopen(path.c_str(), "wb");
        if (!f || set_write_body(f) != set_write_ok) {
            printf("%-28s cannot write %s\n", c.b.id.c_str(), path.c_str());
            approx_free();
            return 1;
        }
        printf("%-28s outcome %3d LPs %6d facets %6d vertices %5d %016llx\n", c.b.id.c_str(), r.code,
               r.lps, (int)polytope.facet_count, (int)polytope.top_count, file_hash(path));
        approx_free();
    }
    return 0;
}
