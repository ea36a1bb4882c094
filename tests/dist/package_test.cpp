// The Debian package cpack builds: its files, its runtime dependencies, a launcher that runs.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tests/support/run_kit.h"

namespace {

// Builds the package once into a fresh temporary directory, then questions that one .deb through
// dpkg-deb: control fields first, then the file listing, then an unpacked copy whose launcher is
// run.
TEST(Package, ContentsAndDependencies)
{
    if (system("command -v cpack >/dev/null && command -v dpkg-deb >/dev/null") != 0)
        GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    // A writable array, since mkdtemp replaces the six X's in place with the name it made.
    char t[] = "/tmp/kelvo-package-XXXXXX";
    ASSERT_TRUE(mkdtemp(t));
    std::string dir = t;
    // cpack runs in the build directory, where it finds its configuration by default; -B keeps its
    // output out of that tree.
    std::string cmd = "cd '" KELVO_BUILD_DIR "' && cpack -G DEB -B '" + dir +
                      "' > '" + dir + "/cpack.log' 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << kit_shell_out("cat '" + dir + "/cpack.log'");
    // The macro is joined in at compile time, so the name must match the built version and the
    // amd64 architecture exactly.
    std::string deb = dir + "/kelvo_" KELVO_VERSION "_amd64.deb";
    std::string deps = kit_shell_out("dpkg-deb -f '" + deb + "' Depends");
    for (const char* lib : {"libsdl2-2.0-0", "libpng16-16"})
        EXPECT_NE(deps.find(lib), std::string::npos) << lib << " in " << deps;
    EXPECT_EQ(kit_shell_out("dpkg-deb -f '" + deb + "' Section"), "education\n");
    // The long description is one paragraph: a line indented further would show verbatim.
    std::string description = kit_shell_out("dpkg-deb -f '" + deb + "' Description");
    EXPECT_EQ(description.find("\n  "), std::string::npos) << description;

    // Fields 2 and 6 are owner and path, giving lines such as "root/root ./usr/bin/kelvo"; the
    // searches below thus check ownership too, and their closing newline rules out longer paths.
    std::string files = kit_shell_out("dpkg-deb -c '" + deb + "' | awk '{print $2, $6}'");
    for (const char* f : {"./usr/bin/kelvo", "./usr/bin/chstool", "./usr/libexec/kelvo/kelvo",
                          "./usr/share/kelvo/ega.fnt", "./usr/share/applications/kelvo.desktop",
                          "./usr/share/icons/hicolor/64x64/apps/kelvo.png",
                          "./usr/share/man/man1/kelvo.1.gz", "./usr/share/doc/kelvo/copyright",
                          "./usr/share/doc/kelvo/README.md", "./usr/share/doc/kelvo/model.md"})
        EXPECT_NE(files.find(std::string("root/root ") + f + "\n"), std::string::npos) << f;

    // Unpacked, the launcher answers.
    cmd = "dpkg-deb -x '" + deb + "' '" + dir + "/x' && '" + dir + "/x/usr/bin/kelvo' --version";
    EXPECT_EQ(kit_shell_out(cmd), "kelvo " KELVO_VERSION "\n");
    ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
