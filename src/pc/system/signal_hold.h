#pragma once
// Holding the signals that end the program while a write to the CMOS must finish: a signal
// that arrives meanwhile waits and takes effect when the hold ends.

namespace quorbel::pc {

class TerminatingSignalsHeld {
public:
    /// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT. Holds nest (two stores may both hold): the
    /// signals are blocked at the first and given back at the end of the last, whatever order
    /// they end in.
    TerminatingSignalsHeld();
    /// At the end of the last hold the signal mask is put back, and a signal that came
    /// meanwhile is delivered now.
    ~TerminatingSignalsHeld();
    TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
    TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;
};

}
