// SIGINT, SIGTERM, SIGHUP and SIGQUIT are noted, not acted on: the program ends by itself with 128 + the
// signal, after a file being written is complete. Each case runs in a child process.

#include "pc/system/terminal_signals.h"
#include "app/core/report_file.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorbel::pc {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::write_file;

/// Run `body` in a child process; its wait status.
template<typename Body>
int in_child(Body body)
{
    // The child runs body and exits with 99 if body returns, so 99 means the body fell through
    // without exiting. _exit skips atexit handlers and the flushing of stdio buffers copied from
    // the parent. The raw wait status is returned for the W* macros.
    pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(99);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class TerminalSignalsEach : public testing::TestWithParam<int> { };

// Before any signal, caught() is 0 and exit_code passes its argument through, shown with 7. After
// raise, the handler has only recorded the signal and the child keeps running, so exit_code(0)
// yields 128 + the signal. The codes 97 and 98 tell which check failed.
TEST_P(TerminalSignalsEach, IsNotedAndTheExitCodeIs128PlusTheSignal)
{
    int signal_number = GetParam();
    int status = in_child([&] {
        TerminalSignals signals;
        if (TerminalSignals::caught() != 0 || TerminalSignals::exit_code(7) != 7)
            ::_exit(98);
        ::raise(signal_number);
        // Still running: the handler only noted it.
        ::_exit(TerminalSignals::caught() == signal_number ? TerminalSignals::exit_code(0) : 97);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
}

// A second delivery of the same signal ends the process by that signal, so _exit(0) is never
// reached.
TEST_P(TerminalSignalsEach, TheSameSignalAgainEndsTheProgramAtOnce)
{
    int signal_number = GetParam();
    int status = in_child([&] {
        TerminalSignals signals;
        ::raise(signal_number);
        ::raise(signal_number);
        ::_exit(0);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
}

// sigabbrev_np supplies names such as INT and TERM for the test names.
INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalsEach, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
    [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// SIGHUP arrives first, so the exit code is 128 + SIGHUP even though SIGTERM follows.
TEST(TerminalSignals, OnlyTheFirstSignalCounts)
{
    int status = in_child([] {
        TerminalSignals signals;
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        ::_exit(TerminalSignals::exit_code(0));
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

// SIGTERM raised while blocked stays pending. Constructing TerminalSignals must unblock it so it
// is delivered to the new handler, which gives exit code 128 + SIGTERM instead of a silent exit 0.
TEST(TerminalSignals, ASignalLeftPendingByTheParentArrivesAtOnce)
{
    int status = in_child([] {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &term, nullptr);   // as a parent may leave it across exec
        ::raise(SIGTERM);
        TerminalSignals signals;
        ::_exit(TerminalSignals::exit_code(0));
    });
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

// While HeldSignals is in scope, SIGINT stays pending and is not recorded. catch_again reinstalls
// the handler over the SIG_DFL set meanwhile. When held ends, SIGINT reaches that handler instead
// of killing the child, which gives exit code 128 + SIGINT.
TEST(TerminalSignals, HeldSignalsArriveWhenReleasedToTheHandlersThenInstalled)
{
    int status = in_child([] {
        TerminalSignals signals;
        {
            HeldSignals held;
            ::raise(SIGINT);
            if (TerminalSignals::caught() != 0)
                ::_exit(97);   // not held
            ::signal(SIGINT, SIG_DFL);   // another library's handler meanwhile
            signals.catch_again();
        }
        ::_exit(TerminalSignals::exit_code(0));
    });
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
}

TEST(TerminalSignals, TheWakeDescriptorTurnsReadableWithTheSignal)
{
    int status = in_child([] {
        TerminalSignals signals;
        // Polling with a zero timeout never waits: 0 before the signal shows the descriptor is
        // idle, and 1 afterwards shows the handler made it readable.
        pollfd wake { TerminalSignals::wake_fd(), POLLIN, 0 };
        if (wake.fd < 0 || ::poll(&wake, 1, 0) != 0)
            ::_exit(97);
        ::raise(SIGHUP);
        ::_exit(::poll(&wake, 1, 0) == 1 ? 0 : 96);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A SIG_IGN installed beforehand must be replaced while TerminalSignals exists and restored when
// it is destroyed. Exit codes 1 and 2 tell which of the two checks failed.
TEST(TerminalSignals, TheEarlierHandlersComeBack)
{
    int status = in_child([] {
        struct sigaction own {};
        own.sa_handler = SIG_IGN;
        ::sigaction(SIGTERM, &own, nullptr);
        {
            TerminalSignals signals;
            struct sigaction during {};
            ::sigaction(SIGTERM, nullptr, &during);
            if (during.sa_handler == SIG_IGN)
                ::_exit(1);
        }
        struct sigaction after {};
        ::sigaction(SIGTERM, nullptr, &after);
        ::_exit(after.sa_handler == SIG_IGN ? 0 : 2);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

/// A report of 64 MiB is replaced while a signal arrives: the child is stopped while the
/// temporary file exists (the old report still in place), then sent the signal and let go.
class ReportUnderSignal : public testing::TestWithParam<int> {
protected:
    // A name with this prefix exists only while the writer is between creating its temporary file
    // and replacing the report with it.
    bool temporary_exists() const
    {
        for (auto& name : m_folder.entries())
            if (name.starts_with(".DRIVE-C.REP.tmp-"))
                return true;
        return false;
    }

    /// Start the writer and stop it in the middle of its write; false when it was too quick.
    bool stop_writer_midway()
    {
        // The old report is written again before each attempt, so every attempt starts from the
        // same 600-byte file.
        write_file(m_report, m_old);
        m_child = ::fork();
        if (m_child == 0) {
            TerminalSignals signals;
            auto written = WriteReportFile(m_report, m_new);
            ::_exit(TerminalSignals::exit_code(written ? 0 : 90));
        }
        // The parent busy-waits, for at most 20 seconds, for the temporary file to appear. SIGSTOP
        // is sent either way, and waitpid with WUNTRACED returns once the child has stopped. If
        // the temporary file is already gone by then, the child is killed and the attempt counts
        // as too quick.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!temporary_exists() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ::kill(m_child, SIGSTOP);
        int status = 0;
        ::waitpid(m_child, &status, WUNTRACED);
        if (WIFSTOPPED(status) && temporary_exists())
            return true;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, &status, 0);
        return false;
    }

    ScratchFolder m_folder;
    std::filesystem::path m_report { m_folder / "DRIVE-C.REP" };
    std::string m_old = std::string(600, 'o');
    // 64 << 20 is 67108864 bytes, large enough that the write usually lasts long enough to be
    // caught midway.
    std::string m_new = std::string(64 << 20, 'n');
    pid_t m_child { -1 };
};

TEST_P(ReportUnderSignal, IsFinishedAndTheProgramEndsWith128PlusTheSignal)
{
    int signal_number = GetParam();
    bool stopped = false;
    // Up to five attempts are made, since a fast disk can let the writer finish before it is
    // stopped.
    for (int attempt = 0; attempt < 5 && !stopped; ++attempt)
        stopped = stop_writer_midway();
    ASSERT_TRUE(stopped) << "the writer never stopped in the middle of its write";
    EXPECT_EQ(read_file(m_report), m_old) << "the old report stays until the new one is whole";

    ::kill(m_child, signal_number);
    ::kill(m_child, SIGCONT);
    // A catchable signal sent to a stopped child stays pending until SIGCONT, while SIGKILL ends
    // it even while it is stopped. So only SIGKILL prevents the write from finishing.
    int status = 0;
    ::waitpid(m_child, &status, 0);
    if (signal_number == SIGKILL) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_TRUE(read_file(m_report) == m_old) << "killed outright: the old report, untouched";
        return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    // EXPECT_TRUE on the comparison avoids printing two 64 MiB strings if it fails.
    EXPECT_TRUE(read_file(m_report) == m_new) << "the new report, whole";
    EXPECT_EQ(m_folder.entries(), std::vector<std::string> { "DRIVE-C.REP" });
}

INSTANTIATE_TEST_SUITE_P(Signals, ReportUnderSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
    [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}
}
