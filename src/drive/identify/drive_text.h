#pragma once
// Texts a drive sends are code page 437 bytes that nobody checked: these turn them into
// something a terminal or a JSON reader can take without harm.

#include <string>
#include <string_view>

namespace quorbel::drive::identify {

/// What the terminal that shows the listing can display.
enum class TerminalText {
    Utf8,    // code page 437 letters above 0x7F become their Unicode glyphs
    Ascii,   // every byte above 0x7E is written as \xNN
};

enum class Quoting { None, Quoted };

/// The bytes made safe for a terminal: control bytes and DEL as \xNN, a backslash as \\,
/// bytes above 0x7F as glyphs or \xNN by `terminal`. Quoted: in double quotes, \" inside.
std::string terminal_safe(std::string_view bytes, TerminalText terminal, Quoting quoting = Quoting::None);

}
