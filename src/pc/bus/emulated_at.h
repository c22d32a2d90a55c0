#pragma once
// The emulated PC-AT: an I/O bus on which devices (the ATA channel, the CMOS/RTC) are plugged.

#include "pc/ata/ata_channel.h"
#include "pc/bus/io_device.h"
#include "hw/port_bus.h"

#include <array>
#include <bitset>
#include <memory>
#include <vector>

namespace quorbel::pc {

class EmulatedAt final : public PortBus {
public:
    /// Plug a device in; the first device that decodes a port answers on it.
    void attach(std::unique_ptr<IoDevice> device);
    /// The ATA channel, plugged in as any device; when it answers on all of its task file, the
    /// bus calls it directly there, without asking the port map or a virtual table.
    void attach(std::unique_ptr<AtaChannel> channel);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    std::uint16_t in16(std::uint16_t port) override;

private:
    IoDevice* device_at(std::uint16_t port);
    /// Asks the devices in order; for the first use of an ISA port after an attach and for
    /// ports above the ISA range (no drive or CMOS work uses them): kept out of line.
    [[gnu::noinline, gnu::cold]] IoDevice* search_device(std::uint16_t port) const;
    bool on_ata_channel(std::uint16_t port) const
    {
        return m_ata_channel && static_cast<std::uint16_t>(port - ata::kPortData) <= ata::kPortStatusCommand - ata::kPortData;
    }
    std::vector<std::unique_ptr<IoDevice>> m_devices;
    // Who answers each port of the ISA range, worked out at the first use of the port after an
    // attach: asking every device on every read would double the cost of a status poll.
    static constexpr std::uint16_t kMappedPorts = 0x400;
    std::array<IoDevice*, kMappedPorts> m_port_map {};
    std::bitset<kMappedPorts> m_port_known;
    // The channel when it owns 0x1F0-0x1F7. A status poll of 65,535 reads then costs one
    // virtual call a read (the drive logic's, on the bus) instead of two.
    AtaChannel* m_ata_channel { nullptr };
};

}
