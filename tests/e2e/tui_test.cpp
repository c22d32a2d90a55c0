// The full-screen program in a real terminal: tmux runs it, sends keys and reads the screen.

#include "hw/cmos_map.h"
#include "support/scratch_folder.h"
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quorbel {
namespace {

using namespace std::chrono_literals;
using test::ScratchFolder;
using test::TmuxSession;

const std::filesystem::path kBinary = QUORBEL_BINARY;
const std::filesystem::path kSourceDir = QUORBEL_SOURCE_DIR;

std::string read_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The glyphs of a screen row from column `column` on, `count` of them (rows are UTF-8).
std::u32string cells(const std::string& row, std::size_t column, std::size_t count)
{
    std::u32string decoded;
    for (std::size_t i = 0; i < row.size();) {
        unsigned char lead = static_cast<unsigned char>(row[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < row.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(row[i + k]) & 0x3F);
        decoded.push_back(code);
        i += length;
    }
    decoded.resize(std::max(decoded.size(), column + count), U' ');
    return decoded.substr(column, count);
}

std::u32string ascii(const std::string& text) { return { text.begin(), text.end() }; }

/// A machine with drive C from a real dump, no drive D, a CMOS image and a logging speaker.
class Tui : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(kSourceDir / "tests/data/identify/wdc-ac22100h.txt", m_folder / "c.txt");
        write_profile("dos");
    }

    void write_profile(const std::string& environment)
    {
        write_bytes(m_folder / "m.toml",
            "environment = \"" + environment + "\"\n"
            "[speaker]\noutput = \"log\"\nlog = \"beeps.log\"\n"
            "[drive.C]\nidentify = \"c.txt\"\n"
            "[cmos]\nimage = \"cmos.bin\"\n");
    }

    /// Start the program in the pane, noting the terminal modes before and after it.
    void start(int columns = 80, int rows = 25)
    {
        m_tmux = std::make_unique<TmuxSession>(m_folder.path(), columns, rows);
        m_tmux->type_line("stty -a > stty-before; " + test::shell_quote(kBinary.string())
            + " --machine m.toml; echo $? > exit-code; stty -a > stty-after");
    }

    void start_and_wait_for_desktop()
    {
        start();
        ASSERT_TRUE(m_tmux->wait_until([](const auto& lines) {
            return lines.size() == 25 && lines[24].starts_with(" Alt-X Exit");
        })) << m_tmux->screen_text();
    }

    /// The exit code, once the program has ended; the terminal modes must be as before.
    int exit_code()
    {
        auto code = test::wait_for_file_line(m_folder / "exit-code");
        EXPECT_TRUE(code) << "the program did not end\n" << m_tmux->screen_text();
        EXPECT_TRUE(test::wait_for_file_line(m_folder / "stty-after"));
        EXPECT_EQ(read_bytes(m_folder / "stty-after"), read_bytes(m_folder / "stty-before"));
        return code ? std::stoi(*code) : -1;
    }

    std::vector<std::string> beeps() { return lines_of(read_bytes(m_folder / "beeps.log")); }

    void open_drive(const char* key)
    {
        m_tmux->send_keys({ "M-d", key });
    }

    ScratchFolder m_folder;
    std::unique_ptr<TmuxSession> m_tmux;
};

TEST_F(Tui, MainScreenShowsBothMenusAndTheStatusLineWithTheirHighlights)
{
    start_and_wait_for_desktop();
    auto screen = m_tmux->screen();
    EXPECT_TRUE(screen[0].starts_with(" Quorbel  Drives")) << screen[0];
    EXPECT_TRUE(screen[24].starts_with(" Alt-X Exit")) << screen[24];
    // The desktop between them is the light shade.
    EXPECT_EQ(cells(screen[12], 0, 80), std::u32string(80, U'░'));

    // A colour change right after each highlighted part: Q and D, and "Alt-X".
    auto attributes = m_tmux->screen_with_attributes();
    EXPECT_NE(attributes[0].find("Q\x1b["), std::string::npos) << attributes[0];
    EXPECT_NE(attributes[0].find("D\x1b["), std::string::npos) << attributes[0];
    EXPECT_NE(attributes[24].find("Alt-X\x1b["), std::string::npos) << attributes[24];

    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, F10OpensTheMenuBar)
{
    start_and_wait_for_desktop();
    m_tmux->send_keys({ "F10", "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("About")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    EXPECT_EQ(cells(screen[2], 0, 21), U"│ About             │");
    EXPECT_EQ(cells(screen[3], 0, 21), U"│ Exit        Alt-X │");
    m_tmux->send_keys({ "Escape", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, TheExitEntryEndsTheProgram)
{
    start_and_wait_for_desktop();
    m_tmux->send_keys({ "M-q", "x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, TheAboutBoxIsFixedAndClosesWithEnterAndWithEscape)
{
    start_and_wait_for_desktop();
    for (const char* close_key : { "Enter", "Escape" }) {
        m_tmux->send_keys({ "M-q", "a" });
        ASSERT_TRUE(m_tmux->wait_for_text("Quorbel Version 1.0")) << m_tmux->screen_text();
        auto screen = m_tmux->screen();
        // Desktop rectangle (25, 7, 54, 15): the title on desktop row 7, the text at (5, 2),
        // the button face from column 9. No close icon: the title bar holds the title alone.
        EXPECT_EQ(cells(screen[8], 25, 29), U"        About Quorbel        ");
        EXPECT_EQ(cells(screen[9], 25, 29), U"┌───────────────────────────┐");
        EXPECT_EQ(cells(screen[10], 25, 29), U"│    Quorbel Version 1.0    │");
        EXPECT_EQ(cells(screen[13], 34, 10), U"    Ok   ▄");

        // Dragging the title line with the mouse leaves the box where it is.
        m_tmux->send_literal("\x1b[<0;40;9M");
        m_tmux->send_literal("\x1b[<32;50;14M");
        m_tmux->send_literal("\x1b[<0;50;14m");
        // The screen after the drag: a press on the Ok button shows on the screen after
        // whatever the drag drew; releasing it off the button clicks nothing.
        const std::string button_row = m_tmux->screen()[13];
        m_tmux->send_literal("\x1b[<0;38;14M");
        ASSERT_TRUE(m_tmux->wait_until([&](const auto& lines) { return lines.size() > 13 && lines[13] != button_row; }))
            << "the Ok button did not go down\n" << m_tmux->screen_text();
        EXPECT_EQ(cells(m_tmux->screen()[8], 25, 29), U"        About Quorbel        ");
        m_tmux->send_literal("\x1b[<0;30;12m");
        ASSERT_TRUE(m_tmux->wait_until([&](const auto& lines) { return lines.size() > 13 && lines[13] == button_row; }))
            << "the Ok button did not come up\n" << m_tmux->screen_text();

        m_tmux->send_keys({ close_key });
        EXPECT_TRUE(m_tmux->wait_until([](const auto& lines) {
            return lines.size() > 10 && lines[10].find("Quorbel Version") == std::string::npos;
        })) << close_key << "\n" << m_tmux->screen_text();
    }
    EXPECT_TRUE(beeps().empty());
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

struct Refusal {
    const char* environment;
    const char* first_line;
};

void PrintTo(const Refusal& value, std::ostream* out) { *out << value.environment; }


class TuiRefusal : public Tui, public testing::WithParamInterface<Refusal> { };

TEST_P(TuiRefusal, PrintsTwoLinesWaitsForAKeyAndEndsWithCodeOne)
{
    write_profile(GetParam().environment);
    start();
    ASSERT_TRUE(m_tmux->wait_for_text("Press any key to continue...")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    auto first = std::find_if(screen.begin(), screen.end(), [](auto& l) { return l.starts_with("This program"); });
    ASSERT_NE(first, screen.end());
    EXPECT_EQ(*first, GetParam().first_line);
    EXPECT_EQ(*(first + 1), "Press any key to continue...");
    // Still waiting for the key: blocked in a read of the terminal, so it cannot end without one.
    ASSERT_TRUE(m_tmux->wait_until_program_waits_for_key()) << m_tmux->screen_text();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "exit-code"));
    m_tmux->send_keys({ "a" });
    EXPECT_EQ(exit_code(), 1);
}

INSTANTIATE_TEST_SUITE_P(Environments, TuiRefusal,
    testing::Values(Refusal { "windows", "This program cannot run under Microsoft Windows!" },
        Refusal { "desqview", "This program cannot run under Quarterdeck's DesqView!" },
        Refusal { "windows+desqview", "This program cannot run under Microsoft Windows!" }),
    [](const auto& info) {
        std::string name = info.param.environment;
        std::replace(name.begin(), name.end(), '+', '_');
        return name;
    });

TEST_F(Tui, TheDriveDialogShowsFifteenValuesOnTheirRows)
{
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    // The dialog fills the desktop: frame on screen rows 2 and 23 under the title bar row 1.
    EXPECT_EQ(cells(screen[1], 28, 23), U"Parameters of Drive [C]");
    EXPECT_EQ(cells(screen[2], 0, 1), U"┌");
    EXPECT_EQ(cells(screen[2], 79, 1), U"┐");
    EXPECT_EQ(cells(screen[23], 0, 1), U"└");
    struct Row {
        int row;
        const char* label;
        const char* value;
    };
    for (auto [row, label, value] : {
             Row { 2, "Media Type...........:", "Fixed harddisk, hard sectored, not MFM-coded" },
             Row { 3, "Cylinders............:", "4092" },
             Row { 4, "Heads................:", "16" },
             Row { 5, "Sectors per Head.....:", "63" },
             Row { 6, "Bytes per Sector.....:", "600" },
             Row { 7, "Bytes per Head.......:", "57600" },
             Row { 8, "Sectors Total........:", "4124736" },
             Row { 9, "Capacity (MByte).....:", "2014" },
             Row { 11, "Controller Type......:", "Dual ported multiple sector read-ahead buffer" },
             Row { 12, "Controller Model.....:", "WDC AC22100H" },
             Row { 13, "Controller Revision..:", "12.07H12" },
             Row { 14, "Serial Number........:", "WD-WT3612431593" },
             Row { 15, "Buffer (Sectors).....:", "256" },
             Row { 16, "Number of ECC-Bytes..:", "22" },
         }) {
        // Dialog row r is screen row r + 1; labels at column 2, values at column 25.
        const auto& line = screen[static_cast<std::size_t>(row + 1)];
        EXPECT_EQ(cells(line, 2, 22), ascii(label)) << row;
        EXPECT_EQ(cells(line, 24, 1), U" ") << row;
        std::string shown(value);
        EXPECT_EQ(cells(line, 25, shown.size() + 1), ascii(shown + " ")) << row;
    }
    EXPECT_EQ(cells(screen[18], 2, 22), U"Transfer speed.......:");
    EXPECT_EQ(cells(screen[18], 25, 28), U"> 5 MBit/sec, ≤ 10 MBit/sec ");
    EXPECT_EQ(cells(screen[11], 1, 78), std::u32string(78, U' '));
    EXPECT_EQ(cells(screen[19], 2, 76), std::u32string(76, U'_'));
    // Button faces: "~O~k" at columns 11-21, "~P~rotocol" at 33-43, "into ~C~MOS" at 55-66.
    EXPECT_NE(cells(screen[21], 11, 11).find(U"Ok"), std::u32string::npos);
    EXPECT_NE(cells(screen[21], 33, 11).find(U"Protocol"), std::u32string::npos);
    EXPECT_NE(cells(screen[21], 55, 12).find(U"into CMOS"), std::u32string::npos);
    EXPECT_EQ(cells(screen[22], 12, 11), std::u32string(11, U'▀'));

    // Labels are drawn in the dialog's static-text colour, values in a label's shortcut colour.
    auto attributes = m_tmux->screen_with_attributes();
    auto colour_before = [](const std::string& row, const std::string& text) {
        auto at = row.find(text);
        auto escape = row.rfind("\x1b[", at);
        return at == std::string::npos || escape == std::string::npos ? std::string() : row.substr(escape, at - escape);
    };
    auto value_colour = colour_before(attributes[4], "4092");
    EXPECT_FALSE(value_colour.empty()) << attributes[4];
    EXPECT_EQ(colour_before(attributes[5], "16"), value_colour) << attributes[5];
    // The colour changes between the label and its value.
    auto label_end = attributes[4].find("Cylinders............:");
    auto value_start = attributes[4].find("4092");
    ASSERT_NE(label_end, std::string::npos);
    EXPECT_NE(attributes[4].substr(label_end, value_start - label_end).find("\x1b["), std::string::npos);
    // And back right after it, for the rest of the row and the next label.
    EXPECT_NE(attributes[4].find("4092\x1b["), std::string::npos);

    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[1].find("Parameters") == std::string::npos; }));
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "Escape" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[1].find("Parameters") == std::string::npos; }));
    EXPECT_TRUE(beeps().empty());
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, BytesFromTheDriveAreShownAsTheirGlyphsNeverAsTerminalControls)
{
    // A drive whose model holds ESC [ 2 J (clear screen), BEL, 0xF3 and DEL.
    std::string block(512, '\0');
    auto word = [&](int index, std::uint16_t value) {
        block[static_cast<std::size_t>(2 * index)] = static_cast<char>(value & 0xFF);
        block[static_cast<std::size_t>(2 * index + 1)] = static_cast<char>(value >> 8);
    };
    word(0, 0x0040);
    word(1, 100);
    word(3, 4);
    word(6, 17);
    const std::string model = std::string("\x1b[2J\x07\xF3\x7FMODEL", 10) + std::string(30, ' ');
    for (int i = 0; i < 20; ++i)   // the first character of each pair in the word's high byte
        word(27 + i, static_cast<std::uint16_t>((static_cast<unsigned char>(model[2 * i]) << 8)
                         | static_cast<unsigned char>(model[2 * i + 1])));
    write_bytes(m_folder / "c.txt", block);
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    EXPECT_EQ(cells(screen[13], 25, 10), U"←[2J•≤⌂MOD");
    // The screen was not cleared: the labels above still stand.
    EXPECT_EQ(cells(screen[4], 2, 22), U"Cylinders............:");
    m_tmux->send_keys({ "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, AnAbsentDriveGetsTheDriveErrorBoxAndOneBeep)
{
    start_and_wait_for_desktop();
    open_drive("d");
    ASSERT_TRUE(m_tmux->wait_for_text("No response from Drive [D] !")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    // Desktop rectangle (24, 7, 56, 14), the text at (2, 2).
    EXPECT_EQ(cells(screen[8], 24, 32), U"          Drive Error           ");
    EXPECT_EQ(cells(screen[10], 24, 32), U"│ No response from Drive [D] ! │");
    auto tones = beeps();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_TRUE(tones[0].starts_with("880 ")) << tones[0];
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[10].find("No response") == std::string::npos; }));
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

/// The report the screen-free command writes for the same machine.
std::string headless_report(const std::filesystem::path& folder)
{
    std::string command = "cd " + test::shell_quote(folder.string()) + " && " + test::shell_quote(kBinary.string())
        + " --machine m.toml --report C > expected.rep";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return read_bytes(folder / "expected.rep");
}

TEST_F(Tui, ProtocolWritesTheReportAndReplacesALongerOne)
{
    auto expected = headless_report(m_folder.path());
    ASSERT_GT(expected.size(), 600u);
    write_bytes(m_folder / "DRIVE-C.REP", std::string(5000, 'x'));
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    for (int run = 0; run < 2; ++run) {
        m_tmux->send_keys({ "M-p" });
        ASSERT_TRUE(m_tmux->wait_for_text("DRIVE-C.REP has been written.")) << m_tmux->screen_text();
        auto screen = m_tmux->screen();
        // Desktop rectangle (23, 7, 56, 14) over the drive dialog.
        EXPECT_EQ(cells(screen[8], 23, 33), U"           Information           ");
        EXPECT_EQ(read_bytes(m_folder / "DRIVE-C.REP"), expected);
        m_tmux->send_keys({ "Enter" });
        ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[10].find("has been written") == std::string::npos; }));
        // The drive dialog stays open underneath.
        EXPECT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]", 1s));
    }
    EXPECT_TRUE(beeps().empty());
    m_tmux->send_keys({ "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, TabMovesFromOkToProtocolThenToIntoCmos)
{
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "Tab", "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("DRIVE-C.REP has been written.")) << m_tmux->screen_text();
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[10].find("has been written") == std::string::npos; }));
    m_tmux->send_keys({ "Tab", "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS")) << m_tmux->screen_text();
    m_tmux->send_keys({ "Escape", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, AReadOnlyReportIsRefusedWithOneBeepAndStaysAsItWas)
{
    write_bytes(m_folder / "DRIVE-C.REP", "an older report\r\n");
    std::filesystem::permissions(m_folder / "DRIVE-C.REP", std::filesystem::perms::owner_read
            | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "M-p" });
    ASSERT_TRUE(m_tmux->wait_for_text("Could not create report file!")) << m_tmux->screen_text();
    EXPECT_EQ(cells(m_tmux->screen()[8], 23, 33), U"            I/O Error            ");
    EXPECT_EQ(beeps().size(), 1u);
    EXPECT_EQ(read_bytes(m_folder / "DRIVE-C.REP"), "an older report\r\n");
    m_tmux->send_keys({ "Enter", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

/// A set-up AT CMOS image with a valid checksum.
std::string valid_cmos_image()
{
    std::string image(128, '\0');
    image[0x10] = 0x40;
    image[0x12] = 0x20;
    image[0x14] = 0x01;
    auto sum = 0x40 + 0x20 + 0x01;
    image[0x2E] = static_cast<char>(sum >> 8);
    image[0x2F] = static_cast<char>(sum & 0xFF);
    return image;
}

TEST_F(Tui, IntoCmosStoresTheDriveAsType47AfterConfirmation)
{
    write_bytes(m_folder / "cmos.bin", valid_cmos_image());
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "M-c" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS")) << m_tmux->screen_text();
    EXPECT_TRUE(m_tmux->wait_for_text("Write precompensation: "));
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("CMOS has been written.")) << m_tmux->screen_text();
    auto image = read_bytes(m_folder / "cmos.bin");
    ASSERT_EQ(image.size(), 128u);
    EXPECT_EQ(static_cast<unsigned char>(image[0x12]), 0xF0);
    EXPECT_EQ(static_cast<unsigned char>(image[0x19]), 0x2F);
    // 4092 cylinders, 16 heads, 65535 twice, control 0, 63 sectors.
    EXPECT_EQ(image.substr(0x1B, 9), std::string("\xFC\x0F\x10\xFF\xFF\x00\xFF\xFF\x3F", 9));
    unsigned sum = 0;
    for (int r = 0x10; r <= 0x2D; ++r)
        sum += static_cast<unsigned char>(image[r]);
    EXPECT_EQ(static_cast<unsigned char>(image[0x2E]) * 256u + static_cast<unsigned char>(image[0x2F]), sum);
    EXPECT_TRUE(beeps().empty());
    m_tmux->send_keys({ "Enter", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, ABadChecksumGetsTheCmosErrorBoxAndNothingIsWritten)
{
    auto image = valid_cmos_image();
    image[0x2F] = static_cast<char>(image[0x2F] + 1);
    write_bytes(m_folder / "cmos.bin", image);
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "M-c" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS"));
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("CMOS checksum is invalid!")) << m_tmux->screen_text();
    EXPECT_NE(m_tmux->screen_text().find("CMOS Error"), std::string::npos);
    EXPECT_EQ(beeps().size(), 1u);
    EXPECT_EQ(read_bytes(m_folder / "cmos.bin"), image);
    m_tmux->send_keys({ "Enter", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, ARefusedValueBeepsAndKeepsTheConfirmationOpenAndEscapeWritesNothing)
{
    write_bytes(m_folder / "cmos.bin", valid_cmos_image());
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "M-c" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS"));
    // The precompensation line has the focus: replace 65535 by 70000.
    m_tmux->send_keys({ "End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "7", "0", "0", "0", "0", "Enter" });
    ASSERT_TRUE(m_tmux->wait_until([&](const auto&) { return beeps().size() == 1; }, 3s)) << m_tmux->screen_text();
    EXPECT_TRUE(m_tmux->wait_for_text("Store into CMOS", 1s));
    EXPECT_TRUE(m_tmux->wait_for_text("70000", 1s));
    m_tmux->send_keys({ "Escape" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[5].find("Store into CMOS") == std::string::npos; }))
        << m_tmux->screen_text();
    EXPECT_EQ(read_bytes(m_folder / "cmos.bin"), valid_cmos_image());
    EXPECT_EQ(beeps().size(), 1u);
    m_tmux->send_keys({ "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, ASmallerTerminalStillWorks)
{
    start(60, 20);
    ASSERT_TRUE(m_tmux->wait_for_text("Alt-X Exit")) << m_tmux->screen_text();
    m_tmux->send_keys({ "M-q", "a" });
    ASSERT_TRUE(m_tmux->wait_for_text("Quorbel Version 1.0")) << m_tmux->screen_text();
    m_tmux->send_keys({ "Enter" });
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]")) << m_tmux->screen_text();
    m_tmux->send_keys({ "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

}
}
