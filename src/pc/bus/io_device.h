#pragma once
// One device on the emulated PC's I/O bus: it decodes some ports and answers on them.

#include "hw/port_bus.h"

#include <cstdint>
#include <optional>

namespace quorbel::pc {

class IoDevice {
public:
    virtual ~IoDevice() = default;
    /// True when the device answers on `port`.
    virtual bool decodes(std::uint16_t port) const = 0;
    virtual std::uint8_t in8(std::uint16_t port) = 0;
    virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
    /// A 16-bit read; an 8-bit device sees it as two byte reads at port and port + 1, as the
    /// ISA bus splits it.
    virtual std::uint16_t in16(std::uint16_t port)
    {
        std::uint8_t low = in8(port);
        std::uint8_t high = in8(static_cast<std::uint16_t>(port + 1));
        return static_cast<std::uint16_t>(low | (high << 8));
    }

    /// The bus's update and fault reporting (see PortBus), for a device with a store behind it.
    virtual std::optional<BusFault> begin_update() { return std::nullopt; }
    virtual std::optional<BusFault> finish_update() { return take_fault(); }
    virtual std::optional<BusFault> take_fault() { return std::nullopt; }
};

}
