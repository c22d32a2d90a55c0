#pragma once
// SIGINT, SIGTERM and SIGHUP while the full-screen program runs. A handler that restored the
// terminal itself could only guess which modes the toolkit set and would cut short a report or
// CMOS write in progress; so the handler only notes the signal, and the event loop, which looks
// at least every tenth of a second, ends the program the normal way: the toolkit restores the
// terminal, files being written are finished, and the exit status is 128 + the signal.

#include <csignal>

namespace quorbel::pc {

class TerminalSignals {
public:
    /// Catch the three signals from now on, replacing earlier handlers (the toolkit's own).
    /// Each handler works once: the same signal again takes its default action at once, for a
    /// program that no longer reaches its event loop.
    TerminalSignals();
    /// Install the handlers again over any installed since (the toolkit installs its own when
    /// its terminal starts); nothing once a signal has been caught.
    void catch_again();
    /// Give the earlier handlers back.
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    /// The first of the three signals that arrived, or 0.
    static int caught();
    /// 128 + the caught signal (143 for SIGTERM), the status a shell shows for it; `otherwise`
    /// when none arrived.
    static int exit_code(int otherwise);

private:
    static constexpr int kSignals[] = { SIGINT, SIGTERM, SIGHUP };
    struct sigaction m_previous[3] {};
};

}
