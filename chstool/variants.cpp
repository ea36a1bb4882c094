// chstool variants: for pairs of land areas, what a student can reach on the decision map. Each
// pair gets its attainable set computed as the lab computes it; then the corners of the set
// (the best value of each criterion), the best-assessed decision over the whole set and the best
// one a student can reach on the slices the map shows by default. A decision is found the way
// the student finds it: a goal on the frontier path of a slice (the marker's path), the goal LP,
// the lab's assessment of its result. Teachers hand the variants out; the guide's table is this
// command's output.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "approx/approx.h"
#include "chstool/chstool.h"
#include "lp/goal_lp.h"
#include "lp/lp_solve.h"
#include "lp/lp_store.h"
#include "setfile/set_format.h"
#include "setfile/set_read.h"
#include "viz/map_setup.h"
#include "viz/slice.h"
#include "viz/viz_set.h"

namespace {

const int variants_max = 64;            // area pairs in one run
const float goal_tolerance = 0.001f;    // the goal run's reward per unit of signed criterion
const float profit_scale = 10.0f;       // profit in per cent: the criterion times 10
const float area_lo = 5.0f, area_hi = 200.0f;   // the data entry's range (thousand ha)
// The assessment's thresholds (results screen): income and profit apart by more than 5 or 10
// points; morbidity above 3, 5 or 10.
const float gap_restless = 5.0f, gap_conflict = 10.0f;
const float city_restless = 3.0f, city_strong = 5.0f, city_riots = 10.0f;
// Goals tried per frontier edge that comes near the band of a quiet assessment, and how near.
const int samples_per_edge = 8;
const float near_band = 12.0f;
const int decision_size = 33;
enum { d_income = 0, d_profit = 1, d_morbidity = 2, d_release = 10, d_land_up = 15, d_land_low = 24 };
const float land_shown = 0.005f;   // land below this prints as 0.00 in the report: left out

// The files of a lab directory the set run and the goal LP read: the input set, the description
// template and the description the input set names, in Russian and in English (the English
// names of the criteria, which the set file carries to the maps).
struct lab_model_files {
    const char* input;
    const char* templ;
    const char* description;
};
const lab_model_files model_files[2] = {{"inlabr9.chs", "outputr9.mc0", "outputr9.mcd"},
                                        {"inlabe9.chs", "outpute9.mc0", "outpute9.mcd"}};

struct levels {
    int farmers, business, city;
    int total() const { return farmers + business + city; }
};

// The lab's assessment of a decision (income and profit in per cent).
levels assess_decision(float income, float profit, float morbidity)
{
    levels l = {0, 0, 0};
    const float d = income - profit;
    const int gap = fabsf(d) > gap_conflict ? 2 : fabsf(d) > gap_restless ? 1 : 0;
    if (d < 0) l.farmers = gap;
    else l.business = gap;
    l.city = morbidity > city_riots ? 3 : morbidity > city_strong ? 2 : morbidity > city_restless ? 1 : 0;
    return l;
}

// One goal tried and the decision the goal LP gave for it.
struct attempt {
    int found;              // 0: nothing tried yet
    float slice;            // the slice's morbidity
    float goal[3];          // income %, profit %, morbidity as the panel shows them
    float decision[decision_size];
    float income, profit;   // the decision's income and profit in per cent
    levels l;
};

// a is better than b: fewer unrest, then the larger of the two groups' smaller share, then the
// lower morbidity.
int better(const attempt& a, const attempt& b)
{
    if (!b.found) return a.found;
    if (!a.found) return 0;
    if (a.l.total() != b.l.total()) return a.l.total() < b.l.total();
    const float ma = fminf(a.income, a.profit), mb = fminf(b.income, b.profit);
    if (fabsf(ma - mb) > 1e-4f) return ma > mb;
    return a.decision[d_morbidity] < b.decision[d_morbidity];
}

struct variant_context {
    char data_name[set_data_name_size];
    int16_t columns[3];
    float up, low;
    float income_scale;   // 100 / the largest income of the set's points
    long lps;             // goal LPs solved
};

// The goal LP for goal g (criterion units) with the lab's signs; 1 with the decision in out.
int solve_goal(variant_context* v, const float* g, float* out)
{
    const float signs[3] = {1.0f, 1.0f, -1.0f};
    int16_t m, n, c, nstruct;
    if (goal_read_model(v->data_name, &m, &n, &c, &nstruct, 3, v->columns, signs) != lp_ok) {
        lp_free();
        return 0;
    }
    lp.rhs[14] = v->up;
    lp.rhs[18] = v->low;
    goal_build_lp(3, v->columns, g, signs, (double)goal_tolerance, m, nstruct);
    int16_t r = lp_solve(m, n, c);
    if (r == lp_optimal) r = lp_solution(out, decision_size, m);
    lp_free();
    v->lps++;
    return r == lp_optimal || r == lp_ok;
}

// Tries the goal at (x, y) on slice z, rounded as the panel shows it, and keeps it in *best when
// it is better.
void try_goal(variant_context* v, float x, float y, float z, attempt* best)
{
    attempt a;
    memset(&a, 0, sizeof a);
    const float g[3] = {crit_round(0, x, 2), crit_round(1, y, 2), crit_round(2, z, 2)};
    if (!solve_goal(v, g, a.decision)) return;
    a.found = 1;
    a.slice = z;
    a.goal[0] = g[0] * v->income_scale;
    a.goal[1] = g[1] * profit_scale;
    a.goal[2] = g[2];
    a.income = a.decision[d_income] * v->income_scale;
    a.profit = a.decision[d_profit] * profit_scale;
    a.l = assess_decision(a.income, a.profit, a.decision[d_morbidity]);
    if (better(a, *best)) *best = a;
}

// The best decision the marker's path on the slice at morbidity z gives; *best is updated.
// Goals are tried along the edges of the path that come near equal income and profit, and at
// the path's point where they are nearest. Result 0, or 1 for an empty slice.
int search_slice(variant_context* v, float z, float x_lo, float x_hi, float y_lo, float y_hi,
                 attempt* best)
{
    float point[3] = {0.0f, 0.0f, z};
    shift_slice_point(0, point);
    set_slice_box(0, x_lo, x_hi, y_lo, y_hi);
    slice_poly p = {0, 0};
    if (intersect_halfplanes(0, &p) == 0) return 1;
    int16_t first, last;
    const int16_t count = slice_frontier_scan(&p, viz.crit_table[0].better, viz.crit_table[1].better, &first, &last);
    if (count <= 0) {
        slice_poly_free(&p);
        return 1;
    }
    auto gap = [&](int i) { return p.xy[2 * i] * v->income_scale - p.xy[2 * i + 1] * profit_scale; };
    int nearest = first;
    for (int s = 0; s < count; s++) {
        const int i = (first + s) % p.count;
        if (fabsf(gap(i)) < fabsf(gap(nearest))) nearest = i;
        if (s + 1 == count) break;
        const int j = (i + 1) % p.count;
        const float gi = gap(i), gj = gap(j);
        if (fminf(gi, gj) > near_band || fmaxf(gi, gj) < -near_band) continue;
        for (int t = 0; t <= samples_per_edge; t++) {
            const float u = (float)t / samples_per_edge;
            try_goal(v, p.xy[2 * i] + u * (p.xy[2 * j] - p.xy[2 * i]),
                     p.xy[2 * i + 1] + u * (p.xy[2 * j + 1] - p.xy[2 * i + 1]), z, best);
        }
    }
    try_goal(v, p.xy[2 * nearest], p.xy[2 * nearest + 1], z, best);
    slice_poly_free(&p);
    return 0;
}

// The best value of criterion c over the set's points (c 0, 1 largest, 2 smallest), ties broken
// towards the other two in criterion order (income, profit, morbidity); its point into out
// (criterion units).
void corner(const set_data* d, int c, float* out)
{
    const float sign[3] = {1.0f, 1.0f, -1.0f};
    const int v = d->point_count;
    const int order[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
    int best = 0;
    for (int p = 1; p < v; p++) {
        for (int s = 0; s < 3; s++) {
            const int k = order[c][s];
            const float a = sign[k] * d->points[k * v + p], b = sign[k] * d->points[k * v + best];
            const float tie = 1e-5f * fmaxf(1.0f, fabsf(b));
            if (a > b + tie) {
                best = p;
                break;
            }
            if (a < b - tie) break;
        }
    }
    for (int k = 0; k < 3; k++) out[k] = d->points[k * v + best];
}

// Copies file name from directory from into the current directory. Result 1 when done.
int copy_in(const char* from, const char* name)
{
    std::string src = std::string(from) + "/" + name;
    FILE* in = fopen(src.c_str(), "rb");
    if (!in) return 0;
    FILE* out = fopen(name, "wb");
    if (!out) {
        fclose(in);
        return 0;
    }
    char buf[8192];
    size_t n;
    int ok = 1;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, out) != n) ok = 0;
    fclose(in);
    if (fclose(out) != 0) ok = 0;
    return ok;
}

