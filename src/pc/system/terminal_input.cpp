/*
 * Waits in poll on a terminal descriptor and, when it is not negative, a wake descriptor, then
 * sorts the result into the four InputWait outcomes. The wake descriptor is checked first, then
 * the timeout, then hang-up flags, then an empty read queue.
 */
#include "pc/system/terminal_input.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorbel::pc {

bool is_terminal(int fd)
{
    return ::isatty(fd) == 1;
}

InputWait wait_for_input(int fd, int wake_fd, std::chrono::microseconds timeout)
{
    pollfd watched[2] = { { fd, POLLIN, 0 }, { wake_fd, POLLIN, 0 } };
    // Rounding up keeps a short wait from turning into no wait: 1500 µs becomes 2 ms and 1 µs
    // becomes 1 ms; a negative timeout is clamped to 0 below, so poll returns at once.
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    // With a negative wake_fd only the first entry is passed, so the second is never looked at.
    int ready = ::poll(watched, wake_fd >= 0 ? 2 : 1, milliseconds < 0 ? 0 : static_cast<int>(milliseconds));
    if (ready < 0)
        return errno == EINTR ? InputWait::Woken : InputWait::Gone;
    // Checked before the timeout and hang-up cases, so a noted signal wins even when the terminal
    // has also gone.
    if (wake_fd >= 0 && (watched[1].revents & POLLIN))
        return InputWait::Woken;
    if (ready == 0)
        return InputWait::TimedOut;
    if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        return InputWait::Gone;
    // Readable with no byte to read: a read would return 0 (end of input) for ever.
    int pending = 0;
    // If the ioctl itself fails, the descriptor is still reported Ready.
    if (::ioctl(fd, FIONREAD, &pending) == 0 && pending == 0)
        return InputWait::Gone;
    return InputWait::Ready;
}

}
