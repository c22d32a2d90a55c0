// The QEMU guest's eyes on a virtual console: prints what the screen of /dev/ttyN shows, one
// line a row (trailing blanks dropped), as UTF-8. The kernel keeps every console's screen in
// memory whatever draws it: /dev/vcsaN starts with the rows, the columns and the cursor, and
// /dev/vcsuN holds one 32-bit Unicode character a cell. Built statically, like the other guest
// helpers.
//
//   console_screen N

#include <cerrno>
#include <cstdint>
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

}

int main(int argc, char** argv)
{
    if (argc != 2 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: console_screen N   (the screen of /dev/ttyN)\n");
        return 2;
    }
    std::string number = argv[1];
    unsigned char header[4];   // rows, columns, cursor column, cursor row
    if (!read_file("/dev/vcsa" + number, header, sizeof header))
        return 1;
    std::size_t rows = header[0], columns = header[1];
    std::vector<std::uint32_t> cells(rows * columns);
    if (!read_file("/dev/vcsu" + number, cells.data(), cells.size() * sizeof cells[0]))
        return 1;
    for (std::size_t row = 0; row < rows; ++row) {
        std::size_t end = columns;
        while (end > 0 && cells[row * columns + end - 1] == ' ')
            --end;
        std::string line;
        for (std::size_t column = 0; column < end; ++column)
            append_utf8(line, cells[row * columns + column]);
        std::puts(line.c_str());
    }
    return 0;
}
