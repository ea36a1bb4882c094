// The printed report of a decision: lab.prn in code page 866 with CR LF line ends, and lab.txt,
// the same in UTF-8 with LF line ends. Called by the goal run.
#include "lab/report.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/cp866.h"
#include "base/out_file.h"
#include "lab/lab.h"
#include "lab/assessment.h"

// Writes text to path through a temporary file; crlf turns every LF into CR LF, cp866 converts
// from UTF-8. Result 0 or -1.
static int write_one(const char* path, const std::string& text, int cp866_form, int crlf)
{
    out_file of;
    FILE* f = out_open(&of, path, "wb");
    if (!f) return -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (cp866_form) {
            std::vector<char> buf(line.size() + 1);
            cp866_from_utf8(line.c_str(), buf.data(), buf.size());
            line = buf.data();
        }
        line += crlf ? "\r\n" : "\n";
        fwrite(line.data(), 1, line.size(), f);
        start = end + 1;
    }
    return out_commit(&of) == 0 ? 0 : -1;
}

int16_t write_report(const float* values)
{
    if (values != lab.decision) memcpy(lab.decision, values, sizeof lab.decision);
    assess();
    std::string text = report_text();
    if (write_one("lab.prn", text, 1, 1) != 0) return report_no_prn;
    if (write_one("lab.txt", text, 0, 0) != 0) return report_no_txt;
    return report_ok;
}
