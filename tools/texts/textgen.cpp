// kelvo_textgen: turns the UTF-8 source of one of the lab's text files into the code-page-866
// file the text pager reads, and refuses a source the pager would show wrongly: a character
// without a code-page-866 form, a row wider than its window, a page longer than its window, a
// header the pager cannot use. Run by data/texts at build time.
#include "base/cp866.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

// The pager's geometry: rows start 5 pixels inside the window and are 16 pixels apart, 8 pixels
// per character; a page is full once the next row would start below y2 - 15.
const int tg_margin = 5;
const int tg_row_step = 16;
const int tg_char_width = 8;
const int tg_bottom_gap = 15;
const int tg_line_limit = 89;    // the pager reads lines into 90 bytes
const int tg_screen_right = 639;
const int tg_hint_top = 325;     // the hint bar starts below this row
const int tg_page_no_width = 4;  // " %d " for page numbers up to 99, drawn at (x2 - 15, y1 - 10)

// The window header of a text file.
struct tg_header {
    int x1, y1, x2, y2, text, back, frame, paged;
};

static const char* tg_file = "";
static int tg_errors = 0;

static void tg_error(int line, const char* what, const std::string& detail = std::string())
{
    fprintf(stderr, "%s:%d: %s%s%s\n", tg_file, line, what, detail.empty() ? "" : ": ",
            detail.c_str());
    tg_errors++;
}

// The source split into lines without their line breaks (a CR before the LF is dropped).
static bool tg_read_lines(const char* path, std::vector<std::string>* lines)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "%s: cannot open: %s\n", path, strerror(errno));
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return true;
}

// One line in code page 866; a character without a form there is an error.
static std::string tg_convert(const std::string& utf8, int line)
{
    std::vector<char> out(utf8.size() + 1);
    cp866_from_utf8(utf8.c_str(), out.data(), out.size());
    std::string conv(out.data());
    size_t q_in = 0, q_out = 0;
    for (char c : utf8) q_in += c == '?';
    for (char c : conv) q_out += c == '?';
    if (q_out > q_in) tg_error(line, "character without a code-page-866 form", utf8);
    return conv;
}

// Result: false when the header cannot be read at all.
static bool tg_check_header(const std::string& line, tg_header* h)
{
    int n = sscanf(line.c_str(), "%d%d%d%d%d%d%d%d", &h->x1, &h->y1, &h->x2, &h->y2, &h->text,
                   &h->back, &h->frame, &h->paged);
    if (n != 8) {
        tg_error(1, "the header needs eight numbers: x1 y1 x2 y2 text background frame paging");
        return false;
    }
    if (h->x1 < 0 || h->x1 >= h->x2 || h->x2 > tg_screen_right || h->y1 < 0 || h->y1 >= h->y2 ||
        h->y2 > tg_hint_top)
        tg_error(1, "the window must lie on the screen above the hint bar", line);
    for (int c : {h->text, h->back, h->frame})
        if (c < 0 || c > 15) tg_error(1, "colours are 0 to 15", line);
    if (h->text == h->back) tg_error(1, "text colour equals the background", line);
    if (h->paged != 0 && h->paged != 1) tg_error(1, "paging mode is 0 or 1", line);
    if (h->paged == 1 &&
        (h->y1 < 10 || h->x2 - 15 + tg_page_no_width * tg_char_width > tg_screen_right + 1))
        tg_error(1, "the page number above the window's right corner would leave the screen");
    return true;
}

// Checks the body against the window; pages end at "#" lines.
static void tg_check_body(const std::vector<std::string>& cp, const tg_header& h)
{
    int width = (h.x2 - h.x1 - 2 * tg_margin + 1) / tg_char_width;  // characters per row
    int y = h.y1 + tg_margin;
    int page = 1;
    int page_line = 2;
    bool full = false;
    for (size_t i = 1; i < cp.size(); i++) {
        int line = (int)i + 1;
        const std::string& s = cp[i];
        if ((int)s.size() > tg_line_limit) tg_error(line, "line longer than the pager reads");
        for (unsigned char c : s)
            if (c < 0x20) {
                tg_error(line, "control character in a line");
                break;
            }
        if (!s.empty() && s[0] == '#') {
            // A full page stops before its "#", which then makes an empty page of its own.
            if (full)
                tg_error(page_line, "page too long for its window", "page " + std::to_string(page));
            if (!h.paged) tg_error(line, "a page break in a single-page text hides what follows");
            y = h.y1 + tg_margin;
            page++;
            page_line = line + 1;
            full = false;
            continue;
        }
        if (!s.empty() && s[0] == '@') {
            char name[90];
            int px, py;
            if (sscanf(s.c_str() + 1, "%89s%d%d", name, &px, &py) != 3 || px < 0 || py < 0 ||
                px > tg_screen_right || py >= 350)
                tg_error(line, "a picture line is @NAME X Y with X, Y on the screen", s);
            if (full) tg_error(line, "picture line after a full page", s);
            continue;
        }
        if (full) {
            tg_error(page_line, "page too long for its window", "page " + std::to_string(page));
            // Report each long page once.
            while (i + 1 < cp.size() && !(cp[i + 1].size() && cp[i + 1][0] == '#')) i++;
            continue;
        }
        size_t len = s.find_last_not_of(' ');
        len = len == std::string::npos ? 0 : len + 1;
        if ((int)len > width)
            tg_error(line, "row wider than its window",
                     std::to_string(len) + " characters, room for " + std::to_string(width));
        if (s.size() == 1 && s[0] != ' ')
            tg_error(line, "a row of one character is not shown", s);
        y += tg_row_step;
        // The pager stops reading as soon as the page is full, so the page's last line (its
        // "#" or the end of the file) must be read before that.
        if (y > h.y2 - tg_bottom_gap) full = true;
    }
    if (full) tg_error(page_line, "page too long for its window", "page " + std::to_string(page));
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: kelvo_textgen SOURCE.txt OUT.txt\n");
        return 2;
    }
    tg_file = argv[1];
    std::vector<std::string> lines;
    if (!tg_read_lines(argv[1], &lines)) return 1;
    if (lines.size() < 2) {
        tg_error(1, "a text needs a header and at least one line");
        return 1;
    }
    std::vector<std::string> cp;
    for (size_t i = 0; i < lines.size(); i++) cp.push_back(tg_convert(lines[i], (int)i + 1));
    tg_header h;
    if (tg_check_header(cp[0], &h)) tg_check_body(cp, h);
    if (tg_errors) return 1;
    FILE* o = fopen(argv[2], "wb");
    if (!o) {
        fprintf(stderr, "%s: cannot create: %s\n", argv[2], strerror(errno));
        return 1;
    }
    bool ok = true;
    for (const std::string& s : cp) ok = fprintf(o, "%s\n", s.c_str()) >= 0 && ok;
    ok = fclose(o) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "%s: write failed\n", argv[2]);
        remove(argv[2]);
        return 1;
    }
    return 0;
}
