// The help file converter: a UTF-8 help text into the code-page-866 file the visualizer shows,
// one line a screen row. The build fails when a line is wider than the help window, the text
// has more lines than the window has rows, or a character has no code-page-866 form or is a
// control character the screen font would draw as a symbol.
//   kelvo_mkhelp IN OUT --max-width CHARS --max-lines LINES
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/cp866.h"

static bool check_and_convert(const char* in, const std::string& text, int max_width, int max_lines,
                              std::string* out)
{
    bool ok = true;
    int line = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string utf8 = text.substr(start, end - start);
        if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
        line++;
        std::vector<char> buf(utf8.size() + 1);
        int len = cp866_from_utf8(utf8.c_str(), buf.data(), buf.size());
        std::string conv(buf.data(), len < 0 ? 0 : (size_t)len);
        size_t q_in = 0, q_out = 0;
        for (char ch : utf8) q_in += ch == '?';
        for (char ch : conv) q_out += ch == '?';
        if (len < 0 || q_out > q_in) {
            fprintf(stderr, "%s:%d: a character without a code-page-866 form\n", in, line);
            ok = false;
        }
        for (char ch : conv)
            if ((unsigned char)ch < 0x20) {
                fprintf(stderr, "%s:%d: control character %d\n", in, line, (unsigned char)ch);
                ok = false;
                break;
            }
        if ((int)conv.size() > max_width) {
            fprintf(stderr, "%s:%d: %d characters, the help window holds %d\n", in, line,
                    (int)conv.size(), max_width);
            ok = false;
        }
        *out += conv;
        *out += '\n';
        start = end + 1;
    }
    if (line > max_lines) {
        fprintf(stderr, "%s: %d lines, the help window shows %d\n", in, line, max_lines);
        ok = false;
    }
    return ok;
}

int main(int argc, char** argv)
{
    int max_width = 0, max_lines = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--max-width")) max_width = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--max-lines")) max_lines = atoi(argv[i + 1]);
    }
    if (argc != 7 || max_width <= 0 || max_lines <= 0) {
        fprintf(stderr, "usage: kelvo_mkhelp IN OUT --max-width CHARS --max-lines LINES\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        fprintf(stderr, "%s: cannot open: %s\n", argv[1], strerror(errno));
        return 1;
    }
    std::string text;
    int c;
    while ((c = fgetc(f)) != EOF) text += (char)c;
    fclose(f);
    std::string conv;
    if (!check_and_convert(argv[1], text, max_width, max_lines, &conv)) return 1;
    FILE* o = fopen(argv[2], "wb");
    if (!o) {
        fprintf(stderr, "%s: cannot create: %s\n", argv[2], strerror(errno));
        return 1;
    }
    bool ok = fwrite(conv.data(), 1, conv.size(), o) == conv.size();
    ok = fclose(o) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "%s: write failed\n", argv[2]);
        remove(argv[2]);
        return 1;
    }
    return 0;
}
