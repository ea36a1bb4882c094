// Input files read safely: only a regular file is opened for reading where a program expects
// one (a FIFO planted under a data file's name would block the program, a device would feed it
// without end), and lines are read up to the longest one their format allows, so that a huge or
// endless file is refused instead of filling the memory.
#ifndef KELVO_BASE_IN_FILE_H
#define KELVO_BASE_IN_FILE_H

#include <stddef.h>
#include <stdio.h>

// Opens path for reading ("r" or "rb") when it is a regular file, without ever blocking on it.
// Result: the stream, or null with errno set: what open gives (ENOENT, EACCES, ...), or EINVAL
// when path is a FIFO, a device, a socket or a directory.
FILE* in_open(const char* path, const char* mode);

// Whether path is there and not a regular file (a FIFO, a device, a socket, a directory;
// followed through links). Result 1 or 0.
int in_not_regular(const char* path);

// Results of in_line besides the line's length.
enum {
    in_end = 0,        // the end of the file: no more lines
    in_too_long = -1   // the line does not fit: the file is to be refused
};

// Reads one line with its line break into buf (cap bytes, terminator included), at most cap - 1
// bytes; the last line may lack the break. Result: the line's length (> 0), in_end, or
// in_too_long when cap - 1 bytes came without a line break and more follow (the rest of the line
// is left unread). A NUL byte is kept as it is; the length tells where the line ends.
long in_line(FILE* f, char* buf, size_t cap);

#endif
