#pragma once
// The emulated PC-AT: an I/O bus on which devices (the ATA channel, the CMOS/RTC) are plugged.

#include "hw/port_bus.h"
#include "pc/bus/io_device.h"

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

    /// Every device takes part; the first fault is the one reported.
    std::optional<BusFault> begin_update() override;
    std::optional<BusFault> finish_update() override;
    std::optional<BusFault> take_fault() override;

private:
    /// The device that answers on `port`, or null when nothing decodes it.
    IoDevice* device_at(std::uint16_t port) const;
    /// Ask every device with `ask` and give the first fault any of them reports.
    std::optional<BusFault> first_fault(std::optional<BusFault> (IoDevice::*ask)());

    std::vector<std::unique_ptr<IoDevice>> m_devices;
};

}
