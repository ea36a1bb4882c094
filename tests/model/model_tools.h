// Helpers of the regional model's tests: run the project's chstool on the shipped model files and
// read back its answers, read a set file's polytope, and the lab's assessment levels.
// Used by the tests in tests/model.
#ifndef KELVO_TESTS_MODEL_MODEL_TOOLS_H
#define KELVO_TESTS_MODEL_MODEL_TOOLS_H

#include <array>
#include <string>
#include <vector>

// Columns of the model the tests look at (1-based, as in the model source).
enum model_column {
    col_income = 1, col_profit = 2, col_morbidity = 3,
    col_grain_up = 5, col_grain_low = 6, col_water_up = 7, col_water_low = 8,
    col_fert_up = 9, col_fert_low = 10, col_release = 11,
    col_land_up = 16,   // technologies 1-9 of the upper zone: 16 ... 24
    col_land_low = 25,  // technologies 1-9 of the lower zone: 25 ... 33
};

const int model_columns = 33;   // structural columns of the shipped model
const double area_up = 30.0;    // the areas the model ships with (thousand ha)
const double area_low = 10.0;

// One LP answer: optimal or not, and the structural values x[1 ... model_columns] (x[0] unused).
struct lp_answer {
    bool optimal = false;
    std::array<double, model_columns + 1> x{};
};

// The directory the programs live in (KELVO_RUN_DIR, else ".").
std::string run_dir();

// The build's pristine copy of the shipped model files, which nothing rewrites.
std::string data_dir();

// A directory of this test program's own holding fresh copies of the shipped model files
// (inlabr9.chs, outputr9.mcd, outputr9.mc0, modelr9.dat), where chstool runs; removed when
// the program ends.
std::string model_workdir();

// Runs a shell command; returns its exit status and puts its standard output into *out.
int run_command(const std::string& command, std::string* out);

// chstool solve on the shipped model with the two areas: one answer per weight triple
// (income, profit, morbidity), each a maximisation of the weighted sum of the three criteria.
std::vector<lp_answer> model_solve(double up, double low,
                                   const std::vector<std::array<double, 3>>& weights);

// The decision a student reaches at one corner of the frontier: criterion c (1-3) made as good
// as it gets (maximised, morbidity minimised), ties broken towards the other two criteria.
lp_answer corner_decision(double up, double low, int c);

// chstool approx with the lab's settings; the outcome code, the counts it reports, and its
// exit status (outcome 0 and counts -1 when the lines are missing).
struct approx_answer {
    int status = -1;
    int outcome = 0;
    long vertices = -1, facets = -1, lps = -1;
};
approx_answer model_approx(double up, double low, const std::string& out_path);

// chstool goal on a computed set file with the lab's signs; false when it fails.
bool model_goal(const std::string& set_path, const std::array<double, 3>& goal, double up,
                double low, lp_answer* answer);

// The polytope of a set file: facets n.x + offset <= 0 (the ideal facet left out) and vertices.
struct set_polytope {
    int k = 0;
    std::vector<std::vector<float>> normals;
    std::vector<float> offsets;
    std::vector<std::vector<float>> vertices;
};
bool read_polytope(const std::string& path, set_polytope* p);

// The lab's assessment of a decision: unrest levels of farmers (0-2), businessmen (0-2) and the
// city (0-3), from income in per cent of its maximum, profit in per cent and morbidity.
struct unrest {
    int farmers, business, city;
    int total() const { return farmers + business + city; }
};
unrest assess(double income, double profit, double morbidity, double income_max);

#endif
