// Fuzz target: any 512 bytes through the identify decoder and both listings. Besides the
// sanitizers it checks what the listings promise: no control byte reaches the terminal, and
// the JSON parses and gives back the words it was made from.

#include "drive/identify/identify_listing.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace quorbel::drive::identify;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void check_terminal_safe(const std::string& text)
{
    for (char byte : text)
        check(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20);
}

}

/// Each run builds two listings and parses one back: thousands of small strings and JSON
/// nodes. AddressSanitizer's defaults made that the cost of a run: a stack trace recorded for
/// every allocation, and a 256 MB quarantine that hands out fresh pages (a page fault and a
/// fill each) instead of memory just freed. A short stack and a small quarantine keep the
/// checks; reports show where a block was allocated from two frames up.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint16_t, 256> words {};
    for (std::size_t index = 0; index < words.size() && 2 * index + 1 < size; ++index)
        words[index] = static_cast<std::uint16_t>(data[2 * index] | data[2 * index + 1] << 8);

    auto description = describe_identify(words);
    // One terminal kind per input (the length's parity picks it) keeps the executions quick.
    auto terminal = size % 2 == 0 ? TerminalText::Utf8 : TerminalText::Ascii;
    check_terminal_safe(identify_text(description, "fuzz", terminal));

    auto json = nlohmann::json::parse(identify_json(description, "fuzz"));
    auto raw = json.at("raw_words").get<std::vector<std::uint16_t>>();
    check(raw.size() == words.size() && std::equal(raw.begin(), raw.end(), words.begin()));
    check(json.at("udma_mode_selected").is_null() || json.at("udma_mode_selected").get<int>() <= 6);
    return 0;
}
