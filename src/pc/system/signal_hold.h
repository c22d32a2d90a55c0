#pragma once
// Holding the signals that end the program while a write to the CMOS must finish: a signal
// that arrives meanwhile waits and takes effect when the hold ends.

#include <csignal>

namespace quorbel::pc {

class TerminatingSignalsHeld {
public:
    /// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT for this thread.
    TerminatingSignalsHeld();
    /// Puts the signal mask back; a signal that came meanwhile is delivered now.
    ~TerminatingSignalsHeld();
    TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
    TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

private:
    sigset_t m_saved;
};

}