// The description from its template with the income scale at the end of line 4, as the goal
// run makes it. Result 1 when written.
int write_description(float scale, const lab_model_files& names)
{
    FILE* in = fopen(names.templ, "r");
    if (!in) return 0;
    FILE* out = fopen(names.description, "w");
    if (!out) {
        fclose(in);
        return 0;
    }
    char line[128];
    for (int i = 1; fgets(line, sizeof line, in); i++) {
        if (i == 4) {
            line[strcspn(line, "\r\n")] = 0;
            fprintf(out, "%s  %f\n", line, scale);
        } else {
            fputs(line, out);
        }
    }
    fclose(in);
    return fclose(out) == 0;
}

// The set run of the lab for the areas, in the current directory, its output kept quiet.
// Result 1 when outputr9.chs was written.
int compute_set(float up, float low, const char* input)
{
    char r15[32], r19[32];
    snprintf(r15, sizeof r15, "15=%g", up);
    snprintf(r19, sizeof r19, "19=%g", low);
    // The lab's own LP sequence, so that the set is the one the lab computes for these areas.
    char a0[64], a1[] = "outputr9.chs", opt[] = "--rhs", opt2[] = "--rhs", start[] = "--lp-start",
         previous[] = "previous";
    snprintf(a0, sizeof a0, "%s", input);
    char* args[] = {a0, a1, opt, r15, opt2, r19, start, previous};
    fflush(stdout);
    const int keep = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (keep < 0 || null < 0) return 0;
    dup2(null, 1);
    close(null);
    const int r = chs_approx(8, args);
    fflush(stdout);
    dup2(keep, 1);
    close(keep);
    return r == 0;
}

