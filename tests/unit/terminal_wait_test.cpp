// The screen's waits: select() as the UI library sees it while its terminal starts (short, and
// never taking a key typed ahead for the terminal's answer), and the one input wait of the loop.

#include "pc/system/answer_waits.h"
#include "pc/system/terminal_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace quorbel::pc {
namespace {

using namespace std::chrono_literals;

/// A pipe, both ends closed at the end of the test.
struct Pipe {
    // -1 marks an end that is already closed, so the destructor skips it. close_writer relies on
    // this to give the reader end of input without the destructor closing the same descriptor
    // twice.
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void close_writer()
    {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] { -1, -1 };
};

// Puts one descriptor in a read set with a whole-second timeout and calls select_for_answer, the
// select the UI library sees, with nfds set to fd + 1.
int select_one(int fd, long seconds)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval timeout { seconds, 0 };
    return select_for_answer(fd + 1, &readable, nullptr, nullptr, &timeout);
}

// Bytes already pending when ShortAnswerWaits is constructed count as typed-ahead keys: both waits
// report nothing readable. The bytes are not consumed and can still be read afterwards.
TEST(ShortAnswerWaits, AKeyTypedAheadIsNotTakenForTheAnswer)
{
    Pipe keys;
    ASSERT_EQ(::write(keys.fds[1], "\033d", 2), 2);
    {
        ShortAnswerWaits short_waits(keys.fds[0], 5ms);
        EXPECT_EQ(select_one(keys.fds[0], 1), 0) << "no answer: the bytes are keys";
        EXPECT_EQ(select_one(keys.fds[0], 1), 0) << "nor for a later question";
    }
    char read_back[2] {};
    ASSERT_EQ(::read(keys.fds[0], read_back, 2), 2);
    EXPECT_EQ(std::string(read_back, 2), "\033d");
}

// Bytes that arrive after construction count as an answer, even when they come before
// select_for_answer is called.
TEST(ShortAnswerWaits, AnAnswerBackBeforeTheLibraryLooksIsStillAnAnswer)
{
    Pipe terminal;
    ShortAnswerWaits short_waits(terminal.fds[0], 5ms);
    // tmux can answer ESC [ > c between the library's write and its select().
    ASSERT_EQ(::write(terminal.fds[1], "\033[>84;0;0c", 11), 11);
    EXPECT_EQ(select_one(terminal.fds[0], 1), 1);
}

// The one-hour timeout is cut to 5 ms. waits_shortened is static and shared across tests, so it is
// compared with its value before this test and must rise by exactly one.
TEST(ShortAnswerWaits, AWaitForAnAnswerThatNeverComesEnds)
{
    Pipe silent;
    int before = ShortAnswerWaits::waits_shortened();
    ShortAnswerWaits short_waits(silent.fds[0], 5ms);
    // An hour asked for: the test's own time limit would catch a wait of that length.
    EXPECT_EQ(select_one(silent.fds[0], 3600), 0);
    EXPECT_EQ(ShortAnswerWaits::waits_shortened(), before + 1);
}

// The wait stays 5 ms for the first two questions. After both go unanswered, next_wait drops to 0
// and stays there.
TEST(ShortAnswerWaits, ATerminalThatLeftTwoQuestionsUnansweredIsNotWaitedForAgain)
{
    Pipe terminal;
    ShortAnswerWaits short_waits(terminal.fds[0], 5ms);
    EXPECT_EQ(ShortAnswerWaits::next_wait(), 5ms);
    EXPECT_EQ(select_one(terminal.fds[0], 1), 0);   // ENQ: most terminals say nothing
    EXPECT_EQ(ShortAnswerWaits::next_wait(), 5ms);
    EXPECT_EQ(select_one(terminal.fds[0], 1), 0);   // ESC [ > c: a silent terminal
    EXPECT_EQ(ShortAnswerWaits::next_wait(), 0ms);
    EXPECT_EQ(select_one(terminal.fds[0], 1), 0);
    EXPECT_EQ(ShortAnswerWaits::next_wait(), 0ms);
}

