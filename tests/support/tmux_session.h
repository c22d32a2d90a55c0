#pragma once
// A real terminal for end-to-end tests: a tmux server of the test's own, one 80x25 pane that
// runs a shell, keys sent to it and the screen read back.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorbel::test {

/// The sixteen colours of the PC text screen in the terminal's order (SGR 30-37, then 90-97).
enum class Colour {
    Black, Red, Green, Brown, Blue, Magenta, Cyan, LightGray,
    DarkGray, LightRed, LightGreen, Yellow, LightBlue, LightMagenta, LightCyan, White,
    Default,   // the terminal's own
};

/// One screen cell as the terminal shows it.
struct Cell {
    char32_t character { U' ' };
    Colour foreground { Colour::Default };
    Colour background { Colour::Default };
    bool reverse { false };
    bool underline { false };
};

/// A screen captured with its attributes (capture-pane -e), row by row, cell by cell; rows are
/// padded with default cells to `columns`.
std::vector<std::vector<Cell>> parse_screen_cells(const std::vector<std::string>& rows, std::size_t columns);

/// The name of a colour, for test messages.
const char* colour_name(Colour colour);

class TmuxSession {
public:
    /// Start a pane of `columns` x `rows` running /bin/sh in `folder`.
    TmuxSession(const std::filesystem::path& folder, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    /// Type a command line into the shell and press Enter.
    void type_line(const std::string& line);
    /// tmux key names: "M-q", "Enter", "Escape", "Tab", "F10", "a". While a program runs in
    /// the pane, each key is sent once the program has read the one before; after an Escape,
    /// once the program has answered it on the screen (see send_key).
    void send_keys(const std::vector<std::string>& keys);
    /// Bytes as they stand (mouse sequences, for instance); returns once the program has read
    /// them all.
    void send_literal(const std::string& bytes);

    /// The screen as text, one string per row.
    std::vector<std::string> screen() const;
    /// The screen with its colour escapes (capture-pane -e).
    std::vector<std::string> screen_with_attributes() const;
    /// The screen cell by cell, with colours.
    std::vector<std::vector<Cell>> screen_cells() const;
    std::string screen_text() const;

    /// Poll the screen until `ready` holds; false after `timeout`.
    bool wait_until(const std::function<bool(const std::vector<std::string>&)>& ready,
        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// Poll until `text` stands anywhere on the screen.
    bool wait_for_text(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// A tmux format of the pane, e.g. "#{alternate_on}" or "#{cursor_flag}".
    std::string pane_format(const std::string& format) const;

    /// Wait until the program in the pane sits in a read of its terminal, waiting for a key;
    /// false after `timeout` or when no program runs.
    bool wait_until_program_waits_for_key(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    /// What the kernel counts for the program's reads and writes (/proc/PID/io).
    struct ProgramIo {
        std::uint64_t read_bytes;
        std::uint64_t written_bytes;
    };

    std::string tmux(const std::string& arguments) const;
    void send_key(const std::string& key);
    /// The program the pane's shell runs now, if any: its newest child.
    std::optional<int> program() const;
    std::optional<ProgramIo> program_io(int pid) const;
    /// Bytes typed into the pane that no one has read yet.
    std::size_t unread_input() const;
    /// Wait until the program has read more than `read_before` bytes and left none unread;
    /// its counters then, or nothing once it has ended.
    std::optional<ProgramIo> wait_until_read(int pid, std::uint64_t read_before) const;

    std::string m_socket;
    int m_shell_pid { -1 };
    std::string m_pane_tty;
};

/// Wait until `file` exists and holds a complete line; its text without the line end.
std::optional<std::string> wait_for_file_line(const std::filesystem::path& file,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// Quote a word for /bin/sh.
std::string shell_quote(const std::string& word);

}
