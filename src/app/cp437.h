#pragma once
// Texts are code page 437 bytes; the screen shows each byte as its glyph, so no byte a drive
// sends can reach the terminal as a control sequence.

#include <final/final.h>

#include <string_view>

namespace quorbel {

wchar_t cp437_glyph(unsigned char byte);
finalcut::FString cp437_to_fstring(std::string_view bytes);

}
