#include "pc/bus/emulated_at.h"

namespace quorbel::pc {

// Nothing drives the data lines of a port that no device decodes: they float high.
constexpr std::uint8_t kFloatingByte = 0xFF;
constexpr std::uint16_t kFloatingWord = 0xFFFF;

void EmulatedAt::attach(std::unique_ptr<IoDevice> device)
{
    // The new device may decode ports that nobody answered on: the map is worked out again,
    // port by port as they are used (asking every device about all 1,024 ports at each attach
    // cost a screen-free run more than its whole probe).
    m_devices.push_back(std::move(device));
    m_port_known.reset();
}

void EmulatedAt::attach(std::unique_ptr<AtaChannel> channel)
{
    AtaChannel* added = channel.get();
    attach(std::unique_ptr<IoDevice>(std::move(channel)));
    bool owns_task_file = true;
    for (std::uint16_t port = ata::kPortData; port <= ata::kPortStatusCommand; ++port)
        owns_task_file = owns_task_file && device_at(port) == added;
    if (owns_task_file && !m_ata_channel)
        m_ata_channel = added;
}

IoDevice* EmulatedAt::device_at(std::uint16_t port)
{
    if (port >= kMappedPorts)
        return search_device(port);
    if (!m_port_known[port]) {
        m_port_map[port] = search_device(port);
        m_port_known.set(port);
    }
    return m_port_map[port];
}

IoDevice* EmulatedAt::search_device(std::uint16_t port) const
{
    for (auto& device : m_devices) {
        if (device->decodes(port))
            return device.get();
    }
    return nullptr;
}

std::uint8_t EmulatedAt::in8(std::uint16_t port)
{
    if (on_ata_channel(port))
        return m_ata_channel->in8(port);
    auto* device = device_at(port);
    return device ? device->in8(port) : kFloatingByte;
}

void EmulatedAt::out8(std::uint16_t port, std::uint8_t value)
{
    if (on_ata_channel(port))
        m_ata_channel->out8(port, value);
    else if (auto* device = device_at(port))
        device->out8(port, value);
}

std::uint16_t EmulatedAt::in16(std::uint16_t port)
{
    if (on_ata_channel(port))
        return m_ata_channel->in16(port);
    auto* device = device_at(port);
    return device ? device->in16(port) : kFloatingWord;
}

}
