// kelvo's set-file writer: stores the polytope of the approximation as a set file whose header is
// copied from the set file read last, with a backup when that file itself is overwritten.
// Called by the attainable-set run and chstool approx.
#ifndef KELVO_SETFILE_SET_WRITE_H
#define KELVO_SETFILE_SET_WRITE_H

#include <stdint.h>
#include <stdio.h>

const int set_source_size = 40;               // bytes of set_source_name, terminator included
extern char set_source_name[set_source_size]; // the set file read last ("$$$" before any read)

const int16_t set_write_ok = 0;
const int16_t set_write_failed = -8;          // a file cannot be opened, renamed or written, the
                                              // backup name does not fit, or the source header
                                              // is not k + 3 valid lines

// The backup name of path: its own file name's last "." onwards replaced by ".bak" (".bak"
// appended when that name has no "."), into out[0 .. size-1]. Result 0, or -1 when it does not fit.
int set_backup_name(const char* path, char* out, int size);

// Writes the polytope to path: the header lines of set_source_name, the separator, the body.
// The file is written beside path and renamed over it only once complete, so a failure leaves
// path as it was (a device or FIFO is written directly). Writing over the file that was read
// (the same file, however named) keeps the old one under its backup name, which set_source_name
// then holds; the source is never opened for writing. A polytope left in the axis-pair state is
// reconnected first so that every facet is stored. Failures are recorded in set_last_failure and,
// unless set_print_failures is 0, printed on standard output without a newline. Result: 0 or -8.
int16_t set_write(const char* path);

// Writes the body of the polytope to f (positioned after the separator) and closes f; the facet
// and estimated-facet counters are recounted from the lists. Result: 0, or -8 after reporting
// "Disk full" (a write or the close failed) or "Data are incorrect" (counts beyond the file's
// 16-bit fields; set_last_failure.detail then names the count, such as "40000 facets").
int16_t set_write_body(FILE* f);

#endif
