#pragma once
// A terminal library that asks the terminal a question (ENQ, ESC [ > c) and select()s on standard
// input for the answer waits its whole timeout on a terminal that never answers (a Linux console,
// a serial line, a bare pty): up to three quarters of a second before the first frame. It also
// takes a key already typed for the answer. The program is linked with `--wrap=select`, so the
// library's select() calls come here; while a `ShortAnswerWaits` lives they wait briefly.

#include <chrono>
#include <optional>
#include <sys/select.h>

namespace quorbel::pc {

class ShortAnswerWaits {
public:
    /// From now on a select() with a timeout waits at most `limit`. If `terminal_fd` has bytes
    /// waiting now, before any question is asked, they are keys typed ahead: every select()
    /// then returns 0 (no answer) at once, leaving them for the keyboard to read. A terminal that
    /// left two questions in a row unanswered answers none: later questions are not waited for.
    /// `later`, if given, is the limit from the second question on, for a terminal known to
    /// answer (the first, ENQ, goes unanswered on nearly every terminal).
    ShortAnswerWaits(int terminal_fd, std::chrono::microseconds limit,
        std::optional<std::chrono::microseconds> later = std::nullopt);
    /// select() waits its full timeout again.
    ~ShortAnswerWaits();
    ShortAnswerWaits(const ShortAnswerWaits&) = delete;
    ShortAnswerWaits& operator=(const ShortAnswerWaits&) = delete;

    /// How many waits were cut short since the program started.
    static int waits_shortened();
    /// How long the next question's answer is waited for.
    static std::chrono::microseconds next_wait();
};

/// select() as the program's libraries see it: as the C library's, but for the above.
int select_for_answer(int fd_count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout);

}
