// Turns a program's --help text into a short manual page at build time, so that the page never
// drifts from what the program says of itself.
// Usage: mkman NAME SECTION VERSION "ONE-LINE DESCRIPTION" HELP.txt OUT.1
#include <stdio.h>
#include <string.h>

// Writes one line of text with roff's special characters made plain.
static void put_line(FILE* out, const char* line)
{
    if (line[0] == '.' || line[0] == '\'') fputs("\\&", out);
    for (const char* p = line; *p; p++) {
        if (*p == '\\') fputs("\\e", out);
        else if (*p == '-') fputs("\\-", out);
        else fputc(*p, out);
    }
    fputc('\n', out);
}

int main(int argc, char** argv)
{
    if (argc != 7) {
        fprintf(stderr, "usage: mkman NAME SECTION VERSION DESCRIPTION HELP.txt OUT\n");
        return 2;
    }
    const char *name = argv[1], *section = argv[2], *version = argv[3], *what = argv[4];
    FILE* in = fopen(argv[5], "r");
    if (!in) {
        fprintf(stderr, "mkman: cannot read %s\n", argv[5]);
        return 1;
    }
    FILE* out = fopen(argv[6], "w");
    if (!out) {
        fprintf(stderr, "mkman: cannot write %s\n", argv[6]);
        fclose(in);
        return 1;
    }
    fprintf(out, ".TH %s %s \"\" \"kelvo %s\" \"User Commands\"\n", name, section, version);
    fprintf(out, ".SH NAME\n%s \\- ", name);
    put_line(out, what);
    char line[1024];
    int in_synopsis = 0, started = 0;
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = 0;
        if (!started) {
            started = 1;
            if (!strncmp(line, "usage: ", 7)) {
                fputs(".SH SYNOPSIS\n.nf\n", out);
                put_line(out, line + 7);
                in_synopsis = 1;
                continue;
            }
            fputs(".SH DESCRIPTION\n.nf\n", out);
        }
        if (in_synopsis && (line[0] == ' ' && strstr(line, "--") == 0)) {
            put_line(out, line);
            continue;
        }
        if (in_synopsis) {
            fputs(".fi\n.SH DESCRIPTION\n.nf\n", out);
            in_synopsis = 0;
        }
        put_line(out, line);
    }
    fputs(".fi\n", out);
    fclose(in);
    if (fclose(out) != 0) {
        fprintf(stderr, "mkman: cannot write %s\n", argv[6]);
        return 1;
    }
    return 0;
}
