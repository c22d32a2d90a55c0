#pragma once
// Storing a drive's geometry in the CMOS setup memory as the user-defined drive type 47.

#include <cstdint>

/// Store the geometry as type 47 of drive C (`drive` exactly 'C') or drive D (any other letter):
/// the type nibble in 0x12 becomes 0xF, the extended type register 47, the nine-byte parameter
/// block is written and the checksum renewed. Only the low bytes of `heads` and
/// `sectorsPerHead` are kept. Returns 1 when written; 0 when the stored checksum was already
/// wrong, in which case no register was written. Works through the installed port bus (ports
/// 0x70/0x71 only) and leaves register 0x2F selected.
std::uint16_t WriteCMOS(char drive, std::uint16_t cylinders, std::uint16_t heads,
    std::uint16_t writePrecomp, std::uint16_t landingZone, std::uint16_t sectorsPerHead);
