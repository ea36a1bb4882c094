// Helpers of the regional model's tests; see model_tools.h.
#include "tests/model/model_tools.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string run_dir()
{
    const char* d = getenv("KELVO_RUN_DIR");
    return d && *d ? d : ".";
}

std::string data_dir()
{
#ifdef KELVO_DATA_DIR
    return KELVO_DATA_DIR;
#else
    return run_dir();
#endif
}

std::string model_workdir()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kelvo_model_data_XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (!d) return "/tmp/kelvo_model_data_none";
        dir = d;
        atexit([] { std::filesystem::remove_all(dir); });
        for (const char* f : {"inlabr9.chs", "outputr9.mcd", "outputr9.mc0", "modelr9.dat"})
            std::filesystem::copy_file(data_dir() + "/" + f, dir + "/" + f);
    }
    return dir;
}

int run_command(const std::string& command, std::string* out)
{
    out->clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// chstool run in the model's own working directory, where the set files' descriptions and the
// model data file are found.
static std::string chstool()
{
    static std::string tool = std::filesystem::absolute(run_dir() + "/chstool").string();
    return "cd '" + model_workdir() + "' && '" + tool + "'";
}

static std::string area_options(double up, double low)
{
    char buf[96];
    snprintf(buf, sizeof buf, " --rhs 15=%.9g --rhs 19=%.9g", up, low);
    return buf;
}

// Reads "x J VALUE" lines into a; other lines are ignored.
static void read_values(const std::string& line, lp_answer* a)
{
    int j;
    double v;
    if (sscanf(line.c_str(), "x %d %lf", &j, &v) == 2 && j >= 1 && j <= model_columns) a->x[j] = v;
}

std::vector<lp_answer> model_solve(double up, double low,
                                   const std::vector<std::array<double, 3>>& weights)
{
    // chstool keeps every cost it was given for the later solves, so each objective names all
    // three criterion columns.
    std::string cmd = chstool() + " solve modelr9.dat" + area_options(up, low);
    for (const auto& w : weights) {
        char buf[128];
        snprintf(buf, sizeof buf, " --objective 1=%.9g,2=%.9g,3=%.9g", w[0], w[1], w[2]);
        cmd += buf;
    }
    std::string out;
    run_command(cmd + " 2>/dev/null", &out);
    // One block per solve, each starting with its outcome line; the first block is the solve
    // with the costs as read.
    std::vector<lp_answer> blocks;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("x ", 0) == 0) {
            if (!blocks.empty()) read_values(line, &blocks.back());
            continue;
        }
        lp_answer a;
        a.optimal = line.rfind("optimal", 0) == 0;
        blocks.push_back(a);
    }
    std::vector<lp_answer> answers;
    for (size_t i = 1; i < blocks.size(); i++) answers.push_back(blocks[i]);
    answers.resize(weights.size());
    return answers;
}

lp_answer corner_decision(double up, double low, int c)
{
    // The tie-breaks are small enough never to trade the corner's own criterion, and weigh
    // income and profit alike in per cent of their maxima.
    lp_answer top = model_solve(up, low, {{1, 0, 0}})[0];
    double income_max = top.optimal && top.x[col_income] > 0 ? top.x[col_income] : 1.0;
    const double t = 1e-3;
    std::array<double, 3> w = {t * 100.0 / income_max, t * 10.0, -t};
    w[c - 1] = c == 3 ? -1.0 : 1.0;
    return model_solve(up, low, {w})[0];
}

approx_answer model_approx(double up, double low, const std::string& out_path)
{
    approx_answer a;
    std::string out;
    a.status = run_command(chstool() + " approx inlabr9.chs '" + out_path +
                               "'" + area_options(up, low) +
                               " --precision 0.0001 --vertex-limit 128 --lp-start previous 2>/dev/null",
                           &out);
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        sscanf(line.c_str(), "outcome %d", &a.outcome);
        sscanf(line.c_str(), "vertices %ld facets %ld lps %ld", &a.vertices, &a.facets, &a.lps);
    }
    return a;
}

