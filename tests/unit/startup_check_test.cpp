/*
 * Tests the start-up check: decide_startup turns three probe values into a verdict,
 * make_startup_probes gathers those values from a SimulatedDosServices, and refuse_startup prints
 * the refusal and waits for a key on a descriptor. The cases set the order: an AX of zero or any
 * nonzero AL gives Windows even when carry is clear, carry clear alone gives DesqView, and
 * anything else runs.
 */
#include "app/core/startup_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace quorbel {
namespace {

struct StartupCase {
    const char* name;
    StartupProbes probes;
    StartupVerdict expected;
};

// Gives gtest the case name to print for a failing parameter instead of a dump of the struct's
// bytes.
void PrintTo(const StartupCase& value, std::ostream* out) { *out << value.name; }


class StartupDecision : public testing::TestWithParam<StartupCase> { };

TEST_P(StartupDecision, DecidesFromTheThreeProbes)
{
    EXPECT_EQ(decide_startup(GetParam().probes), GetParam().expected);
}

// The probe fields are, in order, AX, AL and carry set, so false in the third field stands for
// carry clear.
INSTANTIATE_TEST_SUITE_P(Probes, StartupDecision,
    testing::Values(
        StartupCase { "PlainDos", { 0x4680, 0, true }, StartupVerdict::Run },
        StartupCase { "Ax0AloneIsWindows", { 0x0000, 0, true }, StartupVerdict::Windows },
        StartupCase { "Ax0WinsOverCarryClear", { 0x0000, 0, false }, StartupVerdict::Windows },
        StartupCase { "EnhancedModeAl3", { 0x1234, 3, true }, StartupVerdict::Windows },
        StartupCase { "AnyNonzeroAl", { 0x4680, 0x80, true }, StartupVerdict::Windows },
        StartupCase { "BothDetectedShowsWindowsOnly", { 0x4680, 3, false }, StartupVerdict::Windows },
        StartupCase { "CarryClearIsDesqView", { 0x4680, 0, false }, StartupVerdict::DesqView },
        StartupCase { "AnyNonzeroAxRuns", { 0x0001, 0, true }, StartupVerdict::Run }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupProbes, EnvironmentsAnswerLikeSuchAPc)
{
    struct Case {
        pc::Environment environment;
        StartupVerdict expected;
    };
    // Each simulated environment must yield probes that decide_startup classifies as such a PC
    // would. Windows together with DesqView still counts as Windows.
    for (auto [environment, expected] : {
             Case { pc::Environment::Dos, StartupVerdict::Run },
             Case { pc::Environment::Windows, StartupVerdict::Windows },
             Case { pc::Environment::DesqView, StartupVerdict::DesqView },
             Case { pc::Environment::WindowsAndDesqView, StartupVerdict::Windows },
         }) {
        pc::SimulatedDosServices dos(environment);
        EXPECT_EQ(decide_startup(make_startup_probes(dos)), expected);
    }
}

TEST(StartupRefusal, PrintsBothLinesAndReturnsAtEndOfInput)
{
    struct Case {
        StartupVerdict verdict;
        const char* text;
    };
    for (auto [verdict, text] : {
             Case { StartupVerdict::Windows,
                 "This program cannot run under Microsoft Windows!\nPress any key to continue...\n" },
             Case { StartupVerdict::DesqView,
                 "This program cannot run under Quarterdeck's DesqView!\nPress any key to continue...\n" },
         }) {
        int input[2];
        // The pipe's write end is closed at once, so reading the key sees end of input immediately
        // and refuse_startup returns instead of blocking.
        ASSERT_EQ(pipe(input), 0);
        close(input[1]);  // end of input stands for the key
        char* buffer = nullptr;
        size_t size = 0;
        // open_memstream collects the output in a malloc'd buffer. buffer and size are only up to
        // date after a flush or fclose, and the buffer must be freed with free.
        std::FILE* out = open_memstream(&buffer, &size);
        refuse_startup(verdict, out, input[0]);
        std::fclose(out);
        close(input[0]);
        EXPECT_EQ(std::string(buffer, size), text);
        free(buffer);
    }
}

}
}
