// One lab per directory: a lab holds a lock on the directory it works in for its whole run, so
// that a second lab started there (a class's shared drive, a double click) does not mix its
// results with the first one's. The lock is an fcntl lock on the lock file in that directory,
// which holds the holder's process id and host; the system drops it when the holder ends,
// also when it is killed.
#ifndef KELVO_BASE_DIR_LOCK_H
#define KELVO_BASE_DIR_LOCK_H

#include <time.h>

extern const char lock_file_name[];   // ".kelvo-lock"

enum {
    lock_host_size = 64,   // bytes of a holder's host name, terminator included
};

// The process that holds a directory's lock, as its lock file and the system tell it.
struct lock_holder {
    long pid;                    // 0 when unknown
    char host[lock_host_size];   // "" when unknown
};

// Results of lock_take.
enum {
    lock_taken = 0,    // this process holds the lock now (also when it held it already)
    lock_busy = 1,     // another process holds it: *holder says which; nothing was changed
    lock_failed = -1   // the lock file cannot be made or locked (errno says why)
};

// Takes the lock of directory dir ("." for the current one) for the rest of this process's run.
// Programs started by this one do not get the lock file's descriptor.
int lock_take(const char* dir, lock_holder* holder);

// Keeps the lock over exec: a launcher that took it and starts the lab in its place (which
// takes it again) leaves no moment in which the directory is free. Result 0, or -1 when no lock
// is held.
int lock_keep_on_exec(void);

// When the lock was taken (the lock file's time), 0 before lock_take succeeded.
time_t lock_time(void);

// Removes the temporary files NAME.tmpXXXXXX (of out_file) that a run killed while writing
// left in dir: regular files older than the lock. Call while holding the lock, so that no other
// run's file can be among them. Result: the number removed.
int lock_sweep_temporaries(const char* dir);

#endif
