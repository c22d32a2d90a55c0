#pragma once
// The 256 words a drive returns for IDENTIFY DRIVE: the block, where things live in it (words
// counted from 0, bits from the least significant bit) and its text areas.

#include <array>
#include <cstddef>
#include <cstdint>

/// The 256 words a drive returns for IDENTIFY DRIVE, word i as the i-th read of the data port.
using IdentifyBlock = std::array<std::uint16_t, 256>;

namespace quorbel {

static_assert(sizeof(IdentifyBlock) == 512, "IDENTIFY returns 256 words");

constexpr std::size_t kIdentifyWords = 256;

// The words of the first drives, which the drive record is made of.
constexpr int kWordGeneralConfig = 0;        // media, sectoring, coding and speed bits
constexpr int kWordCylinders = 1;            // logical cylinders
constexpr int kWordSpecificConfig = 2;       // later drives: spin-up and completeness of the block
constexpr int kWordCylindersFallback = kWordSpecificConfig;   // cylinders when word 1 is 0
constexpr int kWordHeads = 3;                // logical heads
constexpr int kWordBytesPerTrack = 4;        // unformatted bytes per track (retired)
constexpr int kWordBytesPerSector = 5;       // unformatted bytes per sector (retired)
constexpr int kWordSectorsPerTrack = 6;      // logical sectors per track
constexpr int kWordSerialStart = 10;         // serial number, 10 words (20 characters)
constexpr int kWordSerialCount = 10;
constexpr int kWordBufferType = 20;          // 1, 2 or 3: single/dual ported, read-ahead (retired)
constexpr int kWordBufferSectors = 21;       // buffer size in 512-byte sectors (retired)
constexpr int kWordEccBytes = 22;            // ECC bytes on read/write long (retired)
constexpr int kWordFirmwareStart = 23;       // firmware revision, 4 words (8 characters)
constexpr int kWordFirmwareCount = 4;
constexpr int kWordModelStart = 27;          // model number, 20 words (40 characters)
constexpr int kWordModelCount = 20;
constexpr int kWordMultipleSectors = 47;     // bits 7-0: most sectors per READ/WRITE MULTIPLE

// The words of later drives, which the whole-block listing decodes.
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

// Bits of word 0 (general configuration) on the first drives.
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
constexpr TextArea kTextAreas[] = { kSerialArea, kFirmwareArea, kModelArea };

/// A drive sends each text word with its first character in the high byte. Exchanging the two
/// bytes of every word of the three text areas puts that character in the low byte, so each
/// area reads as a byte string in the drive's order; exchanging twice gives the block back.
constexpr void exchange_text_areas(IdentifyBlock& block)
{
    for (TextArea area : kTextAreas) {
        for (int index = 0; index < area.word_count; ++index) {
            auto& word = block[static_cast<std::size_t>(area.first_word + index)];
            word = static_cast<std::uint16_t>((word << 8) | (word >> 8));
        }
    }
}

}
