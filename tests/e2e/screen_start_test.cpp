// The full-screen program's start and end on a terminal of the test's own (a pty): without a
// terminal it says so and fails; a key typed before it starts is not lost; a signal before its
// event loop ends it with 128 + the signal; a terminal that goes away ends it too.

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace quorbel {
namespace {

using namespace std::chrono_literals;
using test::ScratchFolder;
using test::write_file;

const std::filesystem::path kBinary = QUORBEL_BINARY;
const std::filesystem::path kSourceDir = QUORBEL_SOURCE_DIR;

/// Everything readable on `fd` within `limit`, until `text` has come (or the other end closed).
std::string read_until(int fd, const std::string& text, std::chrono::milliseconds limit = 10s)
{
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (seen.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable { fd, POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        auto got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return seen;
}

/// The wait status of `child`, or nothing if it is still running after `limit` (then killed).
std::optional<int> wait_for_end(pid_t child, std::chrono::milliseconds limit = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    return status;
}

/// The program on a pty of 80x25 (xterm-256color) that cannot become its controlling terminal (it
/// is no session leader), so that closing the pty sends no SIGHUP: the program sees the terminal
/// go away only in its input. Standard error down a pipe of its own.
class ScreenOnPty : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(kSourceDir / "tests/data/identify/wdc-ac22100h.txt", m_folder / "c.txt");
        write_file(m_folder / "m.toml",
            "[speaker]\noutput = \"none\"\n[drive.C]\nidentify = \"c.txt\"\n[cmos]\nimage = \"cmos.bin\"\n");
        winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        ASSERT_EQ(::openpty(&m_master, &m_slave, nullptr, nullptr, &size), 0);
        ASSERT_EQ(::pipe(m_errors), 0);
    }

    void TearDown() override
    {
        for (int fd : { m_master, m_slave, m_errors[0], m_errors[1] })
            if (fd >= 0)
                ::close(fd);
    }

    /// Start the program; `pending`, if not 0, is a signal already waiting when it starts.
    void start(int pending = 0)
    {
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(m_slave, 0);
            ::dup2(m_slave, 1);
            ::dup2(m_errors[1], 2);
            for (int fd : { m_master, m_slave, m_errors[0], m_errors[1] })
                ::close(fd);   // the master left open here would keep the terminal alive
            if (::chdir(m_folder.path().c_str()) != 0)
                ::_exit(120);
            ::setenv("TERM", "xterm-256color", 1);
            ::unsetenv("TMUX");
            if (pending != 0) {
                sigset_t held;
                sigemptyset(&held);
                sigaddset(&held, pending);
                ::sigprocmask(SIG_BLOCK, &held, nullptr);
                ::raise(pending);
            }
            ::execl(kBinary.c_str(), "quorbel", "--machine", "m.toml", nullptr);
            ::_exit(121);
        }
        ::close(m_slave);
        ::close(m_errors[1]);
        m_slave = m_errors[1] = -1;
    }

    void close_terminal()
    {
        ::close(m_master);
        m_master = -1;
    }

    ScratchFolder m_folder;
    int m_master = -1;
    int m_slave = -1;
    int m_errors[2] { -1, -1 };
    pid_t m_child = -1;
};

TEST_F(ScreenOnPty, AKeyTypedBeforeTheStartIsNotLost)
{
    termios raw {};
    ASSERT_EQ(::tcgetattr(m_slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(m_slave, TCSANOW, &raw), 0);
    ASSERT_EQ(::write(m_master, "\033d", 2), 2);   // Alt-D, waiting before the program runs
    start();
    // "Drive " with its space stands only in the open Drives menu ("Drive C", "Drive D").
    auto shown = read_until(m_master, "Drive ");
    EXPECT_NE(shown.find("Drive "), std::string::npos) << "Alt-D typed ahead did not open the menu";
    ASSERT_EQ(::write(m_master, "\033x", 2), 2);   // Alt-X
    read_until(m_master, "\033[?1049l");
    auto status = wait_for_end(m_child);
    ASSERT_TRUE(status) << "did not end on Alt-X";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(ScreenOnPty, ATerminalThatGoesAwayEndsTheScreenWithAFailure)
{
    start();
    auto shown = read_until(m_master, "rives");   // the menu bar's "Drives", its D highlighted
    ASSERT_NE(shown.find("rives"), std::string::npos) << "no first frame";
    close_terminal();
    auto status = wait_for_end(m_child);
    ASSERT_TRUE(status) << "still running after its terminal went away";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 5);
    auto errors = read_until(m_errors[0], "\n");
    EXPECT_EQ(errors, "quorbel: the terminal hung up or its input ended; the screen was closed\n");
}

class SignalBeforeTheLoop : public ScreenOnPty, public testing::WithParamInterface<int> { };

TEST_P(SignalBeforeTheLoop, EndsTheProgramWith128PlusTheSignalAndTheTerminalAsBefore)
{
    termios before {};
    ASSERT_EQ(::tcgetattr(m_slave, &before), 0);
    start(GetParam());
    auto status = wait_for_end(m_child);
    ASSERT_TRUE(status) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status) << " (the toolkit's abort)";
    EXPECT_EQ(WEXITSTATUS(*status), 128 + GetParam());
    termios after {};
    ASSERT_EQ(::tcgetattr(m_master, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    auto output = read_until(m_master, "\x01", 200ms);   // whatever was written, to the end
    auto opened = output.rfind("\033[?1049h");
    if (opened != std::string::npos) {
        EXPECT_NE(output.find("\033[?1049l", opened), std::string::npos) << "the screen was left on";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalBeforeTheLoop, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
    [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST(ScreenWithoutTerminal, SaysSoInOneLineAndFails)
{
    ScratchFolder folder;
    std::filesystem::copy_file(kSourceDir / "tests/data/identify/wdc-ac22100h.txt", folder / "c.txt");
    write_file(folder / "m.toml", "[speaker]\noutput = \"none\"\n[drive.C]\nidentify = \"c.txt\"\n");
    std::string command = "cd '" + folder.path().string() + "' && '" + kBinary.string()
        + "' --machine m.toml </dev/null >out 2>err";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_EQ(test::read_file(folder / "out"), "");
    EXPECT_EQ(test::read_file(folder / "err"),
        "quorbel: standard input is not a terminal; the full-screen dialog needs one "
        "(--report, --cmos and --identify do not)\n");
}

}
}
