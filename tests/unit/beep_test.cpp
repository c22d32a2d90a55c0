/*
 * Checks Beep through a log speaker. Each tone is appended to a log file as its frequency and
 * length, and waits advance a test clock instead of real time. SetUp installs the speaker as the
 * one Beep uses and keeps the previous one. TearDown puts the previous one back before the speaker
 * is destroyed, so no test leaves Beep pointing at a freed speaker.
 */
#include "app/core/beep.h"

#include "support/test_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorbel {
namespace {

class BeepTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The log name carries the process id, and any leftover file is removed first.
        m_log = std::filesystem::path(testing::TempDir()) / ("beep-" + std::to_string(getpid()) + ".log");
        std::filesystem::remove(m_log);
        auto speaker = pc::make_log_speaker(m_clock, m_log);
        ASSERT_TRUE(speaker) << speaker.error().message;
        m_speaker = std::move(*speaker);
        m_previous = install_beep_speaker(m_speaker.get());
    }
    void TearDown() override
    {
        install_beep_speaker(m_previous);
        m_speaker.reset();
        std::filesystem::remove(m_log);
    }
    std::string log_text()
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::TestClock m_clock;
    std::filesystem::path m_log;
    std::unique_ptr<pc::Speaker> m_speaker;
    pc::Speaker* m_previous { nullptr };
};

TEST_F(BeepTest, CountsOfZeroOrLessSoundNothingAndTakeNoTime)
{
    for (int count : { 0, -1, -32768 }) {
        auto start = m_clock.now_ms();
        Beep(count);
        EXPECT_EQ(m_clock.now_ms(), start) << count;
    }
    EXPECT_EQ(log_text(), "");
}

TEST_F(BeepTest, EachToneIs880HzFor100MsThen50MsOfSilence)
{
    struct Case {
        int count;
        const char* log;
        unsigned total_ms;
    };
    for (auto [count, log, total_ms] : {
             // Two tones take 2 × (100 + 50) = 300 ms of clock time. The silence after each tone
             // is waited out but not logged.
             Case { 1, "880 100\n", 150 },
             Case { 2, "880 100\n880 100\n", 300 },
         }) {
        std::filesystem::resize_file(m_log, 0);
        auto start = m_clock.now_ms();
        Beep(count);
        EXPECT_EQ(m_clock.now_ms() - start, total_ms) << count;
        EXPECT_EQ(log_text(), log) << count;
    }
}

TEST_F(BeepTest, ACountAbove16BitsIsTakenAsThe16BitNumber)
{
    // 65537 is 1 in 16 bits: one tone, as the PC program compared it.
    Beep(65537);
    EXPECT_EQ(log_text(), "880 100\n");
}

}
}