// Everything found for one pair of areas.
struct variant_result {
    float up, low;
    float corners[3][3];        // corner c: income %, profit %, morbidity
    float slices[viz_max_slices];
    int slice_count;
    int decimals;               // of the slice values, as the map's legend shows them
    attempt any, grid;          // best over the whole set; best on the map's own slices
    long lps;
};

// Computes one variant in the scratch directory work (the lab's files copied from dir).
// Result 0, or 1 with a message on standard error.
int run_variant(const char* dir, const char* work, float up, float low, variant_result* out)
{
    memset(out, 0, sizeof *out);
    out->up = up;
    out->low = low;
    variant_context v;
    memset(&v, 0, sizeof v);
    v.up = up;
    v.low = low;
    if (chs_lab_set("variants", dir, work, up, low, 0, &v.income_scale, v.data_name, v.columns)) return 1;
    float lo[3], hi[3];
    if (set_ranges("outputr9.chs", lo, hi, 3) != set_ranges_ok)
        return chs_error("variants", "the set for %g / %g has no usable points", up, low);

    viz.viz_set_interactive = 0;
    viz_tables_reset();
    set_record* r = &viz.set_records[0];
    snprintf(r->name, sizeof r->name, "outputr9");
    r->state = set_loading;
    const int16_t lr = load_set_file(0, "outputr9.chs");
    if (lr != load_set_ok) return chs_viz_load_error("variants", "outputr9.chs", "outputr9.chs", r->description_name, lr);
    r->state = set_loaded;
    viz.viz_crit_count = r->n;
    init_criteria_ranges();
    for (int c = 0; c < 3; c++) {
        float p[3];
        corner(r->data, c, p);
        out->corners[c][0] = p[0] * v.income_scale;
        out->corners[c][1] = p[1] * profit_scale;
        out->corners[c][2] = p[2];
    }
    out->slice_count = choose_slice_values(out->slices);
    const char digit = viz.crit_table[2].decimals;
    out->decimals = digit >= '0' && digit <= '5' ? digit - '0' : 1;
    float x_lo, x_hi, y_lo, y_hi;
    map_range(0, &x_lo, &x_hi);
    map_range(1, &y_lo, &y_hi);
    if (prepare_projection(0, 0, 1) != 0) return chs_error("variants", "cannot compute the slices: not enough memory");
    for (int k = 0; k < out->slice_count; k++)
        search_slice(&v, out->slices[k], x_lo, x_hi, y_lo, y_hi, &out->grid);
    // Slices grow with the morbidity they allow, so the best of each band of the city's
    // assessment lies on the slice at its upper edge (or at the set's worst morbidity).
    out->any = out->grid;
    const float edges[] = {city_restless, city_strong, city_riots, hi[2]};
    for (float z : edges)
        if (z >= lo[2] && z <= hi[2]) search_slice(&v, z, x_lo, x_hi, y_lo, y_hi, &out->any);
    out->lps = v.lps;
    viz_tables_reset();
    return 0;
}

