#pragma once
// Building identify blocks for tests: words as a drive sends them, texts high byte first, and
// the 512-byte raw dump of a block.

#include "drive/disk_params.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbel::test {

/// Put `text` into words first..first+count-1 the way a drive does: two characters a word,
/// the first in the high byte; the rest of the area is filled with `fill` bytes.
inline void put_text(IdentifyBlock& words, std::size_t first, std::size_t count, std::string_view text, char fill = ' ')
{
    for (std::size_t index = 0; index < count; ++index) {
        auto byte_at = [&](std::size_t at) {
            return static_cast<unsigned char>(at < text.size() ? text[at] : fill);
        };
        words[first + index] = static_cast<std::uint16_t>((byte_at(2 * index) << 8) | byte_at(2 * index + 1));
    }
}

/// A plain disk of the given geometry with model, firmware and serial texts.
inline IdentifyBlock disk_words(std::uint16_t cylinders, std::uint16_t heads, std::uint16_t sectors,
    std::string_view model = "TEST DISK", std::string_view firmware = "1.0", std::string_view serial = "SN1")
{
    IdentifyBlock words {};
    words[0] = 0x0040;
    words[1] = cylinders;
    words[3] = heads;
    words[6] = sectors;
    put_text(words, 10, 10, serial);
    put_text(words, 23, 4, firmware);
    put_text(words, 27, 20, model);
    return words;
}

/// The block as a raw 512-byte dump file holds it: each word low byte first, as the data port's
/// 16-bit reads land in memory on a PC.
inline std::string raw_block(const IdentifyBlock& words)
{
    std::string bytes;
    bytes.reserve(2 * words.size());
    for (std::uint16_t word : words) {
        bytes.push_back(static_cast<char>(word & 0xFF));
        bytes.push_back(static_cast<char>(word >> 8));
    }
    return bytes;
}

}
