// The polytope store: the inner approximation of the attainable set as facets with incidence bit
// sets, its vertices, counters and settings. Filled by the refinement driver (approx.cpp) or by
// the set-file reader; read by the hull update, the progress display and the set-file writer.
#ifndef KELVO_APPROX_POLYTOPE_H
#define KELVO_APPROX_POLYTOPE_H

#include <math.h>
#include <stdint.h>

#include "base/scaled.h"

// ---- result codes shared by the store operations ------------------------------------------------
const int16_t approx_ok = 0;          // operation done
const int16_t approx_top_limit = -2;  // a vertex limit or a limit of the set file stops the run
const int16_t approx_imprecise = -3;  // the facet check failed, a rotation lost its normal, or the
                                      // facet list outgrew what its vertices can span
const int16_t approx_no_memory = -5;  // an allocation failed ("NOT ENOUGH MEMORY")
const int16_t approx_bad_k = -8;      // approx_reset: criterion count outside 1 .. approx_max_criteria

// ---- the set file's limits ------------------------------------------------------------------------
// The set file holds its counts in signed 16-bit fields: facets, stored points (vertices and
// attached support points) and vertex identifiers. The refinement stops before passing one of
// them (outcome -2, with file_limit naming it), so that the polytope reached can be written.
const int32_t approx_file_limit = 32767;
enum : int16_t {
    approx_limit_none = 0,       // no file limit was met (a -2 then comes from vertex_limit)
    approx_limit_ids = 1,        // the vertex identifiers
    approx_limit_facets = 2,     // the facets
    approx_limit_points = 3      // the stored points
};

// ---- the criteria linkage shared with the attainable-set run and the set-file reader ------------
// These four stand apart from the store: they are the interface through which the caller's LP
// and the refinement meet (set_read fills crit_count and crit_columns, the caller's LP reads the
// direction and writes the point), and the LP side uses them without the polytope.
const int approx_max_criteria = 10;   // largest k the store accepts; the reader rejects more

extern int16_t crit_count;                            // k, number of criteria (1 .. approx_max_criteria)
extern int16_t crit_columns[approx_max_criteria];     // [0 .. k-1]: LP column of each criterion (1-based column numbers)
extern float approx_direction[approx_max_criteria];   // [0 .. k-1]: unit direction handed to the caller for its LP
extern float approx_point[approx_max_criteria];       // [0 .. k-1]: criterion values of the caller's LP optimum

// ---- records -------------------------------------------------------------------------------------
struct facet {
    double key;            // scratch: |distance| to the vertex being added, or the extent of an axis pair
    float* coef;           // coef[0 .. k+1]: [0] estimate (-1 marks the ideal facet), [1] offset,
                           // [2 .. k+1] outer normal for criteria 1 .. k; coef_bytes long, in the record's block
                           // (facet_new's records: released with the record)
    uint32_t* incidence;   // incidence[0 .. last_word]: vertex identifier t is bit 31 - t%32 of word t/32;
                           // incidence_bytes long (null while no identifier has been issued)
    float* point;          // null, or a support point float[k] found in the normal's direction,
                           // or axis_marker (never released)
    facet* next;           // next facet of its list, null at the end
    uint32_t walk_mark;    // hull update: the walk that last classified the facet (0 never)
    int16_t walk_group;    // hull update: its group in that walk (hull.cpp's walk_...)
    int32_t walk_common;   // hull update: the vertices of the visible facets it names, counted
                           // by that walk
};

struct vertex {
    float* coords;         // coords[0 .. k-1]; point_bytes long (may be the array a facet held as its point)
    vertex* next;          // next older vertex, null at the end
};

// The value of facet.point for a coordinate facet whose axis has not been spanned yet.
extern float axis_marker_cell[1];
#define axis_marker (&axis_marker_cell[0])

// True when f holds a real support point (not null, not the marker).
static inline bool facet_has_support(const facet* f)
{
    return f->point != 0 && f->point != axis_marker;
}

