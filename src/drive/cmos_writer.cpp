#include "drive/cmos_writer.h"

#include "hw/cmos_map.h"
#include "hw/port_bus.h"

#include <array>

namespace {

using namespace quorbel;

std::uint8_t low_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t high_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

// Each access is the index write followed at once by its data access. Bit 7 of the index
// stays clear so the NMI stays unmasked.
std::uint8_t read_register(std::uint8_t index)
{
    auto& bus = quorbel::port_bus();
    bus.out8(kCmosIndexPort, static_cast<std::uint8_t>(index & ~kCmosNmiMask));
    return bus.in8(kCmosDataPort);
}

void write_register(std::uint8_t index, std::uint8_t value)
{
    auto& bus = quorbel::port_bus();
    bus.out8(kCmosIndexPort, static_cast<std::uint8_t>(index & ~kCmosNmiMask));
    bus.out8(kCmosDataPort, value);
}

std::uint16_t sum_checksummed_range()
{
    std::uint16_t sum = 0;
    for (int index = kCmosChecksumFirst; index <= kCmosChecksumLast; ++index)
        sum = static_cast<std::uint16_t>(sum + read_register(static_cast<std::uint8_t>(index)));
    return sum;
}

}

std::uint16_t WriteCMOS(char drive, std::uint16_t cylinders, std::uint16_t heads,
    std::uint16_t writePrecomp, std::uint16_t landingZone, std::uint16_t sectorsPerHead)
{
    // A setup that is already damaged is left alone: nothing is written.
    std::uint16_t sum = sum_checksummed_range();
    std::uint8_t stored_high = read_register(kCmosChecksumHigh);
    std::uint8_t stored_low = read_register(kCmosChecksumLow);
    if (sum != static_cast<std::uint16_t>((stored_high << 8) | stored_low))
        return 0;

    // Only an exact 'C' is the first disk; every other letter, 'c' included, is the second.
    bool first_disk = drive == 'C';

    std::uint8_t types = read_register(kCmosDiskTypes);
    types |= first_disk ? static_cast<std::uint8_t>(kCmosExtendedTypeNibble << 4) : kCmosExtendedTypeNibble;
    write_register(kCmosDiskTypes, types);

    write_register(first_disk ? kCmosExtendedTypeC : kCmosExtendedTypeD, kCmosUserDefinedType);

    const std::array<std::uint8_t, kCmosUserBlockSize> block {
        low_byte(cylinders),
        high_byte(cylinders),
        low_byte(heads),
        low_byte(writePrecomp),
        high_byte(writePrecomp),
        0,  // control byte
        low_byte(landingZone),
        high_byte(landingZone),
        low_byte(sectorsPerHead),
    };
    std::uint8_t base = first_disk ? kCmosUserBlockC : kCmosUserBlockD;
    for (int offset = 0; offset < kCmosUserBlockSize; ++offset)
        write_register(static_cast<std::uint8_t>(base + offset), block[static_cast<std::size_t>(offset)]);

    sum = sum_checksummed_range();
    write_register(kCmosChecksumHigh, high_byte(sum));
    write_register(kCmosChecksumLow, low_byte(sum));
    return 1;
}
