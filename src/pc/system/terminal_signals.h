#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT while the full-screen program runs. A handler that restored
// the terminal itself could only guess which modes the toolkit set and would cut short a report
// or CMOS write in progress; so the handler only notes the signal and wakes the input wait (a
// byte down a pipe that the wait watches), and the event loop ends the program the normal way:
// the toolkit restores the terminal, files being written are finished, and the exit status is
// 128 + the signal.

#include <csignal>

namespace quorbel::pc {

class TerminalSignals {
public:
    /// Catch the four signals from now on, replacing earlier handlers (the toolkit's own), and
    /// unblock them: one left pending by the parent arrives here, at once. Each handler works
    /// once: the same signal again takes its default action at once, for a program that no
    /// longer reaches its event loop.
    TerminalSignals();
    /// Install the handlers again over any installed since (the toolkit installs its own when
    /// its terminal starts); nothing once a signal has been caught.
    void catch_again();
    /// Give the earlier handlers back.
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    /// The first of the four signals that arrived, or 0.
    static int caught();
    /// 128 + the caught signal (143 for SIGTERM), the status a shell shows for it; `otherwise`
    /// when none arrived.
    static int exit_code(int otherwise);
    /// A descriptor that turns readable when a signal has been caught: an input wait that
    /// watches it wakes at once, with no window between a check and the wait.
    static int wake_fd();

private:
    static constexpr int kSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
    struct sigaction m_previous[4] {};
};

/// The four signals held back while it lives (while a library installs and uses handlers of its
/// own); one that arrives meanwhile is delivered when it ends, to the handlers then installed.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_previous {};
};

}
