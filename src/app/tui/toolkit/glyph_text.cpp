/*
 * Turns each byte into its code page 437 glyph, one wide character per byte, as toolkit text.
 */
#include "app/tui/toolkit/glyph_text.h"

#include "hw/cp437.h"

namespace quorbel {

finalcut::FString glyph_text(std::string_view bytes)
{
    std::wstring glyphs;
    glyphs.reserve(bytes.size());
    for (char byte : bytes)
        glyphs.push_back(static_cast<wchar_t>(cp437_glyph(static_cast<unsigned char>(byte))));
    return finalcut::FString(glyphs);
}

}
