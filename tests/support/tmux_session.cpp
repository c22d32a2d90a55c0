/*
 * Drives a private tmux server for end-to-end tests: every tmux command goes through tmux(), which
 * prefixes this session's socket and runs it with popen, throwing on any nonzero exit. Keys and
 * literal bytes go in with send-keys and are then paced by watching the pane program's rchar and
 * wchar counters in /proc and the pane terminal's count of unread bytes, so each input is consumed
 * before the next arrives. The screen comes back through capture-pane, as plain lines or with SGR
 * escapes that parse_screen_cells turns into grids of Cell. The constructor must finish first,
 * since it records the shell pid and pane tty that program() and unread_input() rely on.
 */
#include "tmux_session.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace quorbel::test {

namespace {

// Runs `command` through /bin/sh and collects all of its standard output; any nonzero status from
// pclose throws, so a failed tmux call never hands back partial output.
std::string run_capture(const std::string& command)
{
    std::string output;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen failed: " + command);
    std::array<char, 4096> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    // pclose gives the wait status rather than the exit code, so an exit code of 1 appears as 256
    // in the message.
    int status = ::pclose(pipe);
    if (status != 0)
        throw std::runtime_error("command failed (" + std::to_string(status) + "): " + command);
    return output;
}

// getline strips each '\n', so a trailing newline adds no empty last line, while blank rows
// between lines are kept.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

}

