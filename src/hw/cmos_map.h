#pragma once
// The PC/AT CMOS map as far as the hard-disk setup goes: the type registers, the user-defined
// parameter blocks and the checksum over registers 0x10-0x2D.

#include <array>
#include <cstdint>
#include <span>

namespace quorbel {

/// The real-time clock's CMOS memory: 128 registers, reached through an index and a data port.
constexpr int kCmosSize = 128;
using CmosImage = std::array<std::uint8_t, kCmosSize>;

constexpr std::uint16_t kCmosIndexPort = 0x70;   // register number; bit 7 masks the NMI
constexpr std::uint16_t kCmosDataPort = 0x71;    // the selected register's byte
constexpr std::uint8_t kCmosNmiMask = 0x80;      // bit 7 of an index write

// Registers of the checksummed range, which the BIOS setup owns.
constexpr std::uint8_t kCmosChecksumFirst = 0x10;     // first register added into the checksum
constexpr std::uint8_t kCmosChecksumLast = 0x2D;      // last register added into the checksum
constexpr std::uint8_t kCmosDiskTypes = 0x12;         // high nibble drive C, low nibble drive D
constexpr std::uint8_t kCmosExtendedTypeC = 0x19;     // type of drive C when its nibble is 0xF
constexpr std::uint8_t kCmosExtendedTypeD = 0x1A;     // type of drive D when its nibble is 0xF
constexpr std::uint8_t kCmosUserBlockC = 0x1B;        // nine bytes: drive C's type-47 geometry
constexpr std::uint8_t kCmosUserBlockD = 0x24;        // nine bytes: drive D's type-47 geometry
constexpr int kCmosUserBlockSize = 9;
constexpr std::uint8_t kCmosChecksumHigh = 0x2E;      // checksum, stored big-endian
constexpr std::uint8_t kCmosChecksumLow = 0x2F;

constexpr std::uint8_t kCmosExtendedTypeNibble = 0xF; // "the type stands in the extended register"
constexpr std::uint8_t kCmosUserDefinedType = 47;     // the user-defined drive type

/// The sum of registers 0x10-0x2D as unsigned bytes. 30 x 255 fits 16 bits, so it never wraps.
constexpr std::uint16_t cmos_checksum(std::span<const std::uint8_t, kCmosSize> image)
{
    std::uint16_t sum = 0;
    for (int index = kCmosChecksumFirst; index <= kCmosChecksumLast; ++index)
        sum = static_cast<std::uint16_t>(sum + image[static_cast<std::size_t>(index)]);
    return sum;
}

/// The checksum the image stores at 0x2E (high byte) and 0x2F (low byte).
constexpr std::uint16_t stored_cmos_checksum(std::span<const std::uint8_t, kCmosSize> image)
{
    return static_cast<std::uint16_t>((image[kCmosChecksumHigh] << 8) | image[kCmosChecksumLow]);
}

/// Store the checksum of 0x10-0x2D into 0x2E/0x2F, as the BIOS setup does when it saves.
constexpr void set_cmos_checksum(std::span<std::uint8_t, kCmosSize> image)
{
    std::uint16_t sum = cmos_checksum(image);
    image[kCmosChecksumHigh] = static_cast<std::uint8_t>(sum >> 8);
    image[kCmosChecksumLow] = static_cast<std::uint8_t>(sum & 0xFF);
}

static_assert(kCmosChecksumLast - kCmosChecksumFirst + 1 == 30);
static_assert(kCmosUserBlockC + kCmosUserBlockSize == kCmosUserBlockD);
static_assert(kCmosUserBlockD + kCmosUserBlockSize - 1 < kCmosChecksumLast);

}
