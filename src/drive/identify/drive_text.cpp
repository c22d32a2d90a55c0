#include "drive_text.h"

#include "drive/cp437.h"

#include <array>
#include <cstdio>

namespace quorbel::drive::identify {

namespace {

void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

void append_hex_escape(std::string& out, unsigned char byte)
{
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

}

char32_t cp437_code_point(unsigned char byte)
{
    return cp437_character(byte);
}

std::string cp437_to_utf8(std::string_view bytes)
{
    std::string out;
    for (char byte : bytes)
        append_utf8(out, cp437_code_point(static_cast<unsigned char>(byte)));
    return out;
}

std::string terminal_safe(std::string_view bytes, TerminalText terminal, Quoting quoting)
{
    std::string out;
    if (quoting == Quoting::Quoted)
        out.push_back('"');
    for (char character : bytes) {
        auto byte = static_cast<unsigned char>(character);
        if (byte == '\\')
            out += "\\\\";
        else if (byte == '"' && quoting == Quoting::Quoted)
            out += "\\\"";
        else if (byte >= 0x20 && byte < 0x7F)
            out.push_back(character);
        else if (byte >= 0x80 && terminal == TerminalText::Utf8)
            append_utf8(out, cp437_code_point(byte));
        else
            append_hex_escape(out, byte);
    }
    if (quoting == Quoting::Quoted)
        out.push_back('"');
    return out;
}

}
