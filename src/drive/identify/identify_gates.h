#pragma once
// The validity gates of the identify block: whether a group of words holds anything at all.

#include "hw/identify_block.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quorbel::drive::identify {

using Words = std::span<const std::uint16_t, 256>;

/// A condition on the block that says whether a group of words holds meaningful data.
enum class Gate : std::uint8_t {
    Always,
    CurrentChs,       // words 54-58
    CycleTimes,       // words 64-70
    UltraDma,         // word 88
    MultipleCurrent,  // word 59 bits 7-0
    Lba,              // words 60-61
    CommandSets,      // words 82-83
    Extension,        // word 84
    Enabled,          // words 85-87
    SectorSize,       // word 106
    Alignment,        // word 209
    Sata,             // words 76-77
    SataFeatures,     // words 78-79
    CommandSet3,      // word 119
    CommandSet3Enabled, // word 120
};

/// How a gate is decided.
enum class GateRule : std::uint8_t {
    Always,
    BitSet,          // word `word` has bit `bit` set
    Signature,       // word `word` has bits 15-14 equal to 01
    NotBlank,        // word `word` is neither 0x0000 nor 0xFFFF
};

struct GateRow {
    Gate gate;
    GateRule rule;
    int word;
    int bit;
    std::string_view why_closed;   // shown when the gate is closed
};

/// Whether the words that `gate` governs hold data.
bool gate_open(Words words, Gate gate);
/// The reason shown when `gate` is closed ("word 53 bit 0 clear").
std::string_view gate_reason(Gate gate);

constexpr bool bit_set(std::uint16_t word, int bit) { return ((word >> bit) & 1u) != 0; }

}
