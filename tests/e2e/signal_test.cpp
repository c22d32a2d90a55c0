// SIGTERM, SIGINT, SIGHUP and SIGQUIT sent to the full-screen program in a real terminal (tmux): it ends
// with 128 + the signal, and the pane is as before: the same stty modes, the normal screen, the
// cursor shown, no mouse or keypad mode left on.

#include "support/scratch_folder.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace quorbel {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::TmuxSession;
using test::write_file;

const std::filesystem::path kBinary = QUORBEL_BINARY;
const std::filesystem::path kSourceDir = QUORBEL_SOURCE_DIR;

/// What tmux knows of the pane's modes: alternate screen, cursor, keypad and mouse modes.
const char* const kPaneModes = "alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag} "
                               "cursor-keys=#{keypad_cursor_flag} mouse=#{mouse_any_flag}"
                               "#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}";

struct SignalCase {
    int signal_number;
    std::vector<std::string> keys;   // what is open when the signal comes
    const char* shown;               // text that shows it is open
};

class TuiSignal : public testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(kSourceDir / "tests/data/identify/wdc-ac22100h.txt", m_folder / "c.txt");
        write_file(m_folder / "m.toml",
            "[speaker]\noutput = \"none\"\n[drive.C]\nidentify = \"c.txt\"\n[cmos]\nimage = \"cmos.bin\"\n");
    }

    ScratchFolder m_folder;
};

TEST_P(TuiSignal, EndsWith128PlusTheSignalAndTheTerminalIsAsBefore)
{
    const auto& param = GetParam();
    TmuxSession tmux(m_folder.path());
    std::string modes_before = tmux.pane_format(kPaneModes);
    // exec keeps the shell's process id, which the shell writes down first.
    tmux.type_line("stty -a > stty-before; sh -c 'echo $$ > pid; exec \"$0\" --machine m.toml' "
        + test::shell_quote(kBinary.string()) + "; echo $? > exit-code; stty -a > stty-after");
    ASSERT_TRUE(tmux.wait_until([](const auto& lines) {
        return lines.size() == 25 && lines[24].starts_with(" Alt-X Exit");
    })) << tmux.screen_text();
    if (!param.keys.empty()) {
        tmux.send_keys(param.keys);
        ASSERT_TRUE(tmux.wait_for_text(param.shown)) << tmux.screen_text();
    }
    std::string modes_during = tmux.pane_format(kPaneModes);
    EXPECT_NE(modes_during, modes_before) << "the program changes the modes that are checked";

    auto pid = test::wait_for_file_line(m_folder / "pid");
    ASSERT_TRUE(pid);
    ASSERT_EQ(::kill(std::stoi(*pid), param.signal_number), 0);

    auto code = test::wait_for_file_line(m_folder / "exit-code");
    ASSERT_TRUE(code) << "the program did not end\n" << tmux.screen_text();
    EXPECT_EQ(std::stoi(*code), 128 + param.signal_number);
    ASSERT_TRUE(test::wait_for_file_line(m_folder / "stty-after"));
    EXPECT_EQ(read_file(m_folder / "stty-after"), read_file(m_folder / "stty-before"));
    EXPECT_EQ(tmux.pane_format(kPaneModes), modes_before);
    auto screen = tmux.screen_text();
    EXPECT_EQ(screen.find("Alt-X Exit"), std::string::npos) << "the program's screen is gone\n" << screen;
    EXPECT_NE(screen.find("stty -a > stty-before"), std::string::npos) << "the shell's screen is back\n" << screen;
}

INSTANTIATE_TEST_SUITE_P(Signals, TuiSignal,
    testing::Values(SignalCase { SIGTERM, {}, "" },
        SignalCase { SIGINT, { "M-d", "c" }, "Parameters of Drive [C]" },
        SignalCase { SIGHUP, { "M-d", "c", "M-c" }, "Store into CMOS" },
        SignalCase { SIGQUIT, { "M-d" }, "Drive C" }),
    [](const testing::TestParamInfo<SignalCase>& info) {
        return std::string(sigabbrev_np(info.param.signal_number));
    });

}
}
