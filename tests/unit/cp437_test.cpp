#include "hw/cp437.h"

#include <gtest/gtest.h>

namespace quorbel::drive {
namespace {

TEST(Cp437, GlyphsForTheScreenAndCharactersForText)
{
    struct Case {
        unsigned char byte;
        char32_t glyph;       // what the screen shows
        char32_t character;   // what the byte means in text
    };
    for (auto [byte, glyph, character] : {
             Case { 0x00, U' ', U'\0' },
             Case { 0x01, U'☺', U'\x01' },
             Case { 0x07, U'•', U'\x07' },
             Case { 0x1B, U'←', U'\x1B' },
             Case { 0x41, U'A', U'A' },
             Case { 0x7F, U'⌂', U'\x7F' },
             Case { 0x80, U'Ç', U'Ç' },
             Case { 0xB0, U'░', U'░' },
             Case { 0xF3, U'≤', U'≤' },
             Case { 0xFF, U'\u00A0', U'\u00A0' },
         }) {
        EXPECT_EQ(cp437_glyph(byte), glyph) << int { byte };
        EXPECT_EQ(cp437_character(byte), character) << int { byte };
    }
    // Nothing below 0x20 or at 0x7F reaches the screen as a control character.
    for (int byte = 0; byte < 0x100; ++byte) {
        char32_t shown = cp437_glyph(static_cast<unsigned char>(byte));
        EXPECT_TRUE(shown >= 0x20 && shown != 0x7F && !(shown >= 0x80 && shown < 0xA0)) << byte;
    }
}

}
}
