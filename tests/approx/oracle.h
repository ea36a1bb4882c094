// Test support for the approximation: an exact support oracle over a polytope given by its
// vertices, the refinement loop driven by it, and plain-set views of the store.
#ifndef KELVO_TESTS_APPROX_ORACLE_H
#define KELVO_TESTS_APPROX_ORACLE_H

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "approx/approx.h"

typedef std::vector<float> point_t;

// A polytope given by its points (not all need be vertices), in k criteria.
struct body {
    std::string id;
    int k;
    std::vector<point_t> points;
};

// Settings of one refinement run.
struct run_setup {
    int16_t state = approx_start_plain;
    float precision = 1e-4f;
    int32_t vertex_limit = 0;
    int16_t facet_check = 1;
    int16_t ridge_test = 1;
    std::vector<int16_t> signs;  // empty: none
    int16_t free_spares = 0;
    int16_t bounded = 0;         // bounded_mode at the start (1: the simplex form)
};

struct run_result {
    int16_t code;  // the outcome of approx_step
    int lps;       // oracle calls
    std::vector<std::vector<float>> directions;  // every direction handed out, in order
};

body box_body(const std::string& id, const std::vector<float>& low, const std::vector<float>& high);
body simplex_body(const std::string& id, int k, float scale, const point_t& origin);
// count points on the sphere of radius 4 about (5, ..., 5): every one is a vertex.
body sphere_body(const std::string& id, int k, int count, unsigned seed);
body random_body(const std::string& id, int k, int count, unsigned seed);

// The point of b maximising d.x (the first one on ties).
const point_t& oracle_max(const body& b, const float* d);

// Resets the store for b.k, applies the setup and runs approx_step with the oracle until an
// outcome (or max_calls oracle calls, reported as code 99).
run_result run_refinement(const body& b, const run_setup& s, int max_calls = 20000);

// The vertices of vertex_list with their identifiers (newest has top_count - 1).
struct id_vertex {
    int id;
    const float* coords;
};
std::vector<id_vertex> store_vertices();

// The identifiers named by a facet's incidence bits.
std::set<int> incidence_ids(const facet* f);

// Every facet of facet_list, in order.
std::vector<facet*> store_facets();

// The hull of b's points by Qhull: its vertex and (merged) facet counts.
struct hull_reference {
    int vertices;
    int facets;
};
hull_reference qhull_reference(const body& b);

// Largest facet_distance of any point of b beyond f.
double reach_beyond(const body& b, const facet* f);

#endif