// ---- the store: one instance, polytope -------------------------------------------------------------
struct polytope_store {
    facet* facet_list;        // the facets of the polytope
    facet* spare_facet;       // one spare record followed by its chain of recycled records; also the
                              // second facet of an axis pair while the dimension is being raised
    facet* axis_facet;        // raising phase: the coordinate facet being spanned; null otherwise
    facet* detached_list;     // raising phase: the facets set aside meanwhile; null otherwise
    vertex* vertex_list;      // the vertices, newest first
    uint32_t vertex_generation; // changes whenever vertex_list is released (a list built since is another one)
    facet* best_facet;        // facet with the largest estimate among those holding a point; null if none
    facet* chosen_facet;      // facet whose normal was handed out for the pending LP
    vertex* new_vertex;       // vertex being added by the current update
    int16_t ridge_size;       // k in the cone form, k+1 in the bounded form; a ridge needs ridge_size-1
                              // common vertices
    int16_t bounded_mode;     // 0 cone form (unbounded in the non-preferred directions), 1 simplex form;
                              // a fresh start uses the value found (0 after approx_free), the reader sets it
    int16_t crit_sign[approx_max_criteria]; // [0 .. k-1]: +1 larger preferred, -1 smaller, 0 unsigned;
                              // all 0 when the header signs no criterion (filled by the reader)
    uint32_t id_mask;         // bit of the most recently issued identifier in its word (0 before the first)
    int16_t last_word;        // index of the last incidence word in use (-1 before the first identifier)
    int32_t incidence_bytes;  // 4 * (last_word + 1)
    int32_t coef_bytes;       // 4 * (k + 2)
    int32_t point_bytes;      // 4 * k
    int16_t id_pending;       // 1 while an identifier is issued for a vertex not yet in vertex_list
    uint32_t* union_words;    // scratch bit set [0 .. last_word], incidence_bytes long
    double* combo;            // scratch [0 .. k+1] of the facet rotation

    // counters
    int32_t facet_count;      // facets in facet_list
    int32_t top_count;        // vertex identifiers issued (the incidence width in bits)
    int32_t estimated_count;  // facets holding a support point
    int32_t all_est;          // support points requested (LPs solved)
    int32_t all_facets;       // facets ever built
    float discrepancy;        // largest estimate over all facets (for the progress display)

    // stored parameters (kept in the set file)
    float max_inconsistency;  // largest half-spread met by the facet check (tol_on_facet at start)
    float min_extent;         // smallest extent of an axis pair (estimate_start at start)

    // settings (start-up defaults in brackets; the attainable-set run overrides some)
    int16_t approx_language;  // [0] message tables: 0 Russian (code page 866), 1 English
    int16_t progress_level;   // [1] 0 none, 1 heading and full lines, 2 field updates, 3 facet dumps
    int16_t facet_check;      // [1] check every new facet against the vertices
    int16_t free_spares;      // [0] trim the spare chain to the single spare after each update
    int16_t ridge_test;       // [1] combinatorial adjacency test of candidate ridges
    int16_t hull_walk;        // [1] how the hull update finds the facets the new vertex sees:
                              // 0 a scan of every facet, 1 a walk over the facets sharing a vertex
                              // with a visible one, 2 the walk checked against the scan (the
                              // differences are counted in hull_walk_mismatches)
    int16_t check_local;      // [1] the facet check measures the vertices named by the facet, the
                              // newest ones and those whose box in plane.cpp's tree of vertex
                              // boxes reaches near the hyperplane, the others being shown by their
                              // box to change nothing; 0 measures every vertex (for comparison)
    int16_t facet_index_valid; // 1 while the hull update's index from vertices to facets matches
                              // facet_list; whatever edits the list or the incidence outside the
                              // general phase's update clears it (the update then rebuilds it)
    float precision;          // [0.001] stop when the best estimate is not above it
    int32_t vertex_limit;     // [0] stop when top_count reaches it; 0 or less: no limit

    float distance_tolerance; // [tol_relative] relative cancellation of facet_distance: a distance
                              // within it of its largest term is 0. It, not single precision,
                              // sets the finest precision a run can reach (about the tolerance
                              // times the offsets: with tol_relative 5e-4 ... 1.6e-3 for criterion
                              // values of 40 ... 130, with tol_relative_fine 30 times less). The
                              // set file does not record it; chstool check recognises which of
                              // the two a set's incidence follows
    int32_t count_limit;      // [approx_file_limit] largest facet, point and identifier count the
                              // refinement lets the polytope reach (a smaller one tries the stop)
    int16_t file_limit;       // the count that ended the last run with -2 (approx_limit_...)
};

extern polytope_store polytope;

