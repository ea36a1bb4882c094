// The lock of a lab directory: a second process is turned away and told who holds it, the lock
// goes with a killed holder, and the temporary files of killed runs are swept.
#include "base/dir_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tests/support/run_kit.h"

namespace {

struct DirLock : testing::Test {
    std::string dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/kelvo-lock-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0); }
    // A process that takes the lock of dir and waits to be killed; its id once it holds it.
    pid_t holder() { return kit_hold_lock(dir); }
    void touch(const std::string& name, time_t age_s)
    {
        std::string path = dir + "/" + name;
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        fclose(f);
        struct timespec t[2];
        clock_gettime(CLOCK_REALTIME, &t[0]);
        t[0].tv_sec -= age_s;
        t[1] = t[0];
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
    }
    bool exists(const std::string& name)
    {
        struct stat st;
        return lstat((dir + "/" + name).c_str(), &st) == 0;
    }
};

TEST_F(DirLock, SecondProcessIsToldWhoHoldsItUntilTheHolderIsKilled)
{
    pid_t pid = holder();
    ASSERT_GT(pid, 0);
    // The test process asks in a child of its own, as a second lab would.
    int st = 0;
    pid_t asker = fork();
    if (asker == 0) {
        lock_holder h;
        int r = lock_take(dir.c_str(), &h);
        char host[lock_host_size];
        gethostname(host, sizeof host);
        _exit(r == lock_busy && h.pid == pid && std::string(h.host) == host ? 0 : 1);
    }
    waitpid(asker, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the second taker was not turned away";

    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    lock_holder h;
    EXPECT_EQ(lock_take(dir.c_str(), &h), lock_taken);
    // Taking it again in the same process holds.
    EXPECT_EQ(lock_take(dir.c_str(), &h), lock_taken);
}

TEST_F(DirLock, SweepRemovesOnlyOldTemporariesOfOutputFiles)
{
    touch("outputr9.chs.tmpA1b2C3", 60);   // a killed run's
    touch("lab.prn.tmpzzzzzz", 60);
    touch("lab.prn.tmpzz", 60);           // not a temporary name
    touch("notes.tmp", 60);
    touch("lab.prn", 60);
    ASSERT_EQ(symlink("/etc/hostname", (dir + "/media.dat.tmpQQQQQQ").c_str()), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/media.dat.tmpQQQQQQ").c_str(), nullptr, AT_SYMLINK_NOFOLLOW), 0);
    lock_holder h;
    ASSERT_EQ(lock_take(dir.c_str(), &h), lock_taken);
    touch("fix_file.dat.tmpNEWNEW", -5);   // written after the lock was taken
    EXPECT_EQ(lock_sweep_temporaries(dir.c_str()), 2);
    EXPECT_FALSE(exists("outputr9.chs.tmpA1b2C3"));
    EXPECT_FALSE(exists("lab.prn.tmpzzzzzz"));
    for (const char* kept : {"lab.prn.tmpzz", "notes.tmp", "lab.prn", "media.dat.tmpQQQQQQ",
                             "fix_file.dat.tmpNEWNEW", ".kelvo-lock"})
        EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(DirLock, PlantedLinkIsNotFollowed)
{
    std::string victim = dir + "/victim";
    touch("victim", 0);
    ASSERT_EQ(symlink(victim.c_str(), (dir + "/.kelvo-lock").c_str()), 0);
    lock_holder h;
    EXPECT_EQ(lock_take(dir.c_str(), &h), lock_failed);
    struct stat st;
    ASSERT_EQ(stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

}  // namespace
