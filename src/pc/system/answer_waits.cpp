/*
 * Shortens select() waits while a ShortAnswerWaits lives, using file-level globals that the
 * constructor resets and the destructor turns off by clearing the limit. Only a select that
 * watches for reading alone, with a positive timeout, is changed. When keys were typed ahead, it
 * returns 0 at once. Otherwise it waits the smaller of the asked timeout and next_wait(), then
 * counts the question and any run of unanswered ones. Every other call goes to pselect unchanged.
 */
#include "pc/system/answer_waits.h"

#include <optional>
#include <poll.h>

namespace quorbel::pc {

namespace {

std::optional<std::chrono::microseconds> g_limit;
std::optional<std::chrono::microseconds> g_later_limit;
int g_questions = 0;
int g_shortened = 0;
bool g_keys_waiting = false;
int g_unanswered_in_a_row = 0;
constexpr int kSilentAfter = 2;   // ENQ goes unanswered on most terminals; ESC [ > c does not

bool readable_now(int fd)
{
    pollfd watched { fd, POLLIN, 0 };
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN);
}

}

ShortAnswerWaits::ShortAnswerWaits(int terminal_fd, std::chrono::microseconds limit,
    std::optional<std::chrono::microseconds> later)
{
    // Looked at once, before the first question: an answer can be back before a later look.
    g_keys_waiting = readable_now(terminal_fd);
    g_limit = limit;
    g_later_limit = later;
    g_questions = 0;
    g_unanswered_in_a_row = 0;
}

ShortAnswerWaits::~ShortAnswerWaits()
{
    g_limit.reset();
}

int ShortAnswerWaits::waits_shortened()
{
    return g_shortened;
}

std::chrono::microseconds ShortAnswerWaits::next_wait()
{
    if (!g_limit)
        return std::chrono::microseconds::max();
    if (g_unanswered_in_a_row >= kSilentAfter)
        return std::chrono::microseconds(0);
    // From the second question on, the later limit applies when one was given; before that, or
    // without one, the first limit applies.
    return g_questions > 0 && g_later_limit ? *g_later_limit : *g_limit;
}

int select_for_answer(int fd_count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout)
{
    std::optional<timespec> wait;
    if (timeout)
        wait = timespec { timeout->tv_sec, static_cast<long>(timeout->tv_usec) * 1000 };
    bool waits = timeout && (timeout->tv_sec > 0 || timeout->tv_usec > 0);
    if (g_limit && waits && readable && !writable && !failed) {
        ++g_shortened;
        if (g_keys_waiting) {
            FD_ZERO(readable);
            return 0;
        }
        auto asked = std::chrono::seconds(timeout->tv_sec) + std::chrono::microseconds(timeout->tv_usec);
        // For example, an asked 0.75 s with a limit of 100000 µs gives a wait of 100 ms, which
        // becomes timespec {0, 100000000}.
        auto limited = std::min<std::chrono::microseconds>(asked, ShortAnswerWaits::next_wait());
        timespec short_wait { static_cast<time_t>(limited.count() / 1'000'000),
            static_cast<long>(limited.count() % 1'000'000) * 1000 };
        int answered = ::pselect(fd_count, readable, writable, failed, &short_wait, nullptr);
        // Any nonzero result, -1 included, ends a run of unanswered questions; two zeros in a row
        // make next_wait() return 0.
        g_unanswered_in_a_row = answered == 0 ? g_unanswered_in_a_row + 1 : 0;
        ++g_questions;
        return answered;
    }
    // pselect, not select: this function stands in for select() itself.
    return ::pselect(fd_count, readable, writable, failed, wait ? &*wait : nullptr, nullptr);
}

}
