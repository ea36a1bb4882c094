// kelvo_modelgen: the build-time generator of the regional model's files. It turns the readable
// model source (data/model/region.model) into the model data file the LP reader loads, writes the
// same model as a CPLEX LP file for cross-checks with glpsol, and converts the UTF-8 texts of the
// model (input set file, model description, template) into code page 866.
// Called by data/model/CMakeLists.txt at build time and by people designing the model.
#include "base/cp866.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The model source.
//
//   # text          a comment, to the end of the line (anywhere)
//   let NAME EXPR   a named parameter
//   col NUM NAME UNIT
//                   structural column NUM (1-based, given in increasing order without gaps)
//   row NUM NAME TYPE EXPR
//                   row NUM (1-based, increasing, no gaps); TYPE is <=, = or >=; EXPR its
//                   right-hand side
//     NAME EXPR     (an indented line) the coefficient of column NAME in the last row
//
// EXPR is a product or quotient of numbers and parameter names with an optional leading minus:
// "-0.35*washoff_up", "1/31.536".

struct mg_column {
    std::string name;
    std::string unit;
    int line;
};

struct mg_row {
    std::string name;
    int type;        // 0 less-or-equal, 1 equality, 2 greater-or-equal (the data file's codes)
    double rhs;
    std::vector<std::pair<int, double>> coefs;  // (0-based column, value) in source order
    int line;
};

struct mg_model {
    std::vector<mg_column> cols;
    std::vector<mg_row> rows;
    std::map<std::string, double> params;
    std::map<std::string, int> col_index;
};

static const char* mg_file = "";

static void mg_error(int line, const char* what, const std::string& detail)
{
    fprintf(stderr, "%s:%d: %s%s%s\n", mg_file, line, what, detail.empty() ? "" : ": ",
            detail.c_str());
}

static std::vector<std::string> mg_split(const std::string& s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isspace((unsigned char)s[i])) i++;
        size_t j = i;
        while (j < s.size() && !isspace((unsigned char)s[j])) j++;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

