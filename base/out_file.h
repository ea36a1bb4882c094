// Output files that are never half-written: the text goes to a temporary file beside the target
// and replaces the target only once it was written and closed without an error. A target that
// exists and is not a regular file (a device, a FIFO) is written directly and never removed or
// renamed. Every program's result files go through here: set files, the report, the goal file,
// the view settings, the model description.
#ifndef KELVO_BASE_OUT_FILE_H
#define KELVO_BASE_OUT_FILE_H

#include <stdio.h>

const int out_path_size = 4096;    // bytes of a target's path, terminator included

struct out_file {
    FILE* fp;                      // the stream to write, null when closed
    int direct;                    // 1: the target itself is being written (not a regular file)
    char path[out_path_size];      // the target
    char temp[out_path_size];      // the temporary file in the target's directory
};

// Opens path for writing ("w" or "wb"): a temporary file in the same directory, or the target
// itself when it exists and is not a regular file. Result: the stream (also of->fp), or null with
// errno set (ENAMETOOLONG for a path that does not fit); nothing is created then.
FILE* out_open(out_file* of, const char* path, const char* mode);

// Closes the stream, checking the earlier writes and the close, and renames the temporary file
// over the target. Result: 0, or -1 with errno set: the temporary file is removed and the target
// is as it was before out_open.
int out_commit(out_file* of);

// Gives the file up: closes the stream and removes the temporary file; the target keeps its old
// content. Safe to call on a closed out_file.
void out_abort(out_file* of);

#endif
