/*
 * Maps each code page 437 byte to one wide character through drive::cp437_glyph, and gathers them
 * into a finalcut string with one glyph per byte.
 */
#include "cp437.h"

#include "drive/cp437.h"

namespace quorbel {

wchar_t cp437_glyph(unsigned char byte)
{
    return static_cast<wchar_t>(drive::cp437_glyph(byte));
}

finalcut::FString cp437_to_fstring(std::string_view bytes)
{
    std::wstring glyphs;
    glyphs.reserve(bytes.size());
    for (char byte : bytes)
        glyphs.push_back(cp437_glyph(static_cast<unsigned char>(byte)));
    return finalcut::FString(glyphs);
}

}
