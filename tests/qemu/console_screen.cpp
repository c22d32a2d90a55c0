// The QEMU guest's eyes on a virtual console: prints what the screen of /dev/ttyN shows, one
// line a row (trailing blanks dropped), as UTF-8. The kernel keeps every console's screen in
// memory whatever draws it: /dev/vcsaN starts with the rows, the columns and the cursor, and
// /dev/vcsuN holds one 32-bit Unicode character a cell. Built statically, like the other guest
// helpers; it waits by itself, so that a slow guest does not spend its time starting programs.
//
//   console_screen N                     print the screen
//   console_screen N --shows FILE        wait until every line of FILE is on the screen
//   console_screen N --lacks TEXT        wait until TEXT is nowhere on the screen
//
// Waiting gives up after 300 looks at the screen, 0.1 s apart (exit 1, naming what is missing
// and how many typed bytes the console still holds unread); the screen it saw last is printed
// either way.

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool read_file(const std::string& path, void* buffer, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "console_screen: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::size_t got = std::fread(buffer, 1, size, file);
    std::fclose(file);
    if (got != size) {
        std::fprintf(stderr, "console_screen: %s: %zu of %zu bytes\n", path.c_str(), got, size);
        return false;
    }
    return true;
}

void append_utf8(std::string& text, std::uint32_t code)
{
    if (code < 0x20 || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        code = '?';
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

/// The screen as lines, or nothing when the console cannot be read.
bool read_screen(const std::string& number, std::vector<std::string>& lines)
{
    unsigned char header[4];   // rows, columns, cursor column, cursor row
    if (!read_file("/dev/vcsa" + number, header, sizeof header))
        return false;
    std::size_t rows = header[0], columns = header[1];
    std::vector<std::uint32_t> cells(rows * columns);
    if (!read_file("/dev/vcsu" + number, cells.data(), cells.size() * sizeof cells[0]))
        return false;
    lines.clear();
    for (std::size_t row = 0; row < rows; ++row) {
        std::size_t end = columns;
        while (end > 0 && cells[row * columns + end - 1] == ' ')
            --end;
        std::string line;
        for (std::size_t column = 0; column < end; ++column)
            append_utf8(line, cells[row * columns + column]);
        lines.push_back(line);
    }
    return true;
}

bool on_screen(const std::vector<std::string>& lines, const std::string& text)
{
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

}

int main(int argc, char** argv)
{
    std::string mode = argc == 4 ? argv[2] : "";
    if ((argc != 2 && argc != 4) || std::atoi(argv[1]) < 1 || (argc == 4 && mode != "--shows" && mode != "--lacks")) {
        std::fprintf(stderr, "usage: console_screen N [--shows FILE | --lacks TEXT]   (the screen of /dev/ttyN)\n");
        return 2;
    }
    std::string number = argv[1];
    std::vector<std::string> wanted;
    if (mode == "--shows") {
        std::ifstream file(argv[3]);
        if (!file) {
            std::fprintf(stderr, "console_screen: %s: %s\n", argv[3], std::strerror(errno));
            return 2;
        }
        for (std::string line; std::getline(file, line);)
            wanted.push_back(line);
    }
    std::vector<std::string> lines;
    std::vector<std::string> missing;
    for (int look = 0;; ++look) {
        if (!read_screen(number, lines))
            return 1;
        missing.clear();
        if (mode == "--shows") {
            for (const auto& text : wanted) {
                if (!on_screen(lines, text))
                    missing.push_back(text);
            }
        } else if (mode == "--lacks" && on_screen(lines, argv[3])) {
            missing.push_back(argv[3]);
        }
        if (missing.empty() || look == 300)
            break;
        const timespec pause { 0, 100'000'000 };
        nanosleep(&pause, nullptr);
    }
    for (const auto& line : lines)
        std::puts(line.c_str());
    for (const auto& text : missing)
        std::fprintf(stderr, "console_screen: %s \"%s\"\n", mode == "--shows" ? "not shown:" : "still shown:", text.c_str());
    if (!missing.empty()) {
        // Keys the program has not read yet tell a program that stopped reading from one that
        // read them and did nothing.
        int tty = open(("/dev/tty" + number).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        int waiting = -1;
        if (tty >= 0 && ioctl(tty, FIONREAD, &waiting) == 0)
            std::fprintf(stderr, "console_screen: /dev/tty%s holds %d typed bytes unread\n", number.c_str(), waiting);
        if (tty >= 0)
            close(tty);
    }
    return missing.empty() ? 0 : 1;
}