const float tol_relative = 1e-5f;   // cancellation tolerance of distances and rotations
// The finer cancellation of distances chstool approx takes for a precision the standard one
// cannot resolve at the set's scale: a few roundings of single-precision products of the
// criterion values (about 6e-8 each), so that rounding noise still cancels and copies of one
// face are still merged. (Rotations keep tol_relative.)
const float tol_relative_fine = 3e-7f;
const float tol_on_facet = 9e-6f;   // a vertex this close lies on a facet
const float check_limit = 1e-4f;    // largest half-spread the facet check accepts
const float tol_inside = 1e-4f;     // a support point this far inside its facet is an error
const float min_estimate = 1e-5f;   // smallest estimate that attaches a support point
const float estimate_start = 1e6f;  // bound of a facet whose estimate has not been computed
const float ideal_mark = -1.0f;     // coef[0] (and coef[1]) of the ideal facet

// ---- operations ----------------------------------------------------------------------------------
// Signed distance of x (float[k]) from the hyperplane coef (float[k+2]); > 0 beyond the facet,
// cancellation below distance_tolerance of the largest term gives exactly 0.
double facet_distance(const float* coef, const float* x);

// facet_distance in line, for the loops of the hull update that measure every facet or vertex;
// the one definition of the distance, so both always agree to the bit.
// The sum of facet_distance before its cancellation rule, with the largest term into *m.
static inline double facet_sum(const float* coef, const float* x, float* m_out)
{
    double sum = coef[1];
    float m = fabsf(coef[1]);
    for (int i = 0; i < crit_count; i++) {
        float p = coef[2 + i] * x[i];
        sum += p;
        if (fabsf(p) > m) m = fabsf(p);
    }
    *m_out = m;
    return sum;
}

// facet_distance from facet_sum's results: a sum within distance_tolerance of the largest term is 0.
static inline double facet_sum_cancel(double sum, float m)
{
    if (m != 0.0f && fabs(sum) <= (double)scaled_by(m, polytope.distance_tolerance)) return 0.0;
    return sum;
}

static inline double facet_distance_inline(const float* coef, const float* x)
{
    float m;
    double sum = facet_sum(coef, x, &m);
    return facet_sum_cancel(sum, m);
}

// Adds the most recently issued identifier (the new vertex's) to the incidence words.
static inline void incidence_set_new(uint32_t* words)
{
    words[polytope.last_word] |= polytope.id_mask;
}

// Pushes a new record on *list with coef (coef_bytes) and incidence (incidence_bytes) storage,
// point null; key, coef and incidence contents uninitialised. Result 0, or -5 (nothing pushed).
int16_t facet_new(facet** list);

// Releases every record of the chain *list with its storage and support point (never the
// marker, never new_vertex's coordinates); *list becomes null.
void facet_free_chain(facet** list);

// Releases the records of spare_facet's chain beyond spare_facet itself.
void facet_free_spare_chain();

// Releases vertex_list (records and coordinates); vertex_list becomes null.
void vertex_free_list();

// A new point array of point_bytes, or null when memory is short.
float* point_new();

// Pushes a vertex with the given coordinates (taken over) on vertex_list: 0, or -5.
int16_t vertex_new(float* coords);

// Releases f's support point (unless it is new_vertex's coordinates), clears it and counts it
// off estimated_count; the marker and a null point are left alone.
void facet_drop_point(facet* f);

// When to != from and to's estimate is at least min_estimate, to takes from's support point.
void facet_move_point(facet* to, facet* from);

// Issues the next vertex identifier (id_mask, last_word); opening a new word enlarges every
// incidence set and union_words and releases the spare chain. Result 0, or -5.
// top_count is the caller's.
int16_t incidence_new_id();

// Number of set bits in f's incidence words 0 .. last_word.
int incidence_size(const facet* f);

// Ends the axis-pair state of the raising phase: the detached facets go back behind the first
// facet and axis_facet, detached_list are forgotten, so that facet_list holds every facet (the
// set-file writer calls it before storing a polytope left by -6). No effect in any other state.
void approx_reconnect();

// Releases any polytope (approx_free) and sets the store up empty for k criteria: crit_count,
// counters, identifier state, byte sizes, stored parameters, combo. Leaves crit_sign and
// crit_columns to the reader. Result 0; -5 (memory); approx_bad_k when k is outside
// 1 .. approx_max_criteria (nothing changed). The set-file reader calls it once k is known.
int16_t approx_reset(int16_t k);

// Releases the whole polytope: facet list (with detached facets), spare chain, vertex list,
// scratch sets; resets bounded_mode to 0 and the pointers to null. Counters are left as they are.
void approx_free();

#endif
