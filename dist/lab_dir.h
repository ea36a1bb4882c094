// A student's lab directory: the place where the lab runs and writes its results, with the
// installed read-only data files (fonts, drivers, pictures, texts, help, model) linked or copied
// into it. Used by the launcher of an installed lab.
#ifndef KELVO_DIST_LAB_DIR_H
#define KELVO_DIST_LAB_DIR_H

const int lab_path_size = 4096;            // bytes of a directory or file path, terminator included

// The name of the stamp file in a lab directory: the version whose data files it holds.
extern const char lab_stamp_name[];

// The default lab directory: $XDG_DATA_HOME/kelvo/lab when that is an absolute path, else
// $HOME/.local/share/kelvo/lab, into out[0 .. size-1]. Result: 0, or -1 (no HOME, or too long).
int lab_default_dir(char* out, int size);

// Makes dir and its missing parents (mode 0777 less the umask). Result: 0, or -1 with errno set.
int lab_make_dir(const char* dir);

// Puts every regular file of data_dir into lab_dir as a symbolic link to it (a copy where the
// file system takes no links, recorded in the stamp). Only what the launcher placed is ever
// replaced: a missing name is made; a link into an installation's data directory (share/kelvo)
// that does not lead to the installed file is made again; a recorded copy, a file the lab derives
// again from the data (outputr9.mcd) or a file identical to the installed one is replaced when
// the stamp names another version than version. Any other file of a data file's name (a
// teacher's own text, say) is kept for the lab to use and reported once on standard error (the
// stamp records it); every other file of lab_dir, the student's results, is never touched.
// A stamp that is not a regular file is refused. The stamp is written last. Result: the number
// of files made or replaced (>= 0), or -1 after a message on standard error naming the file and
// the reason.
int lab_fill(const char* lab_dir, const char* data_dir, const char* version);

#endif
