#pragma once
// The emulated PC-AT: an I/O bus on which devices (the ATA channel, the CMOS/RTC) are plugged.

#include "io_device.h"
#include "port_bus.h"

#include <array>
#include <memory>
#include <vector>

namespace quorbel::pc {

class EmulatedAt final : public PortBus {
public:
    /// Plug a device in; the first device that decodes a port answers on it.
    void attach(std::unique_ptr<IoDevice> device);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    std::uint16_t in16(std::uint16_t port) override;

private:
    IoDevice* device_at(std::uint16_t port) const;
    IoDevice* search_device(std::uint16_t port) const;
    std::vector<std::unique_ptr<IoDevice>> m_devices;
    // Who answers each port of the ISA range, worked out once per attach: a status poll makes
    // 65,535 reads, and asking every device on every read would double their cost.
    static constexpr std::uint16_t kMappedPorts = 0x400;
    std::array<IoDevice*, kMappedPorts> m_port_map {};
};

}
