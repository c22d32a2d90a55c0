#include "app/tui/toolkit/quorbel_application.h"

#include "pc/system/answer_waits.h"
#include "pc/system/terminal_input.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace quorbel {

namespace {

using Clock = std::chrono::system_clock;   // the toolkit's clock for timers and key times

// The toolkit runs a round of its loop (timers, keys, drawing) only when 5 ms have passed since
// the last one (FApplication::next_event_wait); a wake sooner than that would only spin.
constexpr auto kToolkitRound = std::chrono::microseconds(5100);
// Idle, the program wakes this often, for nothing but to look at the loop's state again.
constexpr auto kIdleWake = std::chrono::seconds(1);

}

QuorbelApplication::QuorbelApplication(int& argc, char** argv, pc::TerminalSignals& signals)
    : finalcut::FApplication(argc, argv)
    , m_signals(signals)
{
    // The xterm font and window title are asked for (150 ms each on a silent terminal) only
    // to be put back at the end; the program changes neither.
    finalcut::FStartOptions::getInstance().terminal_data_request = false;
}

void QuorbelApplication::initTerminal()
{
    // 0.8.0 sends ENQ and waits 150 ms for an answerback, then ESC [ > c and waits 600 ms for
    // the secondary device attributes; its --no-terminal-detection is undone by
    // FTermDetection::detect(), which sets detection on again. Colours, line drawing and the
    // Alt key come from TERM and terminfo either way; the answers only refine quirks.
    pc::HeldSignals held;   // the toolkit installs its own handlers, which abort (exit 134)
    {
        const char* tmux = std::getenv("TMUX");
        pc::ShortAnswerWaits short_waits(STDIN_FILENO, kAnswerWait,
            tmux && *tmux ? std::optional(kAnswerWaitInTmux) : std::nullopt);
        finalcut::FApplication::initTerminal();
    }
    m_signals.catch_again();
    // Before the first round of the loop, which draws the first frame after its keyboard look.
    finalcut::FKeyboard::setReadBlockingTime(0);
}

Clock::time_point QuorbelApplication::next_wake(Clock::time_point now)
{
    auto wake = now + kIdleWake;
    if (auto* timers = getTimerList()) {
        for (const auto& timer : *timers)
            wake = std::min(wake, timer.timeout);
    }
    // A lone Esc, or the start of a sequence, becomes a key once the key timeout has passed.
    auto& keyboard = finalcut::FKeyboard::getInstance();
    auto key_settled = keyboard.getKeyPressedTime()
        + std::chrono::microseconds(finalcut::FKeyboard::getKeypressTimeout() + 1000);
    if (key_settled > now)
        wake = std::min(wake, key_settled);
    return wake;
}

void QuorbelApplication::processExternalUserEvent()
{
    if (isQuit())
        return;
    // 0.8.0's FKeyboard::isKeyPressed selects twice with one fd_set: the first, non-blocking
    // call clears the set when nothing is pending, and the second then sleeps the whole
    // read-blocking time watching nothing. With no blocking time it only looks; the sleep is
    // here, watching the terminal. The toolkit sets the time again when a widget asks for
    // non-blocking reads, so it is set before every wait.
    finalcut::FKeyboard::setReadBlockingTime(0);
    auto& keyboard = finalcut::FKeyboard::getInstance();
    auto entered = Clock::now();
    // Input the toolkit has yet to take: only a look, which still sees a terminal that hung
    // up (readable for ever, with nothing to read: the toolkit would take it for a key).
    auto wake = keyboard.hasPendingInput() || keyboard.hasDataInQueue()
        ? entered
        : std::max(next_wake(entered), entered + kToolkitRound);
    auto state = pc::wait_for_input(finalcut::FTermios::getStdIn(), pc::TerminalSignals::wake_fd(),
        std::chrono::duration_cast<std::chrono::microseconds>(wake - entered));
    if (state == pc::InputWait::Gone) {
        m_terminal_gone = true;
        quit();
        return;
    }
    if (pc::TerminalSignals::caught() != 0) {
        quit();
        return;
    }
    std::this_thread::sleep_until(entered + kToolkitRound);
}

}