// "UP/LOW" (or UP,LOW) within the data entry's range.
int parse_areas(const char* s, float* up, float* low)
{
    const char* sep = strpbrk(s, "/,");
    double a, b;
    if (!sep || !chs_parse_double(s, sep, &a) || !chs_parse_double(sep + 1, 0, &b)) return 0;
    if (a < area_lo || a > area_hi || b < area_lo || b > area_hi) return 0;
    *up = (float)a;
    *low = (float)b;
    return 1;
}

// The words of the outputs, Russian and English.
struct words {
    const char *header, *rule, *good_grid, *good_between, *none, *quiet, *step, *who[3];
};
const words ru = {
    "| Площади (верх/низ), тыс. га | Наибольший доход (100 %): прибыль, заболев. | Наибольшая "
    "прибыль: доход, заболев. | Наименьшая заболев.: доход, прибыль | Срезы карты | Лучшее на срезах карты | "
    "Лучшее во всем множестве |",
    "|---|---|---|---|---|---|---|",
    "без недовольных", "без недовольных только между срезами", "без недовольных нет",
    "довольны все", " через %.*f",
    {"фермеры", "бизнесмены", "город"}};
const words en = {
    "| Areas (upper/lower), thousand ha | Highest income (100 %): profit, morbidity | Highest "
    "profit: income, morbidity | Lowest morbidity: income, profit | Map slices | Best on the map's slices | "
    "Best in the whole set |",
    "|---|---|---|---|---|---|---|",
    "nobody restless", "nobody restless only between slices", "somebody always restless",
    "all content", " step %.*f",
    {"farmers", "businessmen", "city"}};

