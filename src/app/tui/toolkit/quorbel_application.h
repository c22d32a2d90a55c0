#pragma once
// The toolkit's application object as Quorbel starts and waits with it. FINAL CUT 0.8.0 makes a
// terminal that answers nothing wait about a second for the first frame and, when idle, sees a
// key up to a tenth of a second late; this class is where the program steers around both.

#include "pc/system/terminal_signals.h"

#include <final/final.h>

namespace quorbel {

class QuorbelApplication final : public finalcut::FApplication {
public:
    /// The toolkit with its start-up questions to the terminal cut short; the four terminal
    /// signals are caught from now on (`signals`, made before this object, outlives it).
    QuorbelApplication(int& argc, char** argv, pc::TerminalSignals& signals);

    /// The terminal hung up or its input ended while the screen ran.
    bool terminal_gone() const { return m_terminal_gone; }

    /// How long the toolkit may wait for the terminal to answer one start-up query: a local
    /// terminal answers within a millisecond, and a silent one costs two such waits (none after
    /// two unanswered), well inside the first frame's 30 ms.
    static constexpr std::chrono::microseconds kAnswerWait { 3000 };
    /// Inside tmux, which always answers ESC [ > c, the questions after the first may wait this
    /// long: an answer that came after the wait would reach the keyboard as an unknown sequence,
    /// which the toolkit holds for 100 ms and drops together with a key typed meanwhile.
    static constexpr std::chrono::microseconds kAnswerWaitInTmux { 200000 };

protected:
    /// The toolkit's terminal set-up, with its waits for answers cut short and the signals
    /// held back until our handlers are back over the toolkit's.
    void initTerminal() override;
    /// The one place the program sleeps: until a key, a signal, the next timer or the end of
    /// the escape-key timeout, instead of the toolkit's blind 100 ms select.
    void processExternalUserEvent() override;

private:
    std::chrono::system_clock::time_point next_wake(std::chrono::system_clock::time_point now);

    pc::TerminalSignals& m_signals;
    bool m_terminal_gone = false;
};

}