// The third argument is the longer wait, used from the second question on, even after the first
// one went unanswered.
TEST(ShortAnswerWaits, AKnownAnsweringTerminalGetsTheLongerWaitFromTheSecondQuestionOn)
{
    Pipe terminal;
    ShortAnswerWaits short_waits(terminal.fds[0], 5ms, 200ms);
    EXPECT_EQ(ShortAnswerWaits::next_wait(), 5ms);
    EXPECT_EQ(select_one(terminal.fds[0], 1), 0);   // ENQ, unanswered
    EXPECT_EQ(ShortAnswerWaits::next_wait(), 200ms);
}

// Constructing a new ShortAnswerWaits resets the static state the previous one left at 0 ms.
TEST(ShortAnswerWaits, ATerminalStartedAgainIsAskedAfresh)
{
    Pipe terminal;
    {
        ShortAnswerWaits first(terminal.fds[0], 5ms);
        select_one(terminal.fds[0], 1);
        select_one(terminal.fds[0], 1);
        ASSERT_EQ(ShortAnswerWaits::next_wait(), 0ms);
    }
    ShortAnswerWaits again(terminal.fds[0], 5ms);
    EXPECT_EQ(ShortAnswerWaits::next_wait(), 5ms);
}

// With no ShortAnswerWaits alive, select_for_answer reports pending input as readable. With one
// alive, a zero timeout is still passed through and reports the byte, because only a real wait
// counts as a question.
TEST(ShortAnswerWaits, WithoutThemSelectIsTheCLibrarys)
{
    Pipe answer;
    ASSERT_EQ(::write(answer.fds[1], "x", 1), 1);
    EXPECT_EQ(select_one(answer.fds[0], 1), 1) << "input pending is reported as readable";
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(answer.fds[0], &readable);
    timeval zero { 0, 0 };
    ShortAnswerWaits short_waits(answer.fds[0], 5ms);
    EXPECT_EQ(select_for_answer(answer.fds[0] + 1, &readable, nullptr, nullptr, &zero), 1)
        << "a look without a wait is no question to the terminal";
}

// With no bytes on either descriptor the result is TimedOut, a readable wake descriptor gives
// Woken, and readable input gives Ready. A wake descriptor of -1 means there is none to watch. The
// hour-long limits are reached only if a readable descriptor were missed.
TEST(WaitForInput, TellsBytesAWakeAndNothing)
{
    Pipe input;
    Pipe wake;
    EXPECT_EQ(wait_for_input(input.fds[0], wake.fds[0], 1ms), InputWait::TimedOut);
    ASSERT_EQ(::write(wake.fds[1], "s", 1), 1);
    EXPECT_EQ(wait_for_input(input.fds[0], wake.fds[0], 1h), InputWait::Woken);
    ASSERT_EQ(::write(input.fds[1], "k", 1), 1);
    EXPECT_EQ(wait_for_input(input.fds[0], -1, 1h), InputWait::Ready);
}

// End of input on a pipe is reported as Gone, so a caller does not keep getting Ready for reads
// that return nothing.
TEST(WaitForInput, EndOfInputIsGoneNotReadyForEver)
{
    Pipe input;
    input.close_writer();
    EXPECT_EQ(wait_for_input(input.fds[0], -1, 1h), InputWait::Gone);
}

// Closing the pty master hangs up the slave, which wait_for_input must report as Gone. Before
// that, the idle slave times out like any quiet terminal.
TEST(WaitForInput, ATerminalThatHungUpIsGone)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(is_terminal(slave));
    EXPECT_EQ(wait_for_input(slave, -1, 1ms), InputWait::TimedOut);
    ::close(master);
    EXPECT_EQ(wait_for_input(slave, -1, 1h), InputWait::Gone);
    ::close(slave);
}

TEST(WaitForInput, APipeIsNoTerminal)
{
    Pipe input;
    EXPECT_FALSE(is_terminal(input.fds[0]));
}

}
}
