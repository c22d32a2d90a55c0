#include "app/tui/signal_quit.h"

namespace quorbel {

namespace {

// As often as the toolkit looks at the keyboard: the loop ends within two tenths of a second.
constexpr int kLookEveryMilliseconds = 100;

}

SignalQuit::SignalQuit()
{
    addTimer(kLookEveryMilliseconds);
}

void SignalQuit::onTimer(finalcut::FTimerEvent*)
{
    if (pc::TerminalSignals::caught() != 0)
        finalcut::FApplication::getApplicationObject()->quit();
    else
        m_signals.catch_again();   // the toolkit installs its handlers when its terminal starts
}

}
