#include "pc/bus/emulated_at.h"

namespace quorbel::pc {

// Nothing drives the data lines of a port that no device decodes: they float high.
constexpr std::uint8_t kFloatingByte = 0xFF;
constexpr std::uint16_t kFloatingWord = 0xFFFF;

void EmulatedAt::attach(std::unique_ptr<IoDevice> device)
{
    m_devices.push_back(std::move(device));
}

IoDevice* EmulatedAt::device_at(std::uint16_t port) const
{
    // A PC has a handful of devices: asking each in turn is as fast as any map would be.
    for (auto& device : m_devices) {
        if (device->decodes(port))
            return device.get();
    }
    return nullptr;
}

std::uint8_t EmulatedAt::in8(std::uint16_t port)
{
    auto* device = device_at(port);
    return device ? device->in8(port) : kFloatingByte;
}

void EmulatedAt::out8(std::uint16_t port, std::uint8_t value)
{
    if (auto* device = device_at(port))
        device->out8(port, value);
}

std::uint16_t EmulatedAt::in16(std::uint16_t port)
{
    auto* device = device_at(port);
    return device ? device->in16(port) : kFloatingWord;
}

std::optional<BusFault> EmulatedAt::begin_update()
{
    for (std::size_t begun = 0; begun < m_devices.size(); ++begun) {
        if (auto fault = m_devices[begun]->begin_update()) {
            // The devices already begun are released again, their (empty) updates finished.
            for (std::size_t undo = 0; undo < begun; ++undo)
                m_devices[undo]->finish_update();
            return fault;
        }
    }
    return std::nullopt;
}

std::optional<BusFault> EmulatedAt::first_fault(std::optional<BusFault> (IoDevice::*ask)())
{
    // Every device is asked, so each ends its update; the first fault is the one reported.
    std::optional<BusFault> first;
    for (auto& device : m_devices) {
        auto fault = ((*device).*ask)();
        if (fault && !first)
            first = std::move(fault);
    }
    return first;
}

std::optional<BusFault> EmulatedAt::finish_update()
{
    return first_fault(&IoDevice::finish_update);
}

std::optional<BusFault> EmulatedAt::take_fault()
{
    return first_fault(&IoDevice::take_fault);
}

}
