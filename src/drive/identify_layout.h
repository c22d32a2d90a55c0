#pragma once
// Where things live in the 256 words a drive returns for IDENTIFY DRIVE (words counted from 0).

#include "disk_params.h"

#include <cstddef>

namespace quorbel::drive {

static_assert(sizeof(IdentifyBlock) == 512, "IDENTIFY returns 256 words");

constexpr std::size_t kIdentifyWords = 256;

constexpr int kWordGeneralConfig = 0;        // media, sectoring, coding and speed bits
constexpr int kWordCylinders = 1;            // logical cylinders
constexpr int kWordCylindersFallback = 2;    // read when word 1 is 0
constexpr int kWordHeads = 3;                // logical heads
constexpr int kWordBytesPerTrack = 4;        // unformatted bytes per track
constexpr int kWordBytesPerSector = 5;       // unformatted bytes per sector
constexpr int kWordSectorsPerTrack = 6;      // logical sectors per track
constexpr int kWordSerialStart = 10;         // serial number, 10 words (20 characters)
constexpr int kWordSerialCount = 10;
constexpr int kWordBufferType = 20;          // 1, 2 or 3: single/dual ported, read-ahead
constexpr int kWordBufferSectors = 21;       // buffer size in 512-byte sectors
constexpr int kWordEccBytes = 22;            // ECC bytes on read/write long
constexpr int kWordFirmwareStart = 23;       // firmware revision, 4 words (8 characters)
constexpr int kWordFirmwareCount = 4;
constexpr int kWordModelStart = 27;          // model number, 20 words (40 characters)
constexpr int kWordModelCount = 20;
constexpr int kWordMultipleSectors = 47;     // sectors per interrupt for READ/WRITE MULTIPLE

// Bits of word 0 (general configuration), counted from the least significant bit.
constexpr std::uint16_t kConfigHardSectored = 1u << 1;
constexpr std::uint16_t kConfigSoftSectored = 1u << 2;
constexpr std::uint16_t kConfigNotMfm = 1u << 3;
constexpr std::uint16_t kConfigFixed = 1u << 6;
constexpr std::uint16_t kConfigRemovable = 1u << 7;
constexpr std::uint16_t kConfigRateUpTo5 = 1u << 8;
constexpr std::uint16_t kConfigRate5To10 = 1u << 9;
constexpr std::uint16_t kConfigRateAbove10 = 1u << 10;
constexpr std::uint16_t kConfigNonMagnetic = 1u << 15;

/// A text area of the block: its first word and its length in words.
struct TextArea {
    int first_word;
    int word_count;
};

constexpr TextArea kSerialArea { kWordSerialStart, kWordSerialCount };
constexpr TextArea kFirmwareArea { kWordFirmwareStart, kWordFirmwareCount };
constexpr TextArea kModelArea { kWordModelStart, kWordModelCount };

}
