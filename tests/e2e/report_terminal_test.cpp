// --report with a drive whose texts hold terminal commands: in a real terminal (tmux) they are
// shown as glyphs and do nothing; to a file or a pipe the report keeps its bytes.

#include "support/scratch_folder.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace quorbel {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::TmuxSession;
using test::write_file;

const std::filesystem::path kBinary = QUORBEL_BINARY;

// Set the title, clear the screen, and ask for the cursor position (the terminal answers by
// typing "ESC [ row ; col R" as if from the keyboard).
const std::string kModel = "\x1b]2;PWNED\x07\x1b[2J";
const std::string kSerial = "\x1b[6n";

/// A dump whose model (words 27-46) and serial (words 10-19) are the texts above, as a drive
/// sends them: two characters a word, the first in the high byte.
std::string hostile_dump()
{
    std::uint16_t words[256] {};
    words[0] = 0x0040;
    words[1] = 1000;
    words[3] = 16;
    words[6] = 63;
    auto put = [&](int first, int count, std::string text) {
        text.resize(static_cast<std::size_t>(2 * count), ' ');
        for (int i = 0; i < count; ++i)
            words[first + i] = static_cast<std::uint16_t>(static_cast<unsigned char>(text[2 * i]) << 8
                | static_cast<unsigned char>(text[2 * i + 1]));
    };
    put(10, 10, kSerial);
    put(27, 20, kModel);
    std::string text;
    char word[8];
    for (int i = 0; i < 256; ++i) {
        std::snprintf(word, sizeof word, "%04x", words[i]);
        text += word;
        text += i % 8 == 7 ? "\n" : " ";
    }
    return text;
}

class HostileReport : public testing::Test {
protected:
    void SetUp() override
    {
        write_file(m_folder / "c.txt", hostile_dump());
        write_file(m_folder / "m.toml", "[drive.C]\nidentify = \"c.txt\"\n");
    }
    std::string command() const { return test::shell_quote(kBinary.string()) + " --machine " + test::shell_quote((m_folder / "m.toml").string()) + " --report C"; }

    ScratchFolder m_folder;
};

TEST_F(HostileReport, OnATerminalTheDrivesEscapesDoNothing)
{
    TmuxSession tmux(m_folder.path(), 80, 50);   // tall enough to keep the first line in view
    tmux.type_line("printf '\\033]2;before\\007'; echo MARK");
    ASSERT_TRUE(tmux.wait_for_text("MARK")) << tmux.screen_text();
    ASSERT_EQ(tmux.pane_format("#{pane_title}"), "before");

    tmux.type_line(command() + "; echo \"exit=$?\"");
    ASSERT_TRUE(tmux.wait_for_text("exit=0")) << tmux.screen_text();
    // Nothing typed back: the next command line reaches the shell as typed.
    tmux.type_line("echo DONE");
    ASSERT_TRUE(tmux.wait_until([](const auto& lines) {
        for (auto& line : lines) {
            if (line == "DONE")
                return true;
        }
        return false;
    })) << tmux.screen_text();

    EXPECT_EQ(tmux.pane_format("#{pane_title}"), "before");
    auto screen = tmux.screen_text();
    EXPECT_NE(screen.find("MARK"), std::string::npos) << "the screen was cleared:\n" << screen;
    EXPECT_NE(screen.find("]2;PWNED"), std::string::npos) << screen;   // shown, ESC and BEL as glyphs
    EXPECT_NE(screen.find("[6n"), std::string::npos) << screen;
}

TEST_F(HostileReport, ToAFileOrAPipeTheBytesStayAsTheDriveSentThem)
{
    ASSERT_EQ(std::system((command() + " > " + test::shell_quote((m_folder / "file.bin").string())).c_str()), 0);
    ASSERT_EQ(std::system((command() + " | cat > " + test::shell_quote((m_folder / "pipe.bin").string())).c_str()), 0);
    auto file = read_file(m_folder / "file.bin");
    EXPECT_NE(file.find("Controller Model.....: " + kModel), std::string::npos) << file;
    EXPECT_NE(file.find(kSerial), std::string::npos) << file;
    EXPECT_EQ(read_file(m_folder / "pipe.bin"), file);
}

}
}
