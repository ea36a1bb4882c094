// A program run inside another one's process (pc_run_inside): it starts as a fresh process
// would, with its own section of the key script, and every way it ends returns to the caller
// with the caller's adapter, keyboard, name and script as they were.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/bios.h"
#include "platform/ega_device.h"
#include "platform/kbd.h"
#include "platform/pc.h"
#include "platform/pc_core.h"
#include "test_util.h"

namespace {

std::string dir;
std::string log;   // what the hooks and the inner program did

void outer_hook(void) { log += "outer hook;"; }
void inner_hook(void) { log += "inner hook;"; }

int read_key(void)
{
    uint8_t ch, scan;
    bios_key_read(&ch, &scan);
    return ch;
}

// The inner programs: each ends its own way.
int reads_until_the_script_ends(int, char**)
{
    ega_screen.pixels[0][0] = 9;
    pc_at_exit(inner_hook);
    log += std::string(pc_program_name()) + ":";
    for (;;) log += (char)read_key();   // ends inside the wait after "y"
}

int returns_five(int argc, char** argv)
{
    ega_screen.pixels[0][0] = 9;
    pc_at_exit(inner_hook);
    log += std::to_string(argc) + argv[1] + ";";
    return 5;
}

int ends_with_seven(int, char**)
{
    log += (char)read_key();
    pc_exit(7);
    return 0;
}

int closes_the_window(int, char**)
{
    pc_request_close();
    read_key();
    return 1;
}

class Inside : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = temp_dir();
        std::string keys = dir + "/keys.txt";
        kit_write_file(keys, "@outer\na b c d e\n@inner\nx y\n");
        setenv("KELVO_VIDEO", "headless", 1);
        setenv("KELVO_SHOTS", dir.c_str(), 1);
        setenv("KELVO_KEYS", keys.c_str(), 1);
        ASSERT_EQ(pc_start("outer"), 0);
        pc_at_exit(outer_hook);
    }
};

TEST_F(Inside, EveryEndReturnsToTheCallerAsItWas)
{
    struct {
        const char* id;
        int (*program)(int, char**);
        int status;
        const char* log;
        char outer_key;   // the caller's next key afterwards
    } cases[] = {
        // Its section played from its start, then its hooks (not the caller's) and its end shot.
        {"the script runs out", reads_until_the_script_ends, 3, "inner:xyinner hook;", 'a'},
        {"it returns", returns_five, 5, "2/s1;", 'b'},
        // The hook the returning run left registered is run at this end: it belongs to the
        // program, which may register it once for all its runs.
        {"it ends itself", ends_with_seven, 7, "xinner hook;", 'c'},
        {"its window is closed", closes_the_window, 0, "", 'd'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        ega_screen.pixels[0][0] = 4;
        char a0[] = "inner", a1[] = "/s1";
        char* argv[] = {a0, a1, nullptr};
        EXPECT_EQ(pc_run_inside("inner", c.program, 2, argv), c.status);
        EXPECT_EQ(log, c.log);
        EXPECT_STREQ(pc_program_name(), "outer");
        EXPECT_FALSE(pc_inside());
        EXPECT_EQ(ega_screen.pixels[0][0], 4);
        EXPECT_EQ(read_key(), c.outer_key);
    }
    EXPECT_EQ(access((dir + "/inner-end.png").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/outer-end.png").c_str(), F_OK), 0);
}

TEST_F(Inside, AnUnreadableScriptKeepsTheProgramFromStarting)
{
    std::string keys = dir + "/bad.txt";
    kit_write_file(keys, "@inner\nF77\n");
    setenv("KELVO_KEYS", keys.c_str(), 1);
    log.clear();
    char a0[] = "inner", a1[] = "/s1";
    char* argv[] = {a0, a1, nullptr};
    EXPECT_EQ(pc_run_inside("inner", returns_five, 2, argv), 2);
    EXPECT_EQ(log, "");
    setenv("KELVO_KEYS", (dir + "/keys.txt").c_str(), 1);
}

}  // namespace
