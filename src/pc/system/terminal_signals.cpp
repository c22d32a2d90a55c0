/*
 * The handler stores the first of four signals in a global and writes one byte to a non-blocking
 * pipe whose read end is the wake descriptor. TerminalSignals installs that handler, unblocks the
 * signals and gives the earlier handlers back; HeldSignals blocks the same four around other code
 * and restores the previous mask. The caught signal and the pipe are process-wide, shared by every
 * instance.
 */
#include "pc/system/terminal_signals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

volatile std::sig_atomic_t g_caught = 0;
int g_wake_pipe[2] = { -1, -1 };

extern "C" void note_signal(int signal_number)
{
    // Only the first signal is kept; a later one does not overwrite it.
    if (g_caught == 0)
        g_caught = signal_number;
    int saved_errno = errno;   // the interrupted code may be about to look at errno
    if (g_wake_pipe[1] >= 0)
        [[maybe_unused]] auto written = ::write(g_wake_pipe[1], "s", 1);
    errno = saved_errno;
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

sigset_t the_signals(const int (&numbers)[4])
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : numbers)
        sigaddset(&set, signal_number);
    return set;
}

}

TerminalSignals::TerminalSignals()
{
    g_caught = 0;
    // The pipe is made once and kept for later instances; if pipe2 fails both ends stay -1.
    if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wake_pipe[0] = g_wake_pipe[1] = -1;   // the wait then wakes on its own timeout
    char drained[16];
    // Bytes left from an earlier signal are drained so the next wait does not wake at once.
    while (g_wake_pipe[0] >= 0 && ::read(g_wake_pipe[0], drained, sizeof drained) > 0) { }
    auto action = noting_action();
    for (int i = 0; i < 4; ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
    auto set = the_signals(kSignals);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminalSignals::catch_again()
{
    // Once a signal is caught, SA_RESETHAND has put the default action back; leaving it in place
    // keeps a second signal fatal.
    if (g_caught != 0)
        return;
    auto action = noting_action();
    for (int signal_number : kSignals)
        ::sigaction(signal_number, &action, nullptr);
}

TerminalSignals::~TerminalSignals()
{
    for (int i = 0; i < 4; ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
}

int TerminalSignals::caught()
{
    return g_caught;
}

int TerminalSignals::exit_code(int otherwise)
{
    // For example SIGINT (2) gives 130.
    return g_caught == 0 ? otherwise : 128 + g_caught;
}

int TerminalSignals::wake_fd()
{
    return g_wake_pipe[0];
}

HeldSignals::HeldSignals()
{
    constexpr int kHeld[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
    auto set = the_signals(kHeld);
    ::sigprocmask(SIG_BLOCK, &set, &m_previous);
}

HeldSignals::~HeldSignals()
{
    ::sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

}
