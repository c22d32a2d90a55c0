#include "pc/system/terminal_signals.h"

namespace quorbel::pc {

namespace {

volatile std::sig_atomic_t g_caught = 0;

extern "C" void note_signal(int signal_number)
{
    if (g_caught == 0)
        g_caught = signal_number;
}

struct sigaction noting_action()
{
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on as if nothing happened; a second signal of the kind is fatal.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    return action;
}

}

TerminalSignals::TerminalSignals()
{
    g_caught = 0;
    auto action = noting_action();
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
}

void TerminalSignals::catch_again()
{
    if (g_caught != 0)
        return;
    auto action = noting_action();
    for (int signal_number : kSignals)
        ::sigaction(signal_number, &action, nullptr);
}

TerminalSignals::~TerminalSignals()
{
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
}

int TerminalSignals::caught()
{
    return g_caught;
}

int TerminalSignals::exit_code(int otherwise)
{
    return g_caught == 0 ? otherwise : 128 + g_caught;
}

}