bool model_goal(const std::string& set_path, const std::array<double, 3>& goal, double up,
                double low, lp_answer* answer)
{
    char buf[160];
    snprintf(buf, sizeof buf, " --goal %.9g,%.9g,%.9g --signs 1,1,-1", goal[0], goal[1], goal[2]);
    std::string out;
    int status = run_command(chstool() + " goal '" + set_path + "'" + buf + area_options(up, low) +
                                 " 2>/dev/null",
                             &out);
    *answer = lp_answer();
    std::istringstream in(out);
    std::string line;
    bool any = false;
    while (std::getline(in, line))
        if (line.rfind("x ", 0) == 0) { read_values(line, answer); any = true; }
    answer->optimal = status == 0 && any;
    return answer->optimal;
}

// ---------------------------------------------------------------------------------------------

static bool get(FILE* f, void* p, size_t n) { return fread(p, 1, n, f) == n; }

bool read_polytope(const std::string& path, set_polytope* p)
{
    *p = set_polytope();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    // Header: magic line, description name, k, then k criterion lines; then the 0x1A byte.
    char line[256];
    bool ok = true;
    int k = 0;
    for (int i = 0; ok && i < 3; i++) ok = fgets(line, sizeof line, f) != nullptr;
    if (ok) ok = sscanf(line, "%d", &k) == 1 && k >= 1 && k <= 10;
    for (int i = 0; ok && i < k; i++) ok = fgets(line, sizeof line, f) != nullptr;
    if (ok) ok = fgetc(f) == 0x1A;
    int16_t h[6];
    float reals[2];
    uint32_t words[2];
    ok = ok && get(f, h, sizeof h) && get(f, reals, sizeof reals) && get(f, words, sizeof words);
    int nf = ok ? h[0] : 0, nv = ok ? h[2] : 0;
    ok = ok && nf >= 0 && nv >= 0;
    // Facet arrays in the order: normal components 1 ... k, offset, estimate.
    std::vector<std::vector<float>> facet(k + 2, std::vector<float>(nf > 0 ? nf : 0));
    for (int a = 0; ok && a < k + 2; a++) ok = nf == 0 || get(f, facet[a].data(), 4u * nf);
    std::vector<std::vector<float>> coord(k, std::vector<float>(nv > 0 ? nv : 0));
    for (int c = 0; ok && c < k; c++) ok = nv == 0 || get(f, coord[c].data(), 4u * nv);
    std::vector<int16_t> owner(nv > 0 ? nv : 0);
    ok = ok && (nv == 0 || get(f, owner.data(), 2u * nv));
    fclose(f);
    if (!ok) return false;
    p->k = k;
    for (int j = 0; j < nf; j++) {
        std::vector<float> n(k);
        double len = 0;
        for (int c = 0; c < k; c++) { n[c] = facet[c][j]; len += n[c] * n[c]; }
        if (len == 0) continue;   // the ideal facet
        p->normals.push_back(n);
        p->offsets.push_back(facet[k][j]);
    }
    for (int v = 0; v < nv; v++) {
        if (owner[v] != -1) continue;   // a support point, not a vertex
        std::vector<float> x(k);
        for (int c = 0; c < k; c++) x[c] = coord[c][v];
        p->vertices.push_back(x);
    }
    return true;
}

unrest assess(double income, double profit, double morbidity, double income_max)
{
    // The lab's rules: the group that is worse off by more than 5 points of per cent grows
    // restless, by more than 10 it calls for new elections; the city by its morbidity.
    unrest u = {0, 0, 0};
    float income_pc = (float)income * (100.0f / (float)income_max);
    float profit_pc = (float)profit * 10.0f;
    float d = income_pc - profit_pc;
    int level = std::fabs(d) > 10 ? 2 : std::fabs(d) > 5 ? 1 : 0;
    if (d < 0) u.farmers = level;
    else u.business = level;
    float m = (float)morbidity;
    u.city = m > 10 ? 3 : m > 5 ? 2 : m > 3 ? 1 : 0;
    return u;
}
