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
using test::Cell;
using test::Colour;
using test::ScratchFolder;
using test::TmuxSession;

// The program under test. Both the shell line typed into tmux and headless_report run it, quoted
// with shell_quote so spaces in the path survive.
const std::filesystem::path kBinary = QUORBEL_BINARY;
// Root of the source tree, from which SetUp copies the identify dump for drive C.
const std::filesystem::path kSourceDir = QUORBEL_SOURCE_DIR;

// Reads a whole file as raw bytes. A file that cannot be opened yields an empty string, which is
// how beeps() reports no tones when the speaker log was never created.
std::string read_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Replaces the file's content (trunc) with exactly these bytes. Binary mode keeps "\r\n" and NUL
// bytes as given, which the report and CMOS tests compare byte for byte.
void write_bytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Splits on '\n' with getline. A final line without a newline still counts, and an empty text
// gives no lines, so beeps() on a missing log is empty.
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
    // A minimal UTF-8 decoder: the lead byte alone decides the sequence length, and each
    // continuation byte adds its low six bits. Example: '░' is E2 96 91, so the length is 3 and
    // the start is 0xE2 & 0x0F = 2. Then (2 << 6) | 0x16 = 0x96, and (0x96 << 6) | 0x11 = 0x2591.
    for (std::size_t i = 0; i < row.size();) {
        unsigned char lead = static_cast<unsigned char>(row[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: 0x1F for two-byte, 0x0F for three-byte
        // and 0x07 for four-byte sequences.
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // The bound check stops at the row's end, so a sequence cut off there decodes from the
        // bytes present, and the outer loop then ends.
        for (int k = 1; k < length && i + k < row.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(row[i + k]) & 0x3F);
        decoded.push_back(code);
        i += length;
    }
    // Pads with spaces so substr never runs short. A 5-glyph row asked for column 3, count 4,
    // gives its last two glyphs and two spaces, so blank cells past the captured text compare as
    // spaces.
    decoded.resize(std::max(decoded.size(), column + count), U' ');
    return decoded.substr(column, count);
}

// Widens each byte to one code point. It is used for the plain ASCII labels and values that are
// compared against cells().
std::u32string ascii(const std::string& text) { return { text.begin(), text.end() }; }

/// The label the drive dialog shows on `row`.
std::string quorbel_label(int row)
{
    // Rows are dialog rows, one less than the screen row, as in the drive dialog test. Any row not
    // listed gives an empty label.
    switch (row) {
    case 2: return "Media Type...........:";
    case 3: return "Cylinders............:";
    case 9: return "Capacity (MByte).....:";
    case 11: return "Controller Type......:";
    case 17: return "Transfer speed.......:";
    }
    return {};
}

/// A machine with drive C from a real dump, no drive D, a CMOS image and a logging speaker.
class Tui : public testing::Test {
protected:
    // Every test starts with drive C from a captured identify dump and the "dos" profile. Tests
    // that need another environment, drive data or CMOS image overwrite these files before the
    // program starts.
    void SetUp() override
    {
        std::filesystem::copy_file(kSourceDir / "tests/data/identify/wdc-ac22100h.txt", m_folder / "c.txt");
        write_profile("dos");
    }

    void write_profile(const std::string& environment)
    {
        // Writes the profile that --machine reads: environment, a speaker that logs to beeps.log,
        // drive C read from c.txt, and the CMOS in cmos.bin. No drive D is configured, which the
        // drive error tests rely on. cmos.bin is not created here, so only tests that write it
        // have an image.
        write_bytes(m_folder / "m.toml",
            "environment = \"" + environment + "\"\n"
            "[speaker]\noutput = \"log\"\nlog = \"beeps.log\"\n"
            "[drive.C]\nidentify = \"c.txt\"\n"
            "[cmos]\nimage = \"cmos.bin\"\n");
    }

    /// Start the program in the pane, noting the terminal modes before and after it.
    void start(int columns = 80, int rows = 25, const std::string& environment = "")
    {
        // Each start opens a fresh session in the scratch folder at the given size. The layout
        // checks elsewhere assume the default 80x25.
        m_tmux = std::make_unique<TmuxSession>(m_folder.path(), columns, rows);
        // A single shell line records stty before, runs the program, writes its exit status into
        // exit-code, then records stty after. exit-code therefore appears only once the program
        // has ended, which exit_code() and the still-running checks depend on. environment is
        // pasted straight in front of the command, so it must end with a space, as "TERM=vt100 "
        // does.
        m_tmux->type_line("stty -a > stty-before; " + environment + test::shell_quote(kBinary.string())
            + " --machine m.toml; echo $? > exit-code; stty -a > stty-after");
    }

    void start_and_wait_for_desktop()
    {
        start();
        // Tests send their keys after this wait, which ends once the status line shows on the last
        // of the 25 rows.
        ASSERT_TRUE(m_tmux->wait_until([](const auto& lines) {
            return lines.size() == 25 && lines[24].starts_with(" Alt-X Exit");
        })) << m_tmux->screen_text();
    }

    /// The exit code, once the program has ended; the terminal modes must be as before.
    int exit_code()
    {
        // Returns -1 when exit-code never gets a line, after recording the failure. stty-after is
        // written after exit-code, so it is waited for separately. Comparing it with stty-before
        // then catches a program that leaves the terminal in changed modes.
        auto code = test::wait_for_file_line(m_folder / "exit-code");
        EXPECT_TRUE(code) << "the program did not end\n" << m_tmux->screen_text();
        EXPECT_TRUE(test::wait_for_file_line(m_folder / "stty-after"));
        EXPECT_EQ(read_bytes(m_folder / "stty-after"), read_bytes(m_folder / "stty-before"));
        return code ? std::stoi(*code) : -1;
    }

    // One entry per line of the speaker log. The result is empty when the log file does not exist.
    std::vector<std::string> beeps() { return lines_of(read_bytes(m_folder / "beeps.log")); }

    void open_drive(const char* key)
    {
        // Alt-D opens the Drives menu, and the letter picks the drive entry, "c" or "d".
        m_tmux->send_keys({ "M-d", key });
    }

    // The per-test folder. It holds the profile, the dumps, the CMOS image, the logs, the reports
    // and the files written by the shell line.
    ScratchFolder m_folder;
    // Created by start(), or directly by a test that needs its own command line.
    std::unique_ptr<TmuxSession> m_tmux;
};

TEST_F(Tui, MainScreenShowsBothMenusAndTheStatusLineWithTheirHighlights)
{
    start_and_wait_for_desktop();
    auto screen = m_tmux->screen();
    // On a 25-row screen, row 0 is the menu bar and row 24 the status line.
    EXPECT_TRUE(screen[0].starts_with(" Quorbel  Drives")) << screen[0];
    EXPECT_TRUE(screen[24].starts_with(" Alt-X Exit")) << screen[24];
    // The desktop between them is the light shade.
    EXPECT_EQ(cells(screen[12], 0, 80), std::u32string(80, U'░'));

    // A colour change right after each highlighted part: Q and D, and "Alt-X".
    auto attributes = m_tmux->screen_with_attributes();
    // screen_with_attributes keeps the escape sequences in the text. An escape right after a
    // letter shows the attribute changes at that letter's end, so the shortcut letter is drawn
    // apart from the rest.
    EXPECT_NE(attributes[0].find("Q\x1b["), std::string::npos) << attributes[0];
    EXPECT_NE(attributes[0].find("D\x1b["), std::string::npos) << attributes[0];
    EXPECT_NE(attributes[24].find("Alt-X\x1b["), std::string::npos) << attributes[24];

    // Alt-X is the global exit key, and exit code 0 is a normal end.
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, F10OpensTheMenuBar)
{
    start_and_wait_for_desktop();
    // F10 activates the menu bar, and Enter opens its first menu, the one holding About and Exit.
    m_tmux->send_keys({ "F10", "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("About")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    // The menu box spans columns 0 to 20 on screen rows 2 and 3, below its top frame line.
    EXPECT_EQ(cells(screen[2], 0, 21), U"│ About             │");
    EXPECT_EQ(cells(screen[3], 0, 21), U"│ Exit        Alt-X │");
    // The first Escape closes the menu and the second leaves the menu bar, so Alt-X reaches the
    // desktop.
    m_tmux->send_keys({ "Escape", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, TheExitEntryEndsTheProgram)
{
    start_and_wait_for_desktop();
    // Alt-Q opens the Quorbel menu, and "x" picks its Exit entry.
    m_tmux->send_keys({ "M-q", "x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, TheAboutBoxIsFixedAndClosesWithEnterAndWithEscape)
{
    start_and_wait_for_desktop();
    // The whole check runs twice in one session, so the second round also shows the box reopens
    // after being closed.
    for (const char* close_key : { "Enter", "Escape" }) {
        m_tmux->send_keys({ "M-q", "a" });
        ASSERT_TRUE(m_tmux->wait_for_text("Quorbel Version 1.0")) << m_tmux->screen_text();
        auto screen = m_tmux->screen();
        // Desktop rectangle (25, 7, 54, 15): the title centred in the top frame line on desktop
        // row 7, row 1 empty, the text at (5, 2), the button face from column 9. No close icon.
        EXPECT_EQ(cells(screen[8], 25, 29), U"╔══════ About Quorbel ══════╗");
        EXPECT_EQ(cells(screen[9], 25, 29), U"║                           ║");
        EXPECT_EQ(cells(screen[10], 25, 29), U"║    Quorbel Version 1.0    ║");
        EXPECT_EQ(cells(screen[15], 25, 29), U"╚═══════════════════════════╝");
        // The button face is "Ok" inside its face, with a half-block shadow cell at its right end.
        EXPECT_EQ(cells(screen[13], 34, 10), U"    Ok   ▄");

        // Dragging the title line with the mouse leaves the box where it is.
        m_tmux->send_literal("\x1b[<0;40;9M");
        // Button code 32 marks motion with the button held; the pointer moves to column 49, row
        // 13.
        m_tmux->send_literal("\x1b[<32;50;14M");
        m_tmux->send_literal("\x1b[<0;50;14m");
        // The screen after the drag: a press on the Ok button shows on the screen after
        // whatever the drag drew; releasing it off the button clicks nothing.
        const std::string button_row = m_tmux->screen()[13];
        // A press at column 37, row 13, inside the Ok face that starts at column 34.
        m_tmux->send_literal("\x1b[<0;38;14M");
        // Comparing against the row captured after the drag tells the pressed look apart from
        // anything the drag redrew.
        ASSERT_TRUE(m_tmux->wait_until([&](const auto& lines) { return lines.size() > 13 && lines[13] != button_row; }))
            << "the Ok button did not go down\n" << m_tmux->screen_text();
        // The top frame is still at its first position, so the drag did not move the box.
        EXPECT_EQ(cells(m_tmux->screen()[8], 25, 29), U"╔══════ About Quorbel ══════╗");
        // A release at column 29, row 11, off the button. The face must come back up, and the box
        // stays open until the close key below.
        m_tmux->send_literal("\x1b[<0;30;12m");
        ASSERT_TRUE(m_tmux->wait_until([&](const auto& lines) { return lines.size() > 13 && lines[13] == button_row; }))
            << "the Ok button did not come up\n" << m_tmux->screen_text();

        // close_key is Enter in the first round and Escape in the second; either must remove the
        // text from row 10.
        m_tmux->send_keys({ close_key });
        EXPECT_TRUE(m_tmux->wait_until([](const auto& lines) {
            return lines.size() > 10 && lines[10].find("Quorbel Version") == std::string::npos;
        })) << close_key << "\n" << m_tmux->screen_text();
    }
    // Neither the mouse presses nor the closing keys produce a tone.
    EXPECT_TRUE(beeps().empty());
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

// One refusal case: the profile's environment value and the first line the program prints for it.
struct Refusal {
    const char* environment;
    const char* first_line;
};

// Lets gtest print a case by its environment in failure messages, instead of as raw bytes.
void PrintTo(const Refusal& value, std::ostream* out) { *out << value.environment; }


class TuiRefusal : public Tui, public testing::WithParamInterface<Refusal> { };

TEST_P(TuiRefusal, PrintsTwoLinesWaitsForAKeyAndEndsWithCodeOne)
{
    // Replaces the "dos" profile written by SetUp before the program starts.
    write_profile(GetParam().environment);
    start();
    ASSERT_TRUE(m_tmux->wait_for_text("Press any key to continue...")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    // The message is not tied to a fixed row, so its line is found by how it starts.
    auto first = std::find_if(screen.begin(), screen.end(), [](auto& l) { return l.starts_with("This program"); });
    ASSERT_NE(first, screen.end());
    EXPECT_EQ(*first, GetParam().first_line);
    EXPECT_EQ(*(first + 1), "Press any key to continue...");
    // Still waiting for the key: blocked in a read of the terminal, so it cannot end without one.
    ASSERT_TRUE(m_tmux->wait_until_program_waits_for_key()) << m_tmux->screen_text();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "exit-code"));
    m_tmux->send_keys({ "a" });
    // A key ends the program, here "a", and a refusal ends with code 1. exit_code() also checks
    // that the terminal modes were restored.
    EXPECT_EQ(exit_code(), 1);
}

// The combined case expects the Windows message, so with both environments set, the Windows line
// is the one printed.
INSTANTIATE_TEST_SUITE_P(Environments, TuiRefusal,
    testing::Values(Refusal { "windows", "This program cannot run under Microsoft Windows!" },
        Refusal { "desqview", "This program cannot run under Quarterdeck's DesqView!" },
        Refusal { "windows+desqview", "This program cannot run under Microsoft Windows!" }),
    [](const auto& info) {
        // gtest names may hold only letters, digits and underscores, so "windows+desqview" becomes
        // "windows_desqview".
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
    // The dialog fills the desktop: its frame on screen rows 1 and 23, the title centred in
    // the top line, dialog row 1 empty.
    EXPECT_EQ(cells(screen[1], 27, 25), U" Parameters of Drive [C] ");
    EXPECT_EQ(cells(screen[1], 0, 2), U"╔═");
    EXPECT_EQ(cells(screen[1], 78, 2), U"═╗");
    // Dialog row 1 is screen row 2: the side frames with 78 blanks between them.
    EXPECT_EQ(cells(screen[2], 0, 80), U"║" + std::u32string(78, U' ') + U"║");
    EXPECT_EQ(cells(screen[23], 0, 2), U"╚═");
    EXPECT_EQ(cells(screen[23], 78, 2), U"═╝");
    struct Row {
        int row;
        const char* label;
        const char* value;
    };
    // Values come from the dump copied in SetUp. Sectors Total, 4124736, equals 4092 × 16 × 63.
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
        // The gap cell between label and value must stay blank.
        EXPECT_EQ(cells(line, 24, 1), U" ") << row;
        std::string shown(value);
        // Checking one cell past the value catches a longer value, or a leftover one that was not
        // erased.
        EXPECT_EQ(cells(line, 25, shown.size() + 1), ascii(shown + " ")) << row;
    }
    // Transfer speed sits on dialog row 17, which is screen row 18. Its value holds '≤', so it is
    // compared as code points rather than through ascii().
    EXPECT_EQ(cells(screen[18], 2, 22), U"Transfer speed.......:");
    EXPECT_EQ(cells(screen[18], 25, 28), U"> 5 MBit/sec, ≤ 10 MBit/sec ");
    // Dialog row 10, between the two groups of values, is blank from frame to frame.
    EXPECT_EQ(cells(screen[11], 1, 78), std::u32string(78, U' '));
    // Dialog row 18 is a rule of underscores across the inner width.
    EXPECT_EQ(cells(screen[19], 2, 76), std::u32string(76, U'_'));
    // Button faces: "~O~k" at columns 11-21, "~P~rotocol" at 33-43, "into ~C~MOS" at 55-66.
    EXPECT_NE(cells(screen[21], 11, 11).find(U"Ok"), std::u32string::npos);
    EXPECT_NE(cells(screen[21], 33, 11).find(U"Protocol"), std::u32string::npos);
    EXPECT_NE(cells(screen[21], 55, 12).find(U"into CMOS"), std::u32string::npos);
    // The shadow under the Ok face is one row lower and shifted one column right: columns 12 to 22
    // against 11 to 21.
    EXPECT_EQ(cells(screen[22], 12, 11), std::u32string(11, U'▀'));

    // Labels are drawn in the dialog's static-text colour, values in a label's shortcut colour.
    auto attributes = m_tmux->screen_with_attributes();
    // Returns the escape text from the last ESC [ before the first occurrence of text, up to that
    // text. It is empty when either is missing. Comparing these strings compares the colour in
    // which two values are drawn.
    auto colour_before = [](const std::string& row, const std::string& text) {
        auto at = row.find(text);
        auto escape = row.rfind("\x1b[", at);
        return at == std::string::npos || escape == std::string::npos ? std::string() : row.substr(escape, at - escape);
    };
    // Screen row 4 holds Cylinders and row 5 holds Heads.
    auto value_colour = colour_before(attributes[4], "4092");
    EXPECT_FALSE(value_colour.empty()) << attributes[4];
    EXPECT_EQ(colour_before(attributes[5], "16"), value_colour) << attributes[5];
    // The colour changes between the label and its value.
    auto label_end = attributes[4].find("Cylinders............:");
    auto value_start = attributes[4].find("4092");
    ASSERT_NE(label_end, std::string::npos);
    // The slice from the label's start to the value must contain an escape, so the colour switches
    // somewhere between them.
    EXPECT_NE(attributes[4].substr(label_end, value_start - label_end).find("\x1b["), std::string::npos);
    // And back right after it, for the rest of the row and the next label.
    EXPECT_NE(attributes[4].find("4092\x1b["), std::string::npos);

    // Focus starts on Ok, so Enter closes the dialog; title row 1 losing "Parameters" shows that.
    // The reopen that follows checks that Escape closes it too.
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
    // Stores a 16-bit value little-endian at word index `index` of the 512-byte block.
    auto word = [&](int index, std::uint16_t value) {
        block[static_cast<std::size_t>(2 * index)] = static_cast<char>(value & 0xFF);
        block[static_cast<std::size_t>(2 * index + 1)] = static_cast<char>(value >> 8);
    };
    // A minimal identify block: only these words and the model are set, and everything else stays
    // zero.
    word(0, 0x0040);
    word(1, 100);
    word(3, 4);
    word(6, 17);
    // The length 10 keeps exactly ten bytes: ESC, '[', '2', 'J', BEL, 0xF3, DEL, 'M', 'O', 'D'.
    // Spaces pad the model to 40 bytes, which fill the 20 words from index 27.
    const std::string model = std::string("\x1b[2J\x07\xF3\x7FMODEL", 10) + std::string(30, ' ');
    for (int i = 0; i < 20; ++i)   // the first character of each pair in the word's high byte
        word(27 + i, static_cast<std::uint16_t>((static_cast<unsigned char>(model[2 * i]) << 8)
                         | static_cast<unsigned char>(model[2 * i + 1])));
    // Overwrites the dump copied by SetUp, so drive C reads this block instead.
    write_bytes(m_folder / "c.txt", block);
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    // Each of the ten bytes shows as one printable glyph in its own cell. Had ESC [ 2 J reached
    // the terminal as a control, the screen would not hold the labels checked next.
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
    EXPECT_EQ(cells(screen[8], 24, 32), U"╔════════ Drive Error ═════════╗");
    EXPECT_EQ(cells(screen[10], 24, 32), U"║ No response from Drive [D] ! ║");
    // There is exactly one logged tone, and its line begins with 880.
    auto tones = beeps();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_TRUE(tones[0].starts_with("880 ")) << tones[0];
    m_tmux->send_keys({ "Enter" });
    // Enter presses the box's Ok, after which row 10 no longer holds the message.
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[10].find("No response") == std::string::npos; }));
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

/// The report the screen-free command writes for the same machine.
std::string headless_report(const std::filesystem::path& folder)
{
    // Uses the same profile, so the report describes the same drive C. The shell redirects the
    // program's standard output into expected.rep.
    std::string command = "cd " + test::shell_quote(folder.string()) + " && " + test::shell_quote(kBinary.string())
        + " --machine m.toml --report C > expected.rep";
    // std::system returns the shell's status, and 0 is expected. A failure is recorded, and the
    // function still returns whatever the file holds.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return read_bytes(folder / "expected.rep");
}

TEST_F(Tui, ProtocolWritesTheReportAndReplacesALongerOne)
{
    auto expected = headless_report(m_folder.path());
    // The report must be a real one, not empty or short.
    ASSERT_GT(expected.size(), 600u);
    // A 5000-byte file of x's sits where the report goes. Matching the report byte for byte
    // afterwards shows none of it remains.
    write_bytes(m_folder / "DRIVE-C.REP", std::string(5000, 'x'));
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    // The second run writes over the first run's report and must give the same bytes.
    for (int run = 0; run < 2; ++run) {
        // Alt-P is the shortcut of the Protocol button.
        m_tmux->send_keys({ "M-p" });
        ASSERT_TRUE(m_tmux->wait_for_text("DRIVE-C.REP has been written.")) << m_tmux->screen_text();
        auto screen = m_tmux->screen();
        // Desktop rectangle (23, 7, 56, 14) over the drive dialog.
        EXPECT_EQ(cells(screen[8], 23, 33), U"╔═════════ Information ═════════╗");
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
    // Tab moves the focus from Ok to Protocol, and Enter presses it, writing DRIVE-C.REP.
    m_tmux->send_keys({ "Tab", "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("DRIVE-C.REP has been written.")) << m_tmux->screen_text();
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[10].find("has been written") == std::string::npos; }));
    // The focus stayed on Protocol after the result box closed, so one more Tab reaches "into
    // CMOS". No cmos.bin exists here, and the confirmation opens anyway.
    m_tmux->send_keys({ "Tab", "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS")) << m_tmux->screen_text();
    // Escape closes the confirmation, then the drive dialog.
    m_tmux->send_keys({ "Escape", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, AReadOnlyReportIsRefusedWithOneBeepAndStaysAsItWas)
{
    write_bytes(m_folder / "DRIVE-C.REP", "an older report\r\n");
    // Read-only for owner, group and others, so opening the file for writing is expected to fail.
    std::filesystem::permissions(m_folder / "DRIVE-C.REP", std::filesystem::perms::owner_read
            | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "M-p" });
    ASSERT_TRUE(m_tmux->wait_for_text("Could not create report file!")) << m_tmux->screen_text();
    EXPECT_EQ(cells(m_tmux->screen()[8], 23, 33), U"╔══════════ I/O Error ══════════╗");
    // The error gives one tone.
    EXPECT_EQ(beeps().size(), 1u);
    // The refused write leaves the old content byte for byte, "\r\n" included.
    EXPECT_EQ(read_bytes(m_folder / "DRIVE-C.REP"), "an older report\r\n");
    m_tmux->send_keys({ "Enter", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, WithVerboseTheReportsCauseIsPrintedOnceTheScreenHasClosed)
{
    write_bytes(m_folder / "DRIVE-C.REP", "an older report\r\n");
    std::filesystem::permissions(m_folder / "DRIVE-C.REP", std::filesystem::perms::owner_read);
    // Builds its own shell line rather than using start(), to add --verbose and send stderr to
    // stderr.txt, away from the pane.
    m_tmux = std::make_unique<TmuxSession>(m_folder.path(), 80, 25);
    m_tmux->type_line("stty -a > stty-before; " + test::shell_quote(kBinary.string())
        + " --machine m.toml --verbose 2> stderr.txt; echo $? > exit-code; stty -a > stty-after");
    ASSERT_TRUE(m_tmux->wait_for_text("Alt-X Exit")) << m_tmux->screen_text();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "M-p" });
    ASSERT_TRUE(m_tmux->wait_for_text("Could not create report file!")) << m_tmux->screen_text();
    m_tmux->send_keys({ "Enter", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
    // The box keeps its fixed text; the cause, naming the file, follows the machine's notes.
    auto lines = read_bytes(m_folder / "stderr.txt");
    // ends_with shows the cause is the last output line, after the machine's other notes. The box
    // itself only says "Could not create report file!".
    EXPECT_TRUE(lines.ends_with("\nquorbel: DRIVE-C.REP: the file is read-only\n")) << lines;
}

/// A set-up AT CMOS image with a valid checksum.
std::string valid_cmos_image()
{
    // 128 bytes, all zero except three set bytes and the checksum pair.
    std::string image(128, '\0');
    image[0x10] = 0x40;
    image[0x12] = 0x20;
    image[0x14] = 0x01;
    // 0x40 + 0x20 + 0x01 = 0x61. The checksum covers 0x10 to 0x2D and is stored high byte at 0x2E
    // and low byte at 0x2F, here 0x00 and 0x61.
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
    // Alt-C presses "into CMOS", which opens the "Store into CMOS" confirmation over the drive
    // dialog.
    m_tmux->send_keys({ "M-c" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS")) << m_tmux->screen_text();
    EXPECT_TRUE(m_tmux->wait_for_text("Write precompensation: "));
    // Enter accepts the confirmation with the precompensation line's default value.
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("CMOS has been written.")) << m_tmux->screen_text();
    auto image = read_bytes(m_folder / "cmos.bin");
    ASSERT_EQ(image.size(), 128u);
    // After the write, byte 0x12 reads 0xF0 and byte 0x19 reads 0x2F, which is 47.
    EXPECT_EQ(static_cast<unsigned char>(image[0x12]), 0xF0);
    EXPECT_EQ(static_cast<unsigned char>(image[0x19]), 0x2F);
    // 4092 cylinders, 16 heads, 65535 twice, control 0, 63 sectors.
    EXPECT_EQ(image.substr(0x1B, 9), std::string("\xFC\x0F\x10\xFF\xFF\x00\xFF\xFF\x3F", 9));
    // Recomputes the sum over 0x10 to 0x2D and compares it with the big-endian pair, so the
    // program must update the checksum after changing the drive bytes.
    unsigned sum = 0;
    for (int r = 0x10; r <= 0x2D; ++r)
        sum += static_cast<unsigned char>(image[r]);
    EXPECT_EQ(static_cast<unsigned char>(image[0x2E]) * 256u + static_cast<unsigned char>(image[0x2F]), sum);
    EXPECT_TRUE(beeps().empty());
    // Enter closes the "CMOS has been written." box and Escape closes the drive dialog.
    m_tmux->send_keys({ "Enter", "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, ABadChecksumGetsTheCmosErrorBoxAndNothingIsWritten)
{
    auto image = valid_cmos_image();
    // Raising the low checksum byte from 0x61 to 0x62 makes the stored sum disagree with the bytes
    // it covers.
    image[0x2F] = static_cast<char>(image[0x2F] + 1);
    write_bytes(m_folder / "cmos.bin", image);
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    m_tmux->send_keys({ "M-c" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS"));
    // Enter accepts the confirmation, and the error box comes up in place of the write.
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_for_text("CMOS checksum is invalid!")) << m_tmux->screen_text();
    EXPECT_NE(m_tmux->screen_text().find("CMOS Error"), std::string::npos);
    EXPECT_EQ(beeps().size(), 1u);
    // The image is unchanged byte for byte, including the bad checksum.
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
    // The predicate ignores the screen and polls the beep log; one tone marks the refused value.
    ASSERT_TRUE(m_tmux->wait_until([&](const auto&) { return beeps().size() == 1; }, 3s)) << m_tmux->screen_text();
    EXPECT_TRUE(m_tmux->wait_for_text("Store into CMOS", 1s));
    EXPECT_TRUE(m_tmux->wait_for_text("70000", 1s));
    m_tmux->send_keys({ "Escape" });
    // Screen row 5 is the confirmation's title line, so its text being gone means Escape closed
    // the box.
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[5].find("Store into CMOS") == std::string::npos; }))
        << m_tmux->screen_text();
    // Neither the refused Enter nor Escape writes, so the image stays as the test made it.
    EXPECT_EQ(read_bytes(m_folder / "cmos.bin"), valid_cmos_image());
    // Escape adds no tone of its own.
    EXPECT_EQ(beeps().size(), 1u);
    m_tmux->send_keys({ "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, ASmallerTerminalStillWorks)
{
    // 60 columns by 20 rows. Here only texts are waited for, and no positions are checked.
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


/// A cell the screen must show: its character (0: any) and colours.
struct CellCheck {
    // Screen row and column, both 0-based.
    int row;
    int column;
    // 0 skips the character check, for cells whose glyph is not fixed, such as the shadow cast
    // over the dialog.
    char32_t character;
    Colour foreground;
    Colour background;
};

void expect_cells(const std::vector<std::vector<Cell>>& screen, std::initializer_list<CellCheck> checks,
    const std::string& text)
{
    for (const auto& check : checks) {
        // A row past the screen's end stops the helper. Columns are used as given.
        ASSERT_LT(static_cast<std::size_t>(check.row), screen.size());
        const auto& cell = screen[static_cast<std::size_t>(check.row)][static_cast<std::size_t>(check.column)];
        std::string where = "cell (" + std::to_string(check.row) + ", " + std::to_string(check.column) + ")";
        if (check.character) {
            // text is the plain screen, printed with a character mismatch to show where the layout
            // went.
            EXPECT_EQ(cell.character, check.character) << where << "\n" << text;
        }
        // Colours are compared by name, so a failure prints readable names instead of enum values.
        EXPECT_EQ(colour_name(cell.foreground), std::string(colour_name(check.foreground))) << where;
        EXPECT_EQ(colour_name(cell.background), std::string(colour_name(check.background))) << where;
    }
}

/// The column where `text` starts in a row of cells, at or after `from`; -1 when absent.
int column_of(const std::vector<Cell>& row, const std::u32string& text, int from = 0)
{
    // A plain search starting at `from`. A text longer than the rest of the row, or a `from` past
    // its end, gives -1. Example: the row "  Ok  " with text "Ok" and from 0 gives 2.
    for (std::size_t c = static_cast<std::size_t>(from); c + text.size() <= row.size(); ++c) {
        bool match = true;
        for (std::size_t k = 0; k < text.size() && match; ++k)
            match = row[c + k].character == text[k];
        if (match)
            return static_cast<int>(c);
    }
    return -1;
}

TEST(ScreenCells, ColoursCarryOnAcrossRowsAndResetWithZero)
{
    // Two rows of width 4. Row 0 holds ' ', 'Q', 'X' and a padded cell; row 1 holds '░', 'z', 'k'
    // and a padded blank. The escapes set the colours, and the 256-colour indices 11 and 2 come
    // out as Yellow and Green.
    auto screen = test::parse_screen_cells({ "\x1b[30m\x1b[47m Q\x1b[31mX", "\xe2\x96\x91\x1b[0mz\x1b[38;5;11;48;5;2mk" }, 4);
    ASSERT_EQ(screen.size(), 2u);
    EXPECT_EQ(screen[0][1].character, U'Q');
    EXPECT_EQ(screen[0][1].foreground, Colour::Black);
    EXPECT_EQ(screen[0][1].background, Colour::LightGray);
    EXPECT_EQ(screen[0][2].foreground, Colour::Red);
    EXPECT_EQ(screen[1][0].character, U'░');
    EXPECT_EQ(screen[1][0].foreground, Colour::Red);   // carried on from the row above
    EXPECT_EQ(screen[1][1].foreground, Colour::Default);
    EXPECT_EQ(screen[1][2].foreground, Colour::Yellow);
    EXPECT_EQ(screen[1][2].background, Colour::Green);
    // Row 1 gives only three glyphs, so the fourth cell is filled with a blank.
    EXPECT_EQ(screen[1][3].character, U' ');
}

TEST_F(Tui, TheMainScreenAndTheAboutBoxHaveTheClassicColoursAndShadow)
{
    start_and_wait_for_desktop();
    // Shortcut letters show by their colour alone.
    EXPECT_TRUE(m_tmux->wait_until([&](const auto&) { return !m_tmux->screen_cells()[0][1].underline; }, 3s));
    // The menu bar is black on light grey with red shortcut letters, and the desktop pattern is
    // blue on light grey. The status key is red and its description black.
    expect_cells(m_tmux->screen_cells(), {
        { 0, 0, U' ', Colour::Black, Colour::LightGray },
        { 0, 1, U'Q', Colour::Red, Colour::LightGray },
        { 0, 2, U'u', Colour::Black, Colour::LightGray },
        { 0, 10, U'D', Colour::Red, Colour::LightGray },
        { 12, 40, U'░', Colour::Blue, Colour::LightGray },
        { 24, 1, U'A', Colour::Red, Colour::LightGray },
        { 24, 7, U'E', Colour::Black, Colour::LightGray },
    }, m_tmux->screen_text());

    m_tmux->send_keys({ "M-q", "a" });
    ASSERT_TRUE(m_tmux->wait_for_text("Quorbel Version 1.0")) << m_tmux->screen_text();
    auto screen = m_tmux->screen_cells();
    // Searches for the Ok face from column 34, and requires it to start after that column.
    int ok = column_of(screen[13], U"Ok", 34);
    ASSERT_GT(ok, 34) << m_tmux->screen_text();
    expect_cells(screen, {
        // The frame of the active box: white double lines, the title in them.
        { 8, 25, U'╔', Colour::White, Colour::LightGray },
        { 8, 33, U'A', Colour::White, Colour::LightGray },
        { 8, 53, U'╗', Colour::White, Colour::LightGray },
        { 15, 25, U'╚', Colour::White, Colour::LightGray },
        { 10, 30, U'Q', Colour::Black, Colour::LightGray },
        // The one button has the focus: white on green, the shortcut letter yellow.
        { 13, ok, U'O', Colour::Yellow, Colour::Green },
        { 13, ok + 1, U'k', Colour::White, Colour::Green },
        { 13, 43, U'▄', Colour::Black, Colour::LightGray },
        { 14, 35, U'▀', Colour::Black, Colour::LightGray },
        // The shadow: two columns right from the second row, one row below from the third
        // column; the desktop pattern stays, dark grey on black.
        { 8, 54, U'░', Colour::Blue, Colour::LightGray },
        { 9, 54, U'░', Colour::DarkGray, Colour::Black },
        { 9, 55, U'░', Colour::DarkGray, Colour::Black },
        { 9, 56, U'░', Colour::Blue, Colour::LightGray },
        { 16, 26, U'░', Colour::Blue, Colour::LightGray },
        { 16, 27, U'░', Colour::DarkGray, Colour::Black },
        { 16, 55, U'░', Colour::DarkGray, Colour::Black },
        { 17, 40, U'░', Colour::Blue, Colour::LightGray },
    }, m_tmux->screen_text());
    // Enter closes the About box, and Alt-X ends the program.
    m_tmux->send_keys({ "Enter", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, TheDriveDialogHasTheClassicFrameColoursAndButtons)
{
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]")) << m_tmux->screen_text();
    auto screen = m_tmux->screen_cells();
    // Each button text is searched from the start of its face, taken from the layout test above.
    int ok = column_of(screen[21], U"Ok", 11);
    int protocol = column_of(screen[21], U"Protocol", 33);
    int cmos = column_of(screen[21], U"into CMOS", 55);
    // column_of gives -1 when a text is missing, which this rejects.
    ASSERT_TRUE(ok > 0 && protocol > 0 && cmos > 0) << m_tmux->screen_text();
    expect_cells(screen, {
        { 1, 0, U'╔', Colour::White, Colour::LightGray },
        { 1, 28, U'P', Colour::White, Colour::LightGray },
        { 12, 79, U'║', Colour::White, Colour::LightGray },
        { 23, 79, U'╝', Colour::White, Colour::LightGray },
        { 4, 2, U'C', Colour::Black, Colour::LightGray },     // a label
        { 4, 25, U'4', Colour::Yellow, Colour::LightGray },   // its value
        { 19, 2, U'_', Colour::Black, Colour::LightGray },
        // "~O~k" has the focus; the other two are normal buttons.
        { 21, ok, U'O', Colour::Yellow, Colour::Green },
        { 21, ok + 1, U'k', Colour::White, Colour::Green },
        { 21, protocol, U'P', Colour::Yellow, Colour::Green },
        { 21, protocol + 1, U'r', Colour::Black, Colour::Green },
        { 21, cmos + 5, U'C', Colour::Yellow, Colour::Green },
        { 21, cmos, U'i', Colour::Black, Colour::Green },
    }, m_tmux->screen_text());

    // With the focus on "~P~rotocol", "~O~k" shows as the default button.
    m_tmux->send_keys({ "Tab" });
    // Protocol's 'r' turns white once Protocol has the focus. Ok's 'k' is then light cyan, the
    // look of the default button.
    ASSERT_TRUE(m_tmux->wait_until([&](const auto&) {
        return m_tmux->screen_cells()[21][static_cast<std::size_t>(protocol + 1)].foreground == Colour::White;
    }, 3s));
    expect_cells(m_tmux->screen_cells(), {
        { 21, ok + 1, U'k', Colour::LightCyan, Colour::Green },
        { 21, protocol + 1, U'r', Colour::White, Colour::Green },
        { 21, cmos, U'i', Colour::Black, Colour::Green },
    }, m_tmux->screen_text());

    // "Store into CMOS" above it: the drive dialog's frame turns single and black.
    m_tmux->send_keys({ "M-c" });
    ASSERT_TRUE(m_tmux->wait_for_text("Store into CMOS")) << m_tmux->screen_text();
    screen = m_tmux->screen_cells();
    // The confirmation's title is on screen row 5 and is searched from column 20, where its frame
    // starts.
    int title = column_of(screen[5], U" Store into CMOS ", 20);
    ASSERT_GT(title, 20) << m_tmux->screen_text();
    expect_cells(screen, {
        { 1, 0, U'┌', Colour::Black, Colour::LightGray },
        { 1, 28, U'P', Colour::Black, Colour::LightGray },
        { 23, 0, U'└', Colour::Black, Colour::LightGray },
        { 5, 20, U'╔', Colour::White, Colour::LightGray },
        { 5, title + 1, U'S', Colour::White, Colour::LightGray },
        { 9, 22, U'C', Colour::Black, Colour::LightGray },
        { 9, 45, U'4', Colour::Yellow, Colour::LightGray },
        { 13, 45, U' ', Colour::White, Colour::Blue },    // the input line, its margin first
        { 13, 46, U'6', Colour::White, Colour::Blue },
        { 14, 46, U'6', Colour::White, Colour::Blue },
        { 10, 60, 0, Colour::DarkGray, Colour::Black },  // the box's shadow over the dialog
    }, m_tmux->screen_text());
    m_tmux->send_keys({ "Escape" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[5].find("Store into CMOS") == std::string::npos; }));
    // Active again: the double frame is back.
    EXPECT_TRUE(m_tmux->wait_until([&](const auto&) { return m_tmux->screen_cells()[1][0].character == U'╔'; }, 3s))
        << m_tmux->screen_text();
    m_tmux->send_keys({ "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

/// How to open a modal dialog, and a text that shows it is open.
struct ModalCase {
    // Used as the suffix of the test name, and printed by PrintTo in failure messages.
    const char* name;
    // Keys sent once the desktop is up to bring the dialog on screen.
    std::vector<std::string> open_keys;
    const char* shown;
};

void PrintTo(const ModalCase& value, std::ostream* out) { *out << value.name; }

class TuiModal : public Tui, public testing::WithParamInterface<ModalCase> { };

TEST_P(TuiModal, AltXF10AndTheMenuLettersWaitUntilTheDialogIsClosed)
{
    // The final comparison shows that none of the keys sent while a dialog was open wrote the
    // image.
    write_bytes(m_folder / "cmos.bin", valid_cmos_image());
    start_and_wait_for_desktop();
    m_tmux->send_keys(GetParam().open_keys);
    ASSERT_TRUE(m_tmux->wait_for_text(GetParam().shown)) << m_tmux->screen_text();
    // Without a dialog, these keys would exit, activate the menu bar or open a menu. With a modal
    // dialog open, each one must leave the dialog, the menus and the program as they were.
    for (const char* key : { "M-x", "F10", "M-q", "M-d" }) {
        m_tmux->send_keys({ key });
        // No screen change is awaited, so a fixed pause gives the program time to act on the key
        // before the screen is read.
        std::this_thread::sleep_for(400ms);
        auto text = m_tmux->screen_text();
        EXPECT_NE(text.find(GetParam().shown), std::string::npos) << key << "\n" << text;
        // The trailing spaces keep these searches from matching the dialogs' own texts, such as
        // the About box title.
        EXPECT_EQ(text.find("About     "), std::string::npos) << key << "\n" << text;   // no menu open
        EXPECT_EQ(text.find("Drive C   "), std::string::npos) << key << "\n" << text;
        EXPECT_FALSE(std::filesystem::exists(m_folder / "exit-code")) << key;
        // The status line still offers Alt-X.
        EXPECT_TRUE(m_tmux->screen()[24].starts_with(" Alt-X Exit")) << key;
    }
    // The dialog still ends the way it should, and then Alt-X ends the program.
    m_tmux->send_keys({ "Escape", "Escape", "Escape" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) {
        // No '║' on any row means no dialog frame is left on screen.
        return std::none_of(l.begin(), l.end(), [](const std::string& row) { return row.find("║") != std::string::npos; });
    })) << m_tmux->screen_text();
    EXPECT_EQ(read_bytes(m_folder / "cmos.bin"), valid_cmos_image());
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TuiModal,
    testing::Values(ModalCase { "about", { "M-q", "a" }, "Quorbel Version 1.0" },
        ModalCase { "drive_dialog", { "M-d", "c" }, "Parameters of Drive [C]" },
        ModalCase { "drive_error", { "M-d", "d" }, "No response from Drive [D] !" },
        ModalCase { "store_into_cmos_with_text", { "M-d", "c", "M-c", "End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "a", "b", "c" },
            ":  abc " }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tui, SpacePressesTheOkOfAMessageBox)
{
    start_and_wait_for_desktop();
    // Both the About box and the drive error box must close on Space.
    for (auto [keys, text] : { std::pair { std::vector<std::string> { "M-q", "a" }, "Quorbel Version 1.0" },
             std::pair { std::vector<std::string> { "M-d", "d" }, "No response from Drive [D] !" } }) {
        m_tmux->send_keys(keys);
        ASSERT_TRUE(m_tmux->wait_for_text(text)) << m_tmux->screen_text();
        m_tmux->send_keys({ "Space" });
        EXPECT_TRUE(m_tmux->wait_until([&](const auto&) { return m_tmux->screen_text().find(text) == std::string::npos; }, 3s))
            << text << "\n" << m_tmux->screen_text();
    }
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, AButtonShortcutPressesTheButtonAndLeavesTheFocusOnOk)
{
    start_and_wait_for_desktop();
    open_drive("c");
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]"));
    // Alt-P writes the report; Enter closes the result box, and Enter again presses the
    // focused "~O~k", which closes the drive dialog (it would write the report once more were
    // the focus on "~P~rotocol").
    m_tmux->send_keys({ "M-p" });
    ASSERT_TRUE(m_tmux->wait_for_text("DRIVE-C.REP has been written.")) << m_tmux->screen_text();
    // Removing the report makes a second write visible, because the file would reappear.
    std::filesystem::remove(m_folder / "DRIVE-C.REP");
    m_tmux->send_keys({ "Enter" });
    ASSERT_TRUE(m_tmux->wait_until([](const auto& l) { return l[10].find("has been written") == std::string::npos; }));
    // This Enter goes to the drive dialog's focused button, so Alt-P must have left the focus on
    // Ok.
    m_tmux->send_keys({ "Enter" });
    EXPECT_TRUE(m_tmux->wait_until([](const auto& l) { return l[1].find("Parameters") == std::string::npos; }, 3s))
        << m_tmux->screen_text();
    // A pause gives any late second write or result box time to appear before the checks below.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_tmux->screen_text().find("has been written"), std::string::npos) << m_tmux->screen_text();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "DRIVE-C.REP"));
    m_tmux->send_keys({ "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Tui, AScreenWithoutColoursStillShowsEveryTextAndTheFocus)
{
    // The TERM prefix is pasted into the shell line, so the program runs against a terminal type
    // without colours.
    start(80, 25, "TERM=vt100 ");
    ASSERT_TRUE(m_tmux->wait_for_text("Alt-X Exit")) << m_tmux->screen_text();
    auto status = m_tmux->screen_with_attributes()[24];
    // The bar in reverse video, the key in bold.
    EXPECT_TRUE(status.starts_with("\x1b[7m")) << status;
    EXPECT_NE(status.find("\x1b[1mAlt-X"), std::string::npos) << status;
    // The menu bar in reverse video too, its shortcut letters underlined.
    EXPECT_TRUE(m_tmux->wait_until([&](const auto&) {
        auto cells = m_tmux->screen_cells();
        // The Q at column 1 is reverse and underlined, while the u at column 2 is not underlined,
        // so the shortcut letter stands apart.
        return cells[0][1].reverse && cells[0][1].underline && !cells[0][2].underline;
    }, 3s)) << m_tmux->screen_with_attributes()[0];
    open_drive("c");
    if (!m_tmux->wait_for_text("Parameters of Drive [C]", 2s))
        m_tmux->send_keys({ "Enter" });   // the menu opened; the letter came with the Alt
    ASSERT_TRUE(m_tmux->wait_for_text("Parameters of Drive [C]")) << m_tmux->screen_text();
    auto screen = m_tmux->screen();
    // These are dialog rows. quorbel_label gives the expected label for each, and the screen row
    // is one lower.
    for (int row : { 2, 3, 9, 11, 17 })
        EXPECT_EQ(cells(screen[static_cast<std::size_t>(row + 1)], 2, 22), ascii(quorbel_label(row))) << row;
    EXPECT_EQ(cells(screen[4], 25, 4), U"4092");
    // The focused button is marked, the others not.
    auto buttons = cells(screen[21], 0, 80);
    // Without colour, the focused button is bracketed by ► and ◄.
    EXPECT_NE(buttons.find(U"►    Ok   ◄"), std::u32string::npos) << m_tmux->screen_text();
    m_tmux->send_keys({ "Tab" });
    EXPECT_TRUE(m_tmux->wait_until([](const auto& l) {
        // After Tab, the markers move to Protocol.
        return cells(l[21], 0, 80).find(U"► Protocol◄") != std::u32string::npos;
    }, 3s)) << m_tmux->screen_text();
    m_tmux->send_keys({ "Escape", "M-x" });
    EXPECT_EQ(exit_code(), 0);
}

}
}
