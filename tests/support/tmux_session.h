#pragma once
// A real terminal for end-to-end tests: a tmux server of the test's own, one 80x25 pane that
// runs a shell, keys sent to it and the screen read back.

#include <chrono>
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
    /// tmux key names: "M-q", "Enter", "Escape", "Tab", "F10", "a".
    void send_keys(const std::vector<std::string>& keys);
    /// Bytes as they stand (mouse sequences, for instance).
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

private:
    std::string tmux(const std::string& arguments) const;
    std::string m_socket;
};

/// Wait until `file` exists and holds a complete line; its text without the line end.
std::optional<std::string> wait_for_file_line(const std::filesystem::path& file,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// Quote a word for /bin/sh.
std::string shell_quote(const std::string& word);

}
