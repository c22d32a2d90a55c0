#include "tmux_session.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace quorbel::test {

namespace {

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
    int status = ::pclose(pipe);
    if (status != 0)
        throw std::runtime_error("command failed (" + std::to_string(status) + "): " + command);
    return output;
}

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
    static std::atomic<int> counter { 0 };
    m_socket = "quorbel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // A plain shell without rc files; TERM inside is tmux's own.
    tmux("-f /dev/null new-session -d -s test -x " + std::to_string(columns) + " -y " + std::to_string(rows)
        + " -c " + shell_quote(folder.string()) + " 'env PS1=\"$ \" /bin/sh'");
    wait_for_text("$", std::chrono::seconds(5));
}

TmuxSession::~TmuxSession()
{
    std::string command = "tmux -L " + m_socket + " kill-server >/dev/null 2>&1";
    (void)!std::system(command.c_str());
}

std::string TmuxSession::tmux(const std::string& arguments) const
{
    return run_capture("tmux -L " + m_socket + " " + arguments);
}

void TmuxSession::type_line(const std::string& line)
{
    tmux("send-keys -t test -l " + shell_quote(line));
    tmux("send-keys -t test Enter");
}

void TmuxSession::send_keys(const std::vector<std::string>& keys)
{
    for (const auto& key : keys) {
        tmux("send-keys -t test " + key);
        // The toolkit reads one key at a time; an Escape needs its timeout to stand alone.
        std::this_thread::sleep_for(std::chrono::milliseconds(key == "Escape" ? 400 : 150));
    }
}

void TmuxSession::send_literal(const std::string& bytes)
{
    tmux("send-keys -t test -l " + shell_quote(bytes));
}

std::vector<std::string> TmuxSession::screen() const
{
    return split_lines(tmux("capture-pane -p -t test"));
}

std::vector<std::string> TmuxSession::screen_with_attributes() const
{
    return split_lines(tmux("capture-pane -p -e -t test"));
}

std::string TmuxSession::screen_text() const
{
    std::string text;
    for (const auto& line : screen())
        text += line + "\n";
    return text;
}

bool TmuxSession::wait_until(const std::function<bool(const std::vector<std::string>&)>& ready,
    std::chrono::milliseconds timeout) const
{
    auto end = std::chrono::steady_clock::now() + timeout;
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
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

}