// Each embedded single quote closes the quoting, adds an escaped quote and reopens it, so it's
// becomes 'it'\''s'.
std::string shell_quote(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

TmuxSession::TmuxSession(const std::filesystem::path& folder, int columns, int rows)
{
    // The static counter keeps sockets apart for sessions within one process, and the pid keeps
    // them apart between test processes running at once.
    static std::atomic<int> counter { 0 };
    m_socket = "quorbel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // A plain shell without rc files; TERM inside is tmux's own.
    tmux("-f /dev/null new-session -d -s test -x " + std::to_string(columns) + " -y " + std::to_string(rows)
        + " -c " + shell_quote(folder.string()) + " 'env PS1=\"$ \" /bin/sh'");
    // Waits up to 5 s for the "$" prompt set through PS1 before the pane's pid and tty are
    // queried.
    wait_for_text("$", std::chrono::seconds(5));
    // pane_pid is the shell itself; program() later looks among this pid's children for the
    // program under test.
    m_shell_pid = std::stoi(pane_format("#{pane_pid}"));
    m_pane_tty = pane_format("#{pane_tty}");
}

TmuxSession::~TmuxSession()
{
    // kill-server ends the private server and everything running in its pane; output is discarded
    // and the result ignored so the destructor cannot throw.
    std::string command = "tmux -L " + m_socket + " kill-server >/dev/null 2>&1";
    (void)!std::system(command.c_str());
}

std::string TmuxSession::tmux(const std::string& arguments) const
{
    return run_capture("tmux -L " + m_socket + " " + arguments);
}

void TmuxSession::type_line(const std::string& line)
{
    // -l sends the line literally, so words in it such as Enter are not read as key names; the
    // real Enter follows as a separate key.
    tmux("send-keys -t test -l " + shell_quote(line));
    tmux("send-keys -t test Enter");
}

void TmuxSession::send_keys(const std::vector<std::string>& keys)
{
    for (const auto& key : keys)
        send_key(key);
}

void TmuxSession::send_key(const std::string& key)
{
    // Counters are taken before sending; with only the shell in the pane there is nothing to pace
    // against.
    auto pid = program();
    auto before = pid ? program_io(*pid) : std::nullopt;
    tmux("send-keys -t test " + key);
    if (!before)
        return;   // the shell reads it; nothing to wait for
    // The toolkit parses escape sequences as they come in, so the next key must not arrive
    // before the program has read this one.
    auto taken = wait_until_read(*pid, before->read_bytes);
    // taken is empty when the program ended while the key was sent, and only Escape needs the
    // extra wait below.
    if (!taken || key != "Escape")
        return;
    // A lone ESC becomes the Escape key only once the toolkit's key timeout (100 ms in
    // FINAL CUT 0.8.0) has passed with no other byte; any byte before that would make it an
    // Alt key. So wait for the program's answer: output to the terminal written after it read
    // the ESC, at the earliest a key timeout later. An Escape that changes nothing on the
    // screen waits out the limit.
    constexpr auto kToolkitKeyTimeout = std::chrono::milliseconds(100);
    // The key timeout is measured from the moment the read was seen, not from when the key was
    // sent.
    auto read_at = std::chrono::steady_clock::now();
    auto limit = read_at + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < limit) {
        auto now = program_io(*pid);
        if (!now)
            return;
        // Both conditions are needed: new output after the read, and at least the key timeout
        // since it. If the 2 s limit passes, the loop ends quietly without throwing.
        if (now->written_bytes > taken->written_bytes && std::chrono::steady_clock::now() - read_at >= kToolkitKeyTimeout)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TmuxSession::send_literal(const std::string& bytes)
{
    auto pid = program();
    auto before = pid ? program_io(*pid) : std::nullopt;
    tmux("send-keys -t test -l " + shell_quote(bytes));
    // The threshold before + size - 1 waits until the program has read at least `bytes.size()`
    // more bytes; with rchar 100 and 6 bytes sent, it returns once rchar reaches 106. Empty input
    // has nothing to wait for.
    if (before && !bytes.empty())
        wait_until_read(*pid, before->read_bytes + bytes.size() - 1);
}

// The children file lists the shell's child pids separated by spaces; the last one listed is
// taken. No children, or no file, gives an empty result.
std::optional<int> TmuxSession::program() const
{
    auto pid = std::to_string(m_shell_pid);
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    std::optional<int> newest;
    for (int child; children >> child;)
        newest = child;
    return newest;
}

// rchar and wchar count every byte passed through read and write calls, not only terminal traffic;
// if the file cannot be read or lacks either field, the process is treated as gone.
std::optional<TmuxSession::ProgramIo> TmuxSession::program_io(int pid) const
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::optional<std::uint64_t> read_bytes, written_bytes;
    std::string name;
    for (std::uint64_t value; in >> name >> value;) {
        if (name == "rchar:")
            read_bytes = value;
        else if (name == "wchar:")
            written_bytes = value;
    }
    if (!read_bytes || !written_bytes)
        return std::nullopt;   // ended
    return ProgramIo { *read_bytes, *written_bytes };
}

std::size_t TmuxSession::unread_input() const
{
    // O_NONBLOCK keeps the open from waiting on the terminal, and O_NOCTTY keeps it from becoming
    // the test's controlling terminal.
    int fd = ::open(m_pane_tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw std::runtime_error(m_pane_tty + ": " + std::strerror(errno));
    int count = 0;
    // FIONREAD reports how many bytes sit in the terminal's input queue that no process has read
    // yet.
    int result = ::ioctl(fd, FIONREAD, &count);
    ::close(fd);
    if (result != 0)
        throw std::runtime_error(m_pane_tty + ": FIONREAD: " + std::strerror(errno));
    return static_cast<std::size_t>(count);
}

std::optional<TmuxSession::ProgramIo> TmuxSession::wait_until_read(int pid, std::uint64_t read_before) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Both checks are needed: rchar can also grow from reads of other files, and an empty queue
    // can simply mean tmux has not delivered the bytes yet. Polls every 2 ms and throws after 10
    // s.
    do {
        auto io = program_io(pid);
        if (!io)
            return std::nullopt;
        if (io->read_bytes > read_before && unread_input() == 0)
            return io;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    throw std::runtime_error("the program in the pane did not read its input within 10 s");
}

bool TmuxSession::wait_until_program_waits_for_key(std::chrono::milliseconds timeout) const
{
    auto end = std::chrono::steady_clock::now() + timeout;
    do {
        // With no program in the pane, polling simply continues until the timeout, every 20 ms.
        if (auto pid = program()) {
            // /proc/PID/syscall of a blocked read(0, ...): "0 0x0 ..." (read is call 0 on x86-64).
            std::ifstream in("/proc/" + std::to_string(*pid) + "/syscall");
            std::string number, first_argument;
            if (in >> number >> first_argument && number == std::to_string(SYS_read) && first_argument == "0x0")
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

std::vector<std::string> TmuxSession::screen() const
{
    return split_lines(tmux("capture-pane -p -t test"));
}

std::vector<std::string> TmuxSession::screen_with_attributes() const
{
    return split_lines(tmux("capture-pane -p -e -t test"));
}

std::vector<std::vector<Cell>> TmuxSession::screen_cells() const
{
    // The pane width lets short captured rows be padded out to the full width of the screen.
    auto columns = std::stoul(pane_format("#{pane_width}"));
    return parse_screen_cells(screen_with_attributes(), columns);
}

namespace {

/// Apply one SGR sequence's parameters to `cell`.
void apply_sgr(const std::vector<int>& parameters, Cell& cell)
{
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        int p = parameters[i];
        // 0 resets everything, colours included, to a default Cell.
        if (p == 0) {
            cell = Cell {};
        } else if (p == 4) {
            cell.underline = true;
        } else if (p == 24) {
            cell.underline = false;
        } else if (p == 7) {
            cell.reverse = true;
        } else if (p == 27) {
            cell.reverse = false;
        } else if (p >= 30 && p <= 37) {
            // 30 to 37 map to colours 0 to 7 and 90 to 97 to colours 8 to 15, so 94 gives 12,
            // LightBlue.
            cell.foreground = static_cast<Colour>(p - 30);
        } else if (p >= 90 && p <= 97) {
            cell.foreground = static_cast<Colour>(p - 90 + 8);
        } else if (p == 39) {
            cell.foreground = Colour::Default;
        } else if (p >= 40 && p <= 47) {
            cell.background = static_cast<Colour>(p - 40);
        } else if (p >= 100 && p <= 107) {
            cell.background = static_cast<Colour>(p - 100 + 8);
        } else if (p == 49) {
            cell.background = Colour::Default;
        } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
            int index = parameters[i + 2];
            auto colour = index < 16 ? static_cast<Colour>(index) : Colour::Default;
            (p == 38 ? cell.foreground : cell.background) = colour;
            i += 2;
        }
    }
}

char32_t decode_utf8(const std::string& row, std::size_t& i)
{
    auto lead = static_cast<unsigned char>(row[i]);
    // The lead byte gives the sequence length, and its payload bits are kept. E2 94 80 has length
    // 3 and mask 0x0F, giving 0x2, then 0x94, then U+2500.
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < row.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(row[i + k]) & 0x3F);
    // i advances by the full length even if the row ends sooner, which ends the caller's loop over
    // the row.
    i += static_cast<std::size_t>(length);
    return code;
}

}

std::vector<std::vector<Cell>> parse_screen_cells(const std::vector<std::string>& rows, std::size_t columns)
{
    std::vector<std::vector<Cell>> screen;
    Cell pen;   // tmux carries the attributes on from row to row
    for (const auto& row : rows) {
        std::vector<Cell> cells;
        for (std::size_t i = 0; i < row.size();) {
            if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
                // A CSI runs up to the first of these final letters. Only 'm' changes the pen;
                // every other sequence is skipped without producing a cell.
                std::size_t end = row.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
                // An unterminated escape ends the row; the cells gathered so far are kept and
                // padded.
                if (end == std::string::npos)
                    break;
                if (row[end] == 'm') {
                    std::vector<int> parameters;
                    std::istringstream in(row.substr(i + 2, end - i - 2));
                    for (std::string part; std::getline(in, part, ';');)
                        parameters.push_back(part.empty() ? 0 : std::stoi(part));
                    if (parameters.empty())
                        parameters.push_back(0);
                    apply_sgr(parameters, pen);
                }
                i = end + 1;
                continue;
            }
            Cell cell = pen;
            cell.character = decode_utf8(row, i);
            cells.push_back(cell);
        }
        // Padding uses default cells rather than the pen, and rows longer than `columns` are kept
        // whole.
        if (cells.size() < columns)
            cells.resize(columns, Cell {});
        screen.push_back(std::move(cells));
    }
    return screen;
}

const char* colour_name(Colour colour)
{
    static const char* const names[] = { "black", "red", "green", "brown", "blue", "magenta", "cyan",
        "light grey", "dark grey", "light red", "light green", "yellow", "light blue", "light magenta",
        "light cyan", "white", "default" };
    // Indexes the table by the enum value, so the names must stay in enum order; Default, value
    // 16, maps to "default".
    return names[static_cast<int>(colour)];
}

std::string TmuxSession::screen_text() const
{
    std::string text;
    // Every row, the last one included, gets a trailing '\n'.
    for (const auto& line : screen())
        text += line + "\n";
    return text;
}

bool TmuxSession::wait_until(const std::function<bool(const std::vector<std::string>&)>& ready,
    std::chrono::milliseconds timeout) const
{
    auto end = std::chrono::steady_clock::now() + timeout;
    // do-while checks `ready` at least once even with a zero timeout; the screen is polled every
    // 50 ms.
    do {
        if (ready(screen()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const
{
    return wait_until([&](const auto& lines) {
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }, timeout);
}

std::string TmuxSession::pane_format(const std::string& format) const
{
    auto text = tmux("display-message -p -t test " + shell_quote(format));
    // display-message -p prints the expanded format followed by a newline, which is stripped here.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::optional<std::string> wait_for_file_line(const std::filesystem::path& file, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    do {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only text ending in '\n' counts as complete; a missing file reads as empty and polling
        // continues. Only the final line end is removed, so several lines come back joined by
        // their inner newlines.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

}
