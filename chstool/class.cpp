// chstool class: a class's protocols in one table. Reads protocol.txt (the goal runs the lab
// appends, layout in lab/protocol.h) of every lab directory named, and prints each student's
// last run (or every run) as a table or CSV; with --map, each group of students with the same
// areas gets that set's decision map with their goals drawn on it, as a PNG picture.
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/out_file.h"
#include "chstool/chstool.h"
#include "platform/ega_device.h"
#include "platform/shot.h"
#include "screen/draw.h"
#include "screen/gr_kernel.h"
#include "screen/video.h"
#include "setfile/set_read.h"
#include "viz/map_view.h"
#include "viz/picture.h"
#include "viz/viz_set.h"

namespace {

const int class_dirs_max = 1000;      // lab directories in one run
const float edge_gap = 1.0f;          // points of income or profit by which a decision beats
                                      // its goal: the goal lay on a slice's flat edge
const char protocol_name[] = "protocol.txt";

// One goal run read back from a protocol.
struct run {
    std::string dir, student, time;
    float upper = 0, lower = 0;
    float goal[3] = {0, 0, 0};
    float decision[3] = {0, 0, 0};
    float release = 0;
    int levels[3] = {0, 0, 0};
    std::vector<std::string> assessment;
    int complete = 0;   // every line of the block was read
};

// The value of "key:" lines, after the key and its blanks; null for another key.
const char* value_of(const std::string& line, const char* key)
{
    const size_t n = strlen(key);
    if (line.compare(0, n, key) != 0) return 0;
    const char* p = line.c_str() + n;
    while (*p == ' ') p++;
    return p;
}

// Appends the runs of dir/protocol.txt to out. Result: the runs read, -1 when the protocol
// cannot be opened; *bad counts blocks that could not be read whole.
int read_protocol(const std::string& dir, std::vector<run>* out, int* bad)
{
    const std::string path = dir + "/" + protocol_name;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return -1;
    int count = 0;
    run r;
    int fields = 0, in_block = 0;
    auto finish = [&]() {
        if (!in_block) return;
        r.complete = fields == 6;
        if (r.complete) {
            if (r.student.empty()) {
                size_t slash = dir.find_last_of('/');
                r.student = slash == std::string::npos ? dir : dir.substr(slash + 1);
            }
            out->push_back(r);
            count++;
        } else {
            (*bad)++;
        }
        r = run();
        fields = 0;
        in_block = 0;
    };
    char buf[2048];
    while (fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        const char* v;
        if (line == "--- goal run") {
            finish();
            in_block = 1;
            r.dir = dir;
        } else if (!in_block) {
            continue;
        } else if ((v = value_of(line, "student:"))) {
            r.student = v;
        } else if ((v = value_of(line, "time:"))) {
            r.time = v;
            fields++;
        } else if ((v = value_of(line, "areas:"))) {
            fields += sscanf(v, "upper %f, lower %f", &r.upper, &r.lower) == 2;
        } else if ((v = value_of(line, "goal:"))) {
            fields += sscanf(v, "income %f %%, profit %f %%, morbidity %f", &r.goal[0], &r.goal[1], &r.goal[2]) == 3;
        } else if ((v = value_of(line, "decision:"))) {
            fields += sscanf(v, "income %f %%, profit %f %%, morbidity %f, release %f", &r.decision[0],
                             &r.decision[1], &r.decision[2], &r.release) == 4;
        } else if ((v = value_of(line, "levels:"))) {
            fields += sscanf(v, "farmers %d, businessmen %d, city %d", &r.levels[0], &r.levels[1], &r.levels[2]) == 3;
        } else if ((v = value_of(line, "assessment:"))) {
            if (r.assessment.empty()) fields++;
            r.assessment.push_back(v);
        }
    }
    finish();
    fclose(f);
    return count;
}

// "farmers 1, city 2" or "nobody".
std::string restless(const run& r)
{
    static const char* const who[3] = {"farmers", "businessmen", "city"};
    std::string s;
    for (int i = 0; i < 3; i++)
        if (r.levels[i]) {
            if (!s.empty()) s += ", ";
            s += who[i] + std::string(" ") + std::to_string(r.levels[i]);
        }
    return s.empty() ? "nobody" : s;
}

// 1 when the decision beat the goal by more than edge_gap in income or profit.
int on_edge(const run& r)
{
    return r.decision[0] - r.goal[0] > edge_gap || r.decision[1] - r.goal[1] > edge_gap;
}

// A CSV field: quoted, with its quotes doubled.
std::string csv(const std::string& s)
{
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The width of s on a terminal: UTF-8 characters.
int width_of(const std::string& s)
{
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Loads ega.fnt (and the visualizer's other fonts) from beside this program (a build's run
// directory), else from the installation's data files, else from the current directory.
// Result 0, or 1 without ega.fnt.
int load_fonts(const char* program_dir)
{
    static const char* const files[] = {"ega.fnt", "cga.fnt", "cga_ver.fnt"};
    for (int i = 0; i < 3; i++) {
        uint8_t* image = load_file((std::string(program_dir) + files[i]).c_str());
        if (!image) image = load_file((std::string(program_dir) + "../share/kelvo/" + files[i]).c_str());
        if (!image) image = load_file(files[i]);
        if (!image && i == 0) return 1;
    }
    return 0;
}

// The map of the set in the current directory (outputr9.chs, its description written for
// income_scale) with the runs' goals as white crosses and their decisions as black dots, each
// goal numbered; written to png. Result 0, or 1 with a message.
int draw_group_map(const std::vector<const run*>& runs, float income_scale, const std::string& png)
{
    viz.viz_set_interactive = 0;
    viz_tables_reset();
    set_record* s = &viz.set_records[0];
    snprintf(s->name, sizeof s->name, "outputr9");
    s->state = set_loading;
    const int16_t r = load_set(0);
    if (r != load_set_ok) return chs_viz_load_error("class", "outputr9.chs", "outputr9.chs", s->description_name, r);
    s->state = set_loaded;
    viz.viz_crit_count = s->n;
    if (map_view_prepare(view_large, 0, 0) != map_view_ok) return chs_error("class", "cannot draw the map: not enough memory");
    gr_bind_entry(ega_request, mode_table[gr_mode_ega].driver);
    gr_setmode(gr_mode_ega);
    map_view_draw(view_large);
    const int arm = 4;   // pixels of a cross's arm
    for (size_t i = 0; i < runs.size(); i++) {
        const run& u = *runs[i];
        int16_t gx, gy, dx, dy;
        value_to_pixel(large_map, obj_index_slices, u.goal[0] / income_scale, u.goal[1] / 10.0f, &gx, &gy);
        value_to_pixel(large_map, obj_index_slices, u.decision[0] / income_scale, u.decision[1] / 10.0f, &dx, &dy);
        gr_setcolor(0);
        gr_box((int16_t)(dx - 1), (int16_t)(dy - 1), (int16_t)(dx + 1), (int16_t)(dy + 1), 1);
        for (int c = 0; c < 2; c++) {
            // A black cross under a white one, so that it shows on every slice colour.
            gr_setcolor(c ? 15 : 0);
            const int w = c ? 0 : 1;
            for (int o = -w; o <= w; o++) {
                gr_moveto((int16_t)(gx - arm), (int16_t)(gy + o));
                gr_lineto((int16_t)(gx + arm), (int16_t)(gy + o));
                gr_moveto((int16_t)(gx + o), (int16_t)(gy - arm));
                gr_lineto((int16_t)(gx + o), (int16_t)(gy + arm));
            }
        }
        char label[16];
        snprintf(label, sizeof label, "%d", (int)i + 1);
        gr_setcolor(15);
        gr_setbkcolor(0);
        text_at((int16_t)(gx + arm + 2), (int16_t)(gy - 16), label);
    }
    // Through a temporary file renamed over the target, as chstool map writes its picture.
    out_file of;
    if (!out_open(&of, png.c_str(), "wb"))
        return chs_error("class", "cannot write the picture %s: %s", png.c_str(), strerror(errno));
    if (shot_write_file(of.fp, ega_height) != 0) {
        const int e = errno ? errno : EIO;
        out_abort(&of);
        return chs_error("class", "cannot write the picture %s: %s", png.c_str(), strerror(e));
    }
    if (out_commit(&of) != 0)
        return chs_error("class", "cannot write the picture %s: %s", png.c_str(), strerror(errno));
    viz_tables_reset();
    return 0;
}

}  // namespace

int chs_class(int argc, char** argv)
{
    int every = 0, as_csv = 0;
    const char* map_dir = 0;
    const char* model_dir = 0;
    int english = 0;
    std::vector<std::string> dirs;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (!strcmp(a, "--all")) {
            every = 1;
        } else if (!strcmp(a, "--csv")) {
            as_csv = 1;
        } else if ((!strcmp(a, "--map") || !strcmp(a, "--model")) && i + 1 < argc) {
            (a[3] == 'a' ? map_dir : model_dir) = argv[++i];
        } else if (!strcmp(a, "--lang") && i + 1 < argc) {
            const char* lang = argv[++i];
            if (strcmp(lang, "ru") && strcmp(lang, "en")) return chs_error("class", "--lang wants ru or en, not '%s'", lang);
            english = !strcmp(lang, "en");
        } else if (a[0] == '-' && a[1] == '-') {
            return chs_error("class", "unknown or incomplete option '%s' (chstool class --help)", a);
        } else {
            if ((int)dirs.size() == class_dirs_max) return chs_error("class", "more than %d lab directories", class_dirs_max);
            std::string d = a;
            while (d.size() > 1 && d.back() == '/') d.pop_back();
            dirs.push_back(d);
        }
    }
    if (dirs.empty()) return chs_error("class", "wants one or more lab directories (chstool class --help)");

    std::vector<run> runs;
    int missing = 0, bad = 0;
    for (const std::string& d : dirs)
        if (read_protocol(d, &runs, &bad) < 0) {
            fprintf(stderr, "chstool: class: %s: no protocol: %s\n", d.c_str(), strerror(errno));
            missing++;
        }
    if (bad) fprintf(stderr, "chstool: class: %d goal run%s left out: the block is incomplete\n", bad, bad == 1 ? "" : "s");
    // The last run of each student of each directory, unless every run is wanted.
    std::vector<const run*> shown;
    for (size_t i = 0; i < runs.size(); i++) {
        if (!every) {
            bool later = false;
            for (size_t k = i + 1; k < runs.size() && !later; k++)
                later = runs[k].dir == runs[i].dir && runs[k].student == runs[i].student;
            if (later) continue;
        }
        shown.push_back(&runs[i]);
    }

    if (as_csv) {
        printf("student,directory,time,upper,lower,goal_income,goal_profit,goal_morbidity,income,profit,"
               "morbidity,release,farmers,businessmen,city,edge,assessment\n");
        for (const run* r : shown) {
            std::string said;
            for (const std::string& a : r->assessment) said += (said.empty() ? "" : " / ") + a;
            printf("%s,%s,%s,%.1f,%.1f,%.1f,%.1f,%.2f,%.2f,%.2f,%.2f,%.2f,%d,%d,%d,%d,%s\n", csv(r->student).c_str(),
                   csv(r->dir).c_str(), csv(r->time).c_str(), r->upper, r->lower, r->goal[0], r->goal[1], r->goal[2],
                   r->decision[0], r->decision[1], r->decision[2], r->release, r->levels[0], r->levels[1],
                   r->levels[2], on_edge(*r), csv(said).c_str());
        }
    } else {
        int name_w = 7;
        for (const run* r : shown) name_w = std::max(name_w, width_of(r->student));
        printf("%-*s  %-19s  %-11s  %-18s  %-24s  %s\n", name_w, "student", "time", "areas", "goal I/P/M",
               "decision I/P/M release", "restless");
        for (const run* r : shown) {
            char areas[32], goal[48], dec[64];
            snprintf(areas, sizeof areas, "%g/%g", r->upper, r->lower);
            snprintf(goal, sizeof goal, "%.1f/%.1f/%.2f", r->goal[0], r->goal[1], r->goal[2]);
            snprintf(dec, sizeof dec, "%.1f/%.1f/%.2f %.1f", r->decision[0], r->decision[1], r->decision[2], r->release);
            printf("%s%*s  %-19s  %-11s  %-18s  %-24s  %s%s\n", r->student.c_str(), name_w - width_of(r->student), "",
                   r->time.c_str(), areas, goal, dec, restless(*r).c_str(),
                   on_edge(*r) ? "  (goal on a flat edge: the decision beat it)" : "");
        }
    }

    int status = missing == (int)dirs.size() ? 1 : 0;
    if (map_dir && !shown.empty()) {
        char self[PATH_MAX], out_abs[PATH_MAX], cwd[PATH_MAX], model_abs[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = 0;
        if (char* slash = strrchr(self, '/')) slash[1] = 0;
        // As the guide's example has it: a directory for the pictures that is not there yet.
        if (mkdir(map_dir, 0777) != 0 && errno != EEXIST)
            return chs_error("class", "cannot make the directory %s: %s", map_dir, strerror(errno));
        if (!realpath(map_dir, out_abs)) return chs_error("class", "cannot write pictures into %s: %s", map_dir, strerror(errno));
        // The model files: the directory given, else those beside this program (the run
        // directory of a build, or the installation's data files).
        std::string models = model_dir ? model_dir : std::string(self);
        if (!model_dir && access((models + "inlabr9.chs").c_str(), R_OK) != 0) models += "../share/kelvo";
        if (!realpath(models.c_str(), model_abs)) return chs_error("class", "cannot open the model directory %s: %s", models.c_str(), strerror(errno));
        if (!getcwd(cwd, sizeof cwd)) return chs_error("class", "cannot tell the current directory: %s", strerror(errno));
        if (load_fonts(self) != 0) return chs_error("class", "cannot draw: the font ega.fnt is neither beside chstool nor in its installation");
        std::vector<bool> done(shown.size(), false);
        for (size_t i = 0; i < shown.size() && !status; i++) {
            if (done[i]) continue;
            std::vector<const run*> group;
            for (size_t k = i; k < shown.size(); k++)
                if (!done[k] && shown[k]->upper == shown[i]->upper && shown[k]->lower == shown[i]->lower) {
                    group.push_back(shown[k]);
                    done[k] = true;
                }
            char work[] = "/tmp/chstool_class_XXXXXX";
            if (!mkdtemp(work)) return chs_error("class", "cannot make a scratch directory: %s", strerror(errno));
            float scale;
            char data_name[set_data_name_size];
            int16_t columns[3];
            char name[64];
            snprintf(name, sizeof name, "map-%g-%g.png", shown[i]->upper, shown[i]->lower);
            const std::string png = std::string(out_abs) + "/" + name;
            status = chs_lab_set("class", model_abs, work, shown[i]->upper, shown[i]->lower, english, &scale, data_name,
                                 columns);
            if (!status) status = draw_group_map(group, scale, png);
            if (chdir(cwd) != 0) status = 1;
            chs_scratch_remove(work);
            if (status) break;
            printf("map %g/%g %s:", shown[i]->upper, shown[i]->lower, png.c_str());
            for (size_t k = 0; k < group.size(); k++) printf(" %zu %s%s", k + 1, group[k]->student.c_str(), k + 1 < group.size() ? "," : "");
            printf("\n");
        }
    }
    return status;
}
