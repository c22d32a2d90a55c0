#pragma once
// The drive parameter record: what the program knows about the drive it probed last.

#include "hw/identify_block.h"

#include <array>
#include <cstdint>
#include <span>

/// Texts are zero-terminated code page 437 strings in 64-byte arrays.
constexpr int kDiskTextSize = 64;

struct DiskParamsRecord {
    std::int16_t dataValid;                   // 1 when the last probe read an identify block
    char mediaType[kDiskTextSize];            // from word 0
    std::uint16_t cylinders;                  // word 1, or word 2 when word 1 is 0
    std::uint16_t heads;                      // word 3
    std::uint16_t sectorsPerHead;             // word 6: sectors per track
    std::uint16_t bytesPerSector;             // word 5: unformatted bytes per sector
    std::uint32_t bytesPerHead;               // word 4: unformatted bytes per track
    std::uint32_t sectorsTotal;               // cylinders x heads x sectors, modulo 2^32
    std::uint16_t capacityMByte;              // sectorsTotal / 2048, low 16 bits
    char controllerType[kDiskTextSize];       // buffer type, from word 20
    char controllerModel[kDiskTextSize];      // words 27-46, at most 40 characters
    char controllerRevision[kDiskTextSize];   // words 23-26, at most 8 characters
    char serialNumber[kDiskTextSize];         // words 10-19, at most 20 characters
    std::uint16_t bufferSectors;              // word 21
    std::uint16_t eccBytes;                   // word 22
    std::uint16_t multipleSectors;            // word 47, all 16 bits
    char transferSpeed[kDiskTextSize];        // from word 0
    std::int16_t mfmCoded;                    // 0 when word 0 bit 3 is set, else 1
    std::uint16_t writePrecomp;               // no source in the block: 0xFFFF after a probe
    std::uint16_t landingZone;                // no source in the block: 0xFFFF after a probe
};

/// The one record, all zero at start; rewritten by every probe.
extern DiskParamsRecord DiskParams;