// "goal I / P / M -> I / P / M, restless: ..." of an attempt.
std::string attempt_text(const attempt& a, const words& w, int markdown)
{
    if (!a.found) return "-";
    char buf[256];
    std::string who;
    const int lv[3] = {a.l.farmers, a.l.business, a.l.city};
    for (int i = 0; i < 3; i++)
        if (lv[i]) {
            if (!who.empty()) who += ", ";
            char t[48];
            snprintf(t, sizeof t, "%s %d", w.who[i], lv[i]);
            who += t;
        }
    if (markdown)
        snprintf(buf, sizeof buf, "%.1f / %.1f / %.1f -> %.1f / %.1f / %.2f; %s", a.goal[0], a.goal[1],
                 a.goal[2], a.income, a.profit, a.decision[d_morbidity], who.empty() ? w.quiet : who.c_str());
    else
        snprintf(buf, sizeof buf, "slice %.2f goal %.1f %.1f %.2f decision %.2f %.2f %.3f release %.2f levels %d %d %d total %d",
                 a.slice, a.goal[0], a.goal[1], a.goal[2], a.income, a.profit, a.decision[d_morbidity],
                 a.decision[d_release], a.l.farmers, a.l.business, a.l.city, a.l.total());
    return buf;
}

void print_plain(const variant_result& r)
{
    printf("areas %g %g\n", r.up, r.low);
    const char* names[3] = {"income", "profit", "morbidity"};
    for (int c = 0; c < 3; c++)
        printf("corner %s income %.1f profit %.1f morbidity %.2f\n", names[c], r.corners[c][0],
               r.corners[c][1], r.corners[c][2]);
    printf("slices");
    for (int k = 0; k < r.slice_count; k++) printf(" %.*f", r.decimals, r.slices[k]);
    printf("\n");
    printf("grid %s\n", attempt_text(r.grid, en, 0).c_str());
    printf("any %s\n", attempt_text(r.any, en, 0).c_str());
    // The land of the best decision, technology:thousand ha, for the answers on technologies.
    if (r.any.found) {
        for (int zone = 0; zone < 2; zone++) {
            printf("land %s", zone ? "lower" : "upper");
            for (int t = 0; t < 9; t++) {
                const float ha = r.any.decision[(zone ? d_land_low : d_land_up) + t];
                if (ha >= land_shown) printf(" %d:%.2f", t + 1, ha);
            }
            printf("\n");
        }
    }
    const char* verdict = r.grid.found && r.grid.l.total() == 0 ? "on-slices"
                        : r.any.found && r.any.l.total() == 0 ? "between-slices" : "none";
    printf("good %s\n", verdict);
}

void print_row(const variant_result& r, const words& w)
{
    const float(*c)[3] = r.corners;
    printf("| %g / %g | %.1f, %.2f | %.1f: %.1f, %.2f | %.2f: %.1f, %.1f | %.*f", r.up, r.low, c[0][1], c[0][2],
           c[1][1], c[1][0], c[1][2], c[2][2], c[2][0], c[2][1], r.decimals, r.slices[0]);
    if (r.slice_count > 1) printf(" ... %.*f", r.decimals, r.slices[r.slice_count - 1]);
    if (r.slice_count > 2) printf(w.step, r.decimals, r.slices[1] - r.slices[0]);
    const char* verdict = r.grid.found && r.grid.l.total() == 0 ? w.good_grid
                        : r.any.found && r.any.l.total() == 0 ? w.good_between : w.none;
    printf(" | %s | %s: %s |\n", attempt_text(r.grid, w, 1).c_str(), verdict, attempt_text(r.any, w, 1).c_str());
}

}  // namespace

