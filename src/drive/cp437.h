#pragma once
// Code page 437, the PC's character set, in which drives' texts and the program's own
// texts are written.

namespace quorbel::drive {

/// The character a byte stands for in text: bytes below 0x80 are ASCII, control bytes
/// included; bytes from 0x80 up are code page 437's letters, box lines and symbols.
char32_t cp437_character(unsigned char byte);

/// The glyph the PC's character generator shows for a byte: as cp437_character, except
/// that the control bytes and 0x7F have glyphs of their own (0x01 a smiling face, 0x1B a
/// left arrow, 0x7F a house) and 0x00 is blank.
char32_t cp437_glyph(unsigned char byte);

}