static bool mg_is_name(const std::string& s)
{
    if (s.empty() || !(isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
    for (char c : s)
        if (!(isalnum((unsigned char)c) || c == '_')) return false;
    return true;
}

// Evaluates one product or quotient; false (with a message) on a malformed factor or an
// unknown parameter.
static bool mg_eval_term(const mg_model& m, const std::string& text, int line, double* out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') { negative = true; i++; }
    double value = 1.0;
    char op = '*';
    for (;;) {
        size_t j = i;
        while (j < text.size() && text[j] != '*' && text[j] != '/') j++;
        std::string factor = text.substr(i, j - i);
        double f;
        if (mg_is_name(factor)) {
            auto it = m.params.find(factor);
            if (it == m.params.end()) { mg_error(line, "unknown parameter", factor); return false; }
            f = it->second;
        } else {
            char* end = nullptr;
            errno = 0;
            f = strtod(factor.c_str(), &end);
            if (factor.empty() || *end != '\0' || errno != 0 || !std::isfinite(f)) {
                mg_error(line, "not a number or parameter", factor);
                return false;
            }
        }
        if (op == '*') value *= f;
        else {
            if (f == 0.0) { mg_error(line, "division by zero", text); return false; }
            value /= f;
        }
        if (j >= text.size()) break;
        op = text[j];
        i = j + 1;
    }
    *out = negative ? -value : value;
    return true;
}

// Evaluates EXPR: terms joined by + and - (a sign after the e of an exponent belongs to it).
static bool mg_eval(const mg_model& m, const std::string& text, int line, double* out)
{
    double sum = 0.0;
    size_t start = 0;
    for (size_t i = 1; i <= text.size(); i++) {
        bool split = i == text.size();
        if (!split && (text[i] == '+' || text[i] == '-')) {
            bool exponent = (text[i - 1] == 'e' || text[i - 1] == 'E') && i >= 2 &&
                            (isdigit((unsigned char)text[i - 2]) || text[i - 2] == '.');
            split = !exponent && text[i - 1] != '*' && text[i - 1] != '/';
        }
        if (!split) continue;
        std::string term = text.substr(start, i - start);
        bool minus = false;
        if (!term.empty() && term[0] == '+') term.erase(0, 1);
        else if (start > 0 && text[start] == '-') { minus = true; term.erase(0, 1); }
        double v;
        if (!mg_eval_term(m, term, line, &v)) return false;
        sum += minus ? -v : v;
        start = i;
    }
    *out = sum;
    return true;
}

static bool mg_parse_int(const std::string& s, int* out)
{
    char* end = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || errno != 0 || v < 1 || v > 30000) return false;
    *out = (int)v;
    return true;
}

// Reads the model source; false after printing every problem found.
static bool mg_read(const char* path, mg_model& m)
{
    mg_file = path;
    FILE* f = fopen(path, "r");
    if (!f) { fprintf(stderr, "%s: cannot open: %s\n", path, strerror(errno)); return false; }
    bool ok = true;
    int line = 0;
    int c;
    std::string cur;
    std::vector<std::string> lines;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') { lines.push_back(cur); cur.clear(); }
        else cur += (char)c;
    }
    if (!cur.empty()) lines.push_back(cur);
    fclose(f);

    for (const std::string& raw : lines) {
        line++;
        std::string s = raw.substr(0, raw.find('#'));
        if (!s.empty() && s.back() == '\r') s.pop_back();
        std::vector<std::string> t = mg_split(s);
        if (t.empty()) continue;
        bool indented = isspace((unsigned char)s[0]);
        if (indented) {
            if (m.rows.empty()) { mg_error(line, "coefficient before any row", ""); ok = false; continue; }
            if (t.size() != 2) { mg_error(line, "expected: COLUMN VALUE", s); ok = false; continue; }
            auto it = m.col_index.find(t[0]);
            if (it == m.col_index.end()) { mg_error(line, "unknown column", t[0]); ok = false; continue; }
            double v;
            if (!mg_eval(m, t[1], line, &v)) { ok = false; continue; }
            mg_row& r = m.rows.back();
            bool dup = false;
            for (auto& p : r.coefs) dup = dup || p.first == it->second;
            if (dup) { mg_error(line, "column given twice in this row", t[0]); ok = false; continue; }
            if (v == 0.0) { mg_error(line, "zero coefficient (leave it out)", t[0]); ok = false; continue; }
            r.coefs.push_back({it->second, v});
        } else if (t[0] == "let") {
            double v;
            if (t.size() != 3 || !mg_is_name(t[1])) { mg_error(line, "expected: let NAME VALUE", s); ok = false; continue; }
            if (m.params.count(t[1]) || m.col_index.count(t[1])) { mg_error(line, "name defined twice", t[1]); ok = false; continue; }
            if (!mg_eval(m, t[2], line, &v)) { ok = false; continue; }
            m.params[t[1]] = v;
        } else if (t[0] == "col") {
            int num;
            if (t.size() != 4 || !mg_parse_int(t[1], &num) || !mg_is_name(t[2])) {
                mg_error(line, "expected: col NUMBER NAME UNIT", s); ok = false; continue;
            }
            if (num != (int)m.cols.size() + 1) { mg_error(line, "columns must be numbered 1, 2, ... in order", t[1]); ok = false; continue; }
            if (m.params.count(t[2]) || m.col_index.count(t[2])) { mg_error(line, "name defined twice", t[2]); ok = false; continue; }
            m.col_index[t[2]] = (int)m.cols.size();
            m.cols.push_back({t[2], t[3], line});
        } else if (t[0] == "row") {
            int num;
            if (t.size() != 5 || !mg_parse_int(t[1], &num) || !mg_is_name(t[2])) {
                mg_error(line, "expected: row NUMBER NAME TYPE RHS", s); ok = false; continue;
            }
            if (num != (int)m.rows.size() + 1) { mg_error(line, "rows must be numbered 1, 2, ... in order", t[1]); ok = false; continue; }
            int type = t[3] == "<=" ? 0 : t[3] == "=" ? 1 : t[3] == ">=" ? 2 : -1;
            if (type < 0) { mg_error(line, "row type must be <=, = or >=", t[3]); ok = false; continue; }
            double rhs;
            if (!mg_eval(m, t[4], line, &rhs)) { ok = false; continue; }
            mg_row r;
            r.name = t[2];
            r.type = type;
            r.rhs = rhs;
            r.line = line;
            m.rows.push_back(r);
        } else {
            mg_error(line, "unknown statement", t[0]);
            ok = false;
        }
    }
    for (const mg_row& r : m.rows)
        if (r.coefs.empty()) { mg_error(r.line, "row has no coefficients", r.name); ok = false; }
    std::vector<int> used(m.cols.size(), 0);
    for (const mg_row& r : m.rows)
        for (auto& p : r.coefs) used[p.first] = 1;
    for (size_t j = 0; j < m.cols.size(); j++)
        if (!used[j]) { mg_error(m.cols[j].line, "column appears in no row", m.cols[j].name); ok = false; }
    if (m.rows.empty() || m.cols.empty()) { mg_error(line, "no rows or no columns", ""); ok = false; }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Outputs.

// The model data file: counts, the columns' (value, row) pairs ending with (cost 0, row 0), then
// the rows' (right-hand side, type) pairs. Every cost is 0: the lab sets the criteria's costs.
static bool mg_write_data(const mg_model& m, const char* path)
{
    size_t ncol = m.cols.size(), nrow = m.rows.size();
    std::vector<std::vector<std::pair<int, double>>> bycol(ncol);
    for (size_t i = 0; i < nrow; i++)
        for (auto& p : m.rows[i].coefs) bycol[p.first].push_back({(int)i + 1, p.second});
    size_t nz = 0, ineq = 0;
    for (auto& c : bycol) nz += c.size() + 1;
    for (auto& r : m.rows) ineq += r.type != 1;
    FILE* f = fopen(path, "w");
    if (!f) { fprintf(stderr, "%s: cannot create: %s\n", path, strerror(errno)); return false; }
    fprintf(f, "%zu %zu %zu %zu\n", ncol, nz, nrow, ineq);
    for (size_t j = 0; j < ncol; j++) {
        for (auto& p : bycol[j]) fprintf(f, "%.10g %d  ", p.second, p.first);
        fprintf(f, "0 0\n");
    }
    for (auto& r : m.rows) fprintf(f, "%.10g %d\n", r.rhs, r.type);
    bool ok = fflush(f) == 0 && !ferror(f);
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        // A half-written data file must not pass for an up-to-date one.
        fprintf(stderr, "%s: write failed\n", path);
        remove(path);
    }
    return ok;
}

