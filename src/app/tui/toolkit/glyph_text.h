#pragma once
// The screen shows every code page 437 byte as its glyph, so no byte a drive sends can reach
// the terminal as a control sequence.

#include <final/final.h>

#include <string_view>

namespace quorbel {

/// The bytes as the toolkit's text, each byte by its code page 437 glyph.
finalcut::FString glyph_text(std::string_view bytes);

}
