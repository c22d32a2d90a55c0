// The refusal's key wait on a real pseudo-terminal: one whole key is read, and whatever the
// user typed after it stays for the shell.

#include "pc/system/key_wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace quorbel::pc {
namespace {

struct Pty {
    int master { -1 };
    int slave { -1 };
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave, 0);
        // Raw, so that what is left can be read byte for byte after the wait put it back.
        termios mode {};
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
    }
    ~Pty()
    {
        close(slave);
        close(master);
    }
    void type(const std::string& keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
    std::string left()
    {
        int flags = fcntl(slave, F_GETFL);
        fcntl(slave, F_SETFL, flags | O_NONBLOCK);
        usleep(20000);   // the pty hands over what was typed
        std::string rest;
        char byte;
        while (read(slave, &byte, 1) == 1)
            rest += byte;
        fcntl(slave, F_SETFL, flags);
        return rest;
    }
};

TEST(KeyWait, TakesOneWholeKeyAndLeavesTheNext)
{
    struct Case {
        const char* name;
        std::string key;
    };
    for (auto& [name, key] : { Case { "letter", "q" }, Case { "arrow up", "\x1b[A" },
             Case { "F5", "\x1b[15~" }, Case { "Ctrl+Right", "\x1b[1;5C" }, Case { "F1 (SS3)", "\x1bOP" },
             Case { "Alt+a", "\x1b" "a" }, Case { "e acute in UTF-8", "\xc3\xa9" },
             Case { "euro sign in UTF-8", "\xe2\x82\xac" }, Case { "Enter", "\r" } }) {
        Pty pty;
        pty.type(key + "z");
        usleep(20000);
        wait_for_one_key(pty.slave);
        EXPECT_EQ(pty.left(), "z") << name;
    }
}

TEST(KeyWait, ALoneEscIsTheKeyAfterAShortWait)
{
    Pty pty;
    pty.type("\x1b");
    wait_for_one_key(pty.slave);
    pty.type("z");
    EXPECT_EQ(pty.left(), "z");
}

TEST(KeyWait, TheTerminalModeIsPutBack)
{
    Pty pty;
    termios before {};
    tcgetattr(pty.slave, &before);
    pty.type("\x1b[B");
    wait_for_one_key(pty.slave);
    termios after {};
    tcgetattr(pty.slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST(KeyWait, AHungUpTerminalEndsTheWait)
{
    Pty pty;
    close(pty.master);
    pty.master = -1;
    wait_for_one_key(pty.slave);   // returns: the test would hang otherwise
    SUCCEED();
}

}
}
