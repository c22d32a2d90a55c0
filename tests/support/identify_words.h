#pragma once
// Building identify blocks for tests: words as a drive sends them, texts high byte first.

#include "drive/disk_params.h"

#include <cstddef>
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

}
