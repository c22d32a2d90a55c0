/*
 * Escapes drive-sent bytes one at a time: printable ASCII passes through, a backslash (and a
 * double quote when quoted) gets a backslash, bytes above 0x7F become code page 437 glyphs in
 * UTF-8 or \xNN, and every other byte becomes \xNN.
 */
#include "drive/identify/drive_text.h"

#include "hw/cp437.h"

#include <array>
#include <cstdio>

namespace quorbel::drive::identify {

namespace {

void append_hex_escape(std::string& out, unsigned char byte)
{
    // Four characters plus the terminator; a byte never needs more than two hex digits.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
}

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
            append_utf8(out, cp437_character(byte));
        else
            append_hex_escape(out, byte);
    }
    if (quoting == Quoting::Quoted)
        out.push_back('"');
    return out;
}

}
