#include "pc/system/key_wait.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

constexpr unsigned char kEscape = 0x1B;

/// One byte, waiting at most `timeout_ms` (-1: as long as it takes). False on a timeout,
/// end of input or an error.
bool read_byte(int fd, unsigned char& byte, int timeout_ms)
{
    for (;;) {
        // Without a time limit a plain blocking read is the wait.
        if (timeout_ms >= 0) {
            pollfd ready { fd, POLLIN, 0 };
            int polled = ::poll(&ready, 1, timeout_ms);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                return false;
        }
        ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1;
    }
}

/// The rest of a key that began with `first`.
void read_rest_of_key(int fd, unsigned char first)
{
    unsigned char byte;
    if (first == kEscape) {
        if (!read_byte(fd, byte, kEscapeSequenceMilliseconds))
            return;   // a lone Esc
        if (byte == '[') {
            // CSI: parameter and intermediate bytes, then one final byte from 0x40 to 0x7E.
            while (read_byte(fd, byte, kEscapeSequenceMilliseconds)) {
                if (byte >= 0x40 && byte <= 0x7E)
                    return;
            }
            return;
        }
        if (byte == 'O') {
            // SS3: one more byte (F1-F4, keypad keys).
            read_byte(fd, byte, kEscapeSequenceMilliseconds);
            return;
        }
        first = byte;   // Alt with a key: the key may be a UTF-8 character
    }
    // The continuation bytes of a UTF-8 character.
    int more = (first & 0xE0) == 0xC0 ? 1 : (first & 0xF0) == 0xE0 ? 2 : (first & 0xF8) == 0xF0 ? 3 : 0;
    for (; more > 0; --more) {
        if (!read_byte(fd, byte, kEscapeSequenceMilliseconds))
            return;
    }
}

}

void wait_for_one_key(int fd)
{
    termios saved {};
    bool is_terminal = ::tcgetattr(fd, &saved) == 0;
    if (is_terminal) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    unsigned char first;
    if (read_byte(fd, first, -1) && is_terminal)
        read_rest_of_key(fd, first);
    if (is_terminal)
        ::tcsetattr(fd, TCSANOW, &saved);
}

}
