// The generated MOLPs the benchmarks share (the approximation's and the LP solver's): the model
// data file chstool reads, its description and header-only set file, and the same MOLP in
// Bensolve's input format.
#ifndef KELVO_BENCH_MOLP_MODEL_H
#define KELVO_BENCH_MOLP_MODEL_H

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

// A MOLP both programs read: rows of type 0 (<=), 1 (=) or 2 (>=), non-negative columns, and
// the criterion columns with their better signs.
struct molp {
    int rows = 0, cols = 0;
    std::vector<std::vector<std::pair<int, double>>> col;   // (1-based row, value) per column
    std::vector<double> rhs;
    std::vector<int> type;
    std::vector<int> crit;        // 1-based criterion columns
    std::vector<int> sign;        // +1 more is better, -1 less
};

// A bounded MOLP: criterion columns y1 .. yk defined by equality rows yt - sum c_tj x_j = 0, and
// rows - k resource rows sum a_ij x_j <= b_i over the cols - k activity columns, every activity in
// at least one resource row. Coefficients are sparse and non-negative, so the criteria conflict
// only through the shared resources; b is scaled so that each criterion's maximum is near 40.
inline molp generated(int k, int rows, int cols, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    molp p;
    p.rows = rows;
    p.cols = cols;
    int acts = cols - k, res = rows - k;
    p.col.resize(cols);
    for (int t = 0; t < k; t++) p.col[t].push_back({t + 1, 1.0});
    for (int j = 0; j < acts; j++) {
        std::vector<std::pair<int, double>>& c = p.col[k + j];
        for (int t = 0; t < k; t++)
            if (u(rng) < 0.6) c.push_back({t + 1, -(0.2 + u(rng))});
        bool any = false;
        for (int i = 0; i < res; i++)
            if (u(rng) < 0.12) {
                c.push_back({k + i + 1, 0.1 + u(rng)});
                any = true;
            }
        if (!any) c.push_back({k + 1 + (int)(u(rng) * res) % res, 0.1 + u(rng)});
    }
    // Both programs read the values as printed.
    for (auto& c : p.col)
        for (auto& e : c) e.second = atof(std::to_string(e.second).c_str());
    for (int t = 0; t < k; t++) {
        p.rhs.push_back(0.0);
        p.type.push_back(1);
    }
    for (int i = 0; i < res; i++) {
        char buf[32];
        snprintf(buf, sizeof buf, "%.4f", 4.0 + 4.0 * u(rng));
        p.rhs.push_back(atof(buf));
        p.type.push_back(0);
    }
    for (int t = 0; t < k; t++) {
        p.crit.push_back(t + 1);
        p.sign.push_back(1);
    }
    return p;
}

// The model data file chstool reads (costs 0).
inline std::string model_text(const molp& p)
{
    std::string pairs;
    int nz = 0, ineq = 0;
    char buf[64];
    for (const auto& c : p.col) {
        for (const auto& e : c) {
            snprintf(buf, sizeof buf, "%.17g %d\n", e.second, e.first);
            pairs += buf;
            nz++;
        }
        pairs += "0 0\n";
        nz++;
    }
    for (int t : p.type) ineq += t != 1;
    std::string text = std::to_string(p.cols) + " " + std::to_string(nz) + " " +
                       std::to_string(p.rows) + " " + std::to_string(ineq) + "\n" + pairs;
    for (int i = 0; i < p.rows; i++) {
        snprintf(buf, sizeof buf, "%.17g %d\n", p.rhs[i], p.type[i]);
        text += buf;
    }
    return text;
}

// The same MOLP in Bensolve's input format: every criterion maximised (a criterion where less is
// better as its negation), the rows with their bounds, the columns non-negative.
inline std::string vlp_text(const molp& p)
{
    int nz = 0;
    for (const auto& c : p.col) nz += (int)c.size();
    int k = (int)p.crit.size();
    std::string s = "p vlp max " + std::to_string(p.rows) + " " + std::to_string(p.cols) + " " +
                    std::to_string(nz) + " " + std::to_string(k) + " " + std::to_string(k) + "\n";
    char buf[96];
    for (int j = 0; j < p.cols; j++)
        for (const auto& e : p.col[j]) {
            snprintf(buf, sizeof buf, "a %d %d %.17g\n", e.first, j + 1, e.second);
            s += buf;
        }
    for (int t = 0; t < k; t++) {
        snprintf(buf, sizeof buf, "o %d %d %d\n", t + 1, p.crit[t], p.sign[t]);
        s += buf;
    }
    static const char kind[] = {'u', 's', 'l'};
    for (int i = 0; i < p.rows; i++) {
        snprintf(buf, sizeof buf, "i %d %c %.17g\n", i + 1, kind[p.type[i]], p.rhs[i]);
        s += buf;
    }
    for (int j = 0; j < p.cols; j++) s += "j " + std::to_string(j + 1) + " l 0\n";
    return s + "e\n";
}

inline std::string description(int k, const std::string& data)
{
    std::string s = "benchmark model\ngenerated MOLP\nSign Col Name (Unit) Dec Scale\n";
    for (int t = 0; t < k; t++)
        s += "c+ " + std::to_string(t + 1) + " Y" + std::to_string(t + 1) + " (u) .2 1.0\ncriterion\n";
    return s + "-\nlpm " + data + "\n";
}

inline std::string header(int k, const std::string& mcd)
{
    std::string s = "*QUORVALIS#CHS-file#3.1* benchmark\n" + mcd + "\n" + std::to_string(k) + "\n";
    for (int t = 0; t < k; t++) s += "Y" + std::to_string(t + 1) + " +\n";
    return s;
}


#endif