static void mg_term(FILE* f, double v, const std::string& name, bool first)
{
    if (v < 0) fprintf(f, " - %.10g %s", -v, name.c_str());
    else fprintf(f, "%s%.10g %s", first ? " " : " + ", v, name.c_str());
}

// The model as a CPLEX LP file with the given objective (column weights) and right-hand sides.
static bool mg_write_lp(const mg_model& m, const char* path, const std::vector<double>& obj,
                        const std::vector<double>& rhs, bool minimise)
{
    FILE* f = fopen(path, "w");
    if (!f) { fprintf(stderr, "%s: cannot create: %s\n", path, strerror(errno)); return false; }
    fprintf(f, "%s\n obj:", minimise ? "Minimize" : "Maximize");
    // Every column appears in the objective, zero weights included, so that readers of the LP
    // file number the columns as the model does.
    bool first = true;
    for (size_t j = 0; j < m.cols.size(); j++) {
        mg_term(f, obj[j], m.cols[j].name, first);
        first = false;
    }
    fprintf(f, "\nSubject To\n");
    for (size_t i = 0; i < m.rows.size(); i++) {
        const mg_row& r = m.rows[i];
        fprintf(f, " %s:", r.name.c_str());
        first = true;
        for (auto& p : r.coefs) { mg_term(f, p.second, m.cols[p.first].name, first); first = false; }
        fprintf(f, " %s %.10g\n", r.type == 0 ? "<=" : r.type == 1 ? "=" : ">=", rhs[i]);
    }
    fprintf(f, "End\n");
    bool ok = fflush(f) == 0 && !ferror(f);
    ok = fclose(f) == 0 && ok;
    return ok;
}

