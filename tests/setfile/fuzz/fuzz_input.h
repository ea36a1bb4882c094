// Shared by the set-file fuzz targets: each input is written to a file in the working directory,
// since every reader takes a path; the model description that set_read follows is written once.
#ifndef KELVO_TESTS_SETFILE_FUZZ_INPUT_H
#define KELVO_TESTS_SETFILE_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static inline void fuzz_write(const char* name, const uint8_t* data, size_t size)
{
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

// fz.mcd: the criteria A ... J in columns 1 ... 10, model type "lpm".
static inline void fuzz_description()
{
    static const char text[] =
        "fuzz\nfuzz model\nheadings\n"
        "c+ 1 A (u) .1 1\na\nc+ 2 B (u) .1 1\nb\nc+ 3 C (u) .1 1\nc\nc+ 4 D (u) .1 1\nd\n"
        "c+ 5 E (u) .1 1\ne\nc+ 6 F (u) .1 1\nf\nc+ 7 G (u) .1 1\ng\nc+ 8 H (u) .1 1\nh\n"
        "c+ 9 I (u) .1 1\ni\nc+ 10 J (u) .1 1\nj\n-\nlpm fz.dat\n";
    fuzz_write("fz.mcd", (const uint8_t*)text, sizeof text - 1);
}

#endif