int chs_lab_set(const char* cmd, const char* dir, const char* work, float up, float low, int english,
                float* income_scale, char* data_name, int16_t* columns)
{
    const lab_model_files& names = model_files[english ? 1 : 0];
    if (chdir(work) != 0) return chs_error(cmd, "cannot use the scratch directory %s: %s", work, strerror(errno));
    for (const char* f : {names.input, names.templ, names.description})
        if (!copy_in(dir, f)) return chs_error(cmd, "cannot copy %s/%s: %s", dir, f, strerror(errno));
    set_print_failures = 0;
    int16_t state = set_read(names.input, "lpm", data_name, crit_columns);
    if (state <= 0) return chs_set_error(cmd, names.input);
    approx_free();
    if (crit_count != 3) return chs_error(cmd, "the lab's set has %d criteria, not 3", crit_count);
    for (int t = 0; t < 3; t++) columns[t] = crit_columns[t];
    if (!copy_in(dir, data_name))
        return chs_error(cmd, "cannot copy the model %s/%s: %s", dir, data_name, strerror(errno));
    if (!compute_set(up, low, names.input)) return chs_error(cmd, "the set for %g / %g cannot be computed", up, low);
    float lo[3], hi[3];
    if (set_ranges("outputr9.chs", lo, hi, 3) != set_ranges_ok || !(hi[0] > 0.0f))
        return chs_error(cmd, "the set for %g / %g has no usable points", up, low);
    *income_scale = 100.0f / hi[0];
    if (!write_description(*income_scale, names))
        return chs_error(cmd, "cannot write %s in %s", names.description, work);
    return 0;
}

void chs_scratch_remove(const char* work)
{
    if (DIR* d = opendir(work)) {
        while (struct dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                unlink((std::string(work) + "/" + e->d_name).c_str());
        closedir(d);
    }
    if (rmdir(work) != 0) fprintf(stderr, "chstool: scratch directory %s left behind: %s\n", work, strerror(errno));
}

int chs_variants(int argc, char** argv)
{
    const char* dir = 0;
    int markdown = 0;
    const words* w = &ru;
    float ups[variants_max], lows[variants_max];
    int count = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (!strcmp(a, "--dir") && i + 1 < argc) {
            dir = argv[++i];
        } else if (!strcmp(a, "--markdown") && i + 1 < argc) {
            const char* lang = argv[++i];
            if (strcmp(lang, "ru") && strcmp(lang, "en"))
                return chs_error("variants", "--markdown wants ru or en, not '%s'", lang);
            markdown = 1;
            w = strcmp(lang, "en") ? &ru : &en;
        } else if (a[0] == '-' && a[1] == '-') {
            return chs_error("variants", "unknown or incomplete option '%s' (chstool variants --help)", a);
        } else {
            if (count == variants_max) return chs_error("variants", "more than %d area pairs", variants_max);
            if (!parse_areas(a, &ups[count], &lows[count]))
                return chs_error("variants", "areas want UP/LOW, each 5 ... 200 thousand ha, not '%s'", a);
            count++;
        }
    }
    if (!count) return chs_error("variants", "wants one or more area pairs UP/LOW (chstool variants --help)");
    // The lab's model files: the directory given, the current one, or those beside chstool (a
    // build's run directory) or of its installation.
    std::string found = ".";
    if (!dir && access("inlabr9.chs", R_OK) != 0) {
        char self[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = 0;
        if (char* slash = strrchr(self, '/')) slash[1] = 0;
        found = self;
        if (access((found + "inlabr9.chs").c_str(), R_OK) != 0) found += "../share/kelvo";
    }
    if (!dir) dir = found.c_str();
    char from[PATH_MAX];
    if (!realpath(dir, from)) return chs_error("variants", "cannot open the lab directory %s: %s", dir, strerror(errno));
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return chs_error("variants", "cannot tell the current directory: %s", strerror(errno));
    char work[] = "/tmp/chstool_variants_XXXXXX";
    if (!mkdtemp(work)) return chs_error("variants", "cannot make a scratch directory: %s", strerror(errno));

    int status = 0;
    if (markdown) printf("%s\n%s\n", w->header, w->rule);
    for (int i = 0; i < count && !status; i++) {
        variant_result r;
        status = run_variant(from, work, ups[i], lows[i], &r);
        if (status) break;
        if (markdown) print_row(r, *w);
        else print_plain(r);
    }
    // The scratch files go; the directory was ours alone.
    if (chdir(cwd) != 0) status = 1;
    chs_scratch_remove(work);
    return status;
}