// Converts a UTF-8 text file into code page 866 line by line; every line (without its line
// break) must be shorter than max_line bytes when max_line > 0.
static bool mg_convert(const char* in, const char* out, int max_line)
{
    mg_file = in;
    FILE* f = fopen(in, "rb");
    if (!f) { fprintf(stderr, "%s: cannot open: %s\n", in, strerror(errno)); return false; }
    std::string text;
    int c;
    while ((c = fgetc(f)) != EOF) text += (char)c;
    fclose(f);
    std::vector<char> buf(text.size() + 1);
    if (cp866_from_utf8(text.c_str(), buf.data(), buf.size()) < 0) {
        fprintf(stderr, "%s: conversion failed\n", in);
        return false;
    }
    std::string conv(buf.data());
    bool ok = true;
    int line = 1;
    size_t start = 0;
    for (size_t i = 0; i <= conv.size(); i++) {
        if (i == conv.size() || conv[i] == '\n') {
            size_t len = i - start;
            if (len && conv[start + len - 1] == '\r') len--;
            if (max_line > 0 && (int)len >= max_line && i > start) {
                mg_error(line, "line too long", std::to_string(len) + " characters");
                ok = false;
            }
            line++;
            start = i + 1;
        }
    }
    // The converter writes '?' for a character that has no code-page-866 form.
    size_t q_in = 0, q_out = 0;
    for (char ch : text) q_in += ch == '?';
    for (char ch : conv) q_out += ch == '?';
    if (q_out > q_in) {
        mg_error(0, "characters without a code-page-866 form", std::to_string(q_out - q_in));
        ok = false;
    }
    if (!ok) return false;
    FILE* o = fopen(out, "wb");
    if (!o) { fprintf(stderr, "%s: cannot create: %s\n", out, strerror(errno)); return false; }
    ok = fwrite(conv.data(), 1, conv.size(), o) == conv.size();
    ok = fclose(o) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "%s: write failed\n", out);
        remove(out);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------

static int mg_usage()
{
    fprintf(stderr,
            "usage: kelvo_modelgen data SOURCE OUT.dat\n"
            "       kelvo_modelgen lp SOURCE OUT.lp [--rhs ROW=VALUE]... [--objective COL=W[,COL=W]...]"
            " [--min]\n"
            "       kelvo_modelgen text IN OUT [--max-line N]\n");
    return 2;
}

// Parses "A=B" with A a 1-based index up to limit.
static bool mg_pair(const char* s, size_t limit, size_t* index, double* value)
{
    char* end = nullptr;
    long a = strtol(s, &end, 10);
    if (end == s || *end != '=' || a < 1 || (size_t)a > limit) return false;
    const char* v = end + 1;
    errno = 0;
    *value = strtod(v, &end);
    if (end == v || errno != 0 || !std::isfinite(*value)) return false;
    *index = (size_t)a - 1;
    return *end == '\0' || *end == ',';
}

int main(int argc, char** argv)
{
    if (argc < 4) return mg_usage();
    std::string cmd = argv[1];
    if (cmd == "text") {
        int max_line = 0;
        for (int i = 4; i < argc; i++) {
            if (!strcmp(argv[i], "--max-line") && i + 1 < argc) max_line = atoi(argv[++i]);
            else return mg_usage();
        }
        return mg_convert(argv[2], argv[3], max_line) ? 0 : 1;
    }
    mg_model m;
    if (cmd != "data" && cmd != "lp") return mg_usage();
    if (!mg_read(argv[2], m)) return 1;
    if (cmd == "data") {
        if (argc != 4) return mg_usage();
        return mg_write_data(m, argv[3]) ? 0 : 1;
    }
    std::vector<double> obj(m.cols.size(), 0.0), rhs;
    for (auto& r : m.rows) rhs.push_back(r.rhs);
    bool minimise = false;
    for (int i = 4; i < argc; i++) {
        size_t k;
        double v;
        if (!strcmp(argv[i], "--min")) minimise = true;
        else if (!strcmp(argv[i], "--rhs") && i + 1 < argc) {
            if (!mg_pair(argv[++i], rhs.size(), &k, &v)) return mg_usage();
            rhs[k] = v;
        } else if (!strcmp(argv[i], "--objective") && i + 1 < argc) {
            const char* s = argv[++i];
            for (;;) {
                if (!mg_pair(s, obj.size(), &k, &v)) return mg_usage();
                obj[k] = v;
                s = strchr(s, ',');
                if (!s) break;
                s++;
            }
        } else return mg_usage();
    }
    return mg_write_lp(m, argv[3], obj, rhs, minimise) ? 0 : 1;
}
