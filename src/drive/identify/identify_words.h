#pragma once
// Where the extended identify data lives: word numbers, and the validity gates that say
// whether a group of words holds anything at all. Words are counted from 0, bits from the
// least significant bit.

#include <cstdint>
#include <span>
#include <string_view>

namespace quorbel::drive::identify {

using Words = std::span<const std::uint16_t, 256>;

constexpr int kWordGeneralConfig = 0;       // ATA/ATAPI, removable media, ATAPI packet size
constexpr int kWordCylinders = 1;           // default cylinders
constexpr int kWordSpecificConfig = 2;      // spin-up and completeness of this block
constexpr int kWordHeads = 3;               // default heads
constexpr int kWordBytesPerTrack = 4;       // unformatted bytes per track (retired)
constexpr int kWordBytesPerSector = 5;      // unformatted bytes per sector (retired)
constexpr int kWordSectorsPerTrack = 6;     // default sectors per track
constexpr int kWordSerialStart = 10;        // 10 words, 20 characters
constexpr int kWordSerialCount = 10;
constexpr int kWordBufferType = 20;         // retired
constexpr int kWordBufferSectors = 21;      // retired
constexpr int kWordEccBytes = 22;           // retired
constexpr int kWordFirmwareStart = 23;      // 4 words, 8 characters
constexpr int kWordFirmwareCount = 4;
constexpr int kWordModelStart = 27;         // 20 words, 40 characters
constexpr int kWordModelCount = 20;
constexpr int kWordMultipleMax = 47;        // bits 7-0: most sectors per READ/WRITE MULTIPLE
constexpr int kWordCapabilities = 49;       // LBA, DMA, IORDY
constexpr int kWordPioTiming = 51;          // bits 15-8: PIO timing mode 0-2 (retired)
constexpr int kWordFieldValidity = 53;      // which of 54-58, 64-70 and 88 hold data
constexpr int kWordCurrentCylinders = 54;
constexpr int kWordCurrentHeads = 55;
constexpr int kWordCurrentSectors = 56;
constexpr int kWordCurrentCapacity = 57;    // two words, low word first
constexpr int kWordMultipleCurrent = 59;    // bit 8: bits 7-0 hold the current setting
constexpr int kWordLba28Sectors = 60;       // two words, low word first
constexpr int kWordMultiwordDma = 63;       // bits 2-0 supported, bits 10-8 selected
constexpr int kWordPioModes = 64;           // bits 1-0: PIO 3 and 4
constexpr int kWordMwdmaCycleMin = 65;      // ns
constexpr int kWordMwdmaCycleRecommended = 66;
constexpr int kWordPioCycleNoIordy = 67;
constexpr int kWordPioCycleIordy = 68;
constexpr int kWordAdditionalSupported = 69;
constexpr int kWordQueueDepth = 75;         // bits 4-0: depth - 1
constexpr int kWordSataCapabilities = 76;
constexpr int kWordSataCapabilities2 = 77;  // bits 3-1: current signalling speed
constexpr int kWordSataFeaturesSupported = 78;
constexpr int kWordSataFeaturesEnabled = 79;
constexpr int kWordMajorVersion = 80;
constexpr int kWordMinorVersion = 81;
constexpr int kWordCommandSet1 = 82;        // supported
constexpr int kWordCommandSet2 = 83;
constexpr int kWordCommandSetExtension = 84;
constexpr int kWordCommandSet1Enabled = 85;
constexpr int kWordCommandSet2Enabled = 86;
constexpr int kWordCommandSetDefault = 87;
constexpr int kWordUltraDma = 88;           // bits 6-0 supported, bits 14-8 selected
constexpr int kWordEraseTime = 89;
constexpr int kWordEnhancedEraseTime = 90;
constexpr int kWordApmLevel = 91;
constexpr int kWordMasterPasswordRevision = 92;
constexpr int kWordHardwareReset = 93;
constexpr int kWordAcoustic = 94;           // bits 15-8 recommended, 7-0 current
constexpr int kWordLba48Sectors = 100;      // four words, lowest first
constexpr int kWordDsmMaxBlocks = 105;
constexpr int kWordSectorSize = 106;        // physical/logical sector size
constexpr int kWordWorldWideName = 108;     // four words, most significant first
constexpr int kWordLogicalSectorSize = 117; // two words, low word first, in words
constexpr int kWordCommandSet3 = 119;
constexpr int kWordCommandSet3Enabled = 120;
constexpr int kWordSecurityStatus = 128;
constexpr int kWordFormFactor = 168;        // bits 3-0
constexpr int kWordDataSetManagement = 169; // bit 0: TRIM
constexpr int kWordAlignment = 209;         // logical sector offset within the physical one
constexpr int kWordRotationRate = 217;
constexpr int kWordIntegrity = 255;         // bits 7-0 0xA5, bits 15-8 checksum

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
