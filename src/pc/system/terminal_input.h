#pragma once
// Waiting for the terminal: a key, a signal or the end of the terminal, with nothing in between
// that spins or sleeps blind.

#include <chrono>

namespace quorbel::pc {

/// True when `fd` is a terminal.
bool is_terminal(int fd);

enum class InputWait {
    Ready,     // bytes to read on the terminal
    Woken,     // the wake descriptor turned readable (a signal was noted)
    TimedOut,  // neither within the time given
    Gone,      // the terminal hung up or its input ended: nothing will ever come
};

/// Wait until `fd` has bytes to read, `wake_fd` (if not negative) turns readable, or `timeout`
/// has passed. A terminal that has hung up, or whose input has ended (readable with nothing to
/// read), is Gone; a wait interrupted by a signal handler reports Woken.
InputWait wait_for_input(int fd, int wake_fd, std::chrono::microseconds timeout);

}
