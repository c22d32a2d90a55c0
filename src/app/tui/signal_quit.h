#pragma once
// Ends the toolkit's event loop, from a dialog too, once SIGINT, SIGTERM or SIGHUP has arrived;
// the toolkit then restores the terminal as at any exit.

#include "pc/system/terminal_signals.h"

#include <final/final.h>

namespace quorbel {

class SignalQuit final : public finalcut::FObject {
public:
    /// Made after the toolkit's application object. The toolkit's own handlers for SIGINT
    /// and SIGTERM restore the terminal inside the handler and then abort the program (exit
    /// status 134); it has none for SIGHUP, which left the terminal in its raw modes. The
    /// toolkit installs them when its terminal starts, so they are replaced again on the timer.
    SignalQuit();

    /// 128 + the signal that ended the loop, or `otherwise`.
    int exit_code(int otherwise) const { return pc::TerminalSignals::exit_code(otherwise); }

private:
    void onTimer(finalcut::FTimerEvent*) override;

    pc::TerminalSignals m_signals;
};

}
