#include "pc/ata/ata_channel.h"

#include "base/verify.h"

namespace quorbel::pc {

using namespace ata;

namespace {

// A unit at rest: ready, heads settled, nothing requested.
constexpr std::uint8_t kStatusIdle = kStatusReady | kStatusSeekComplete;

}

// The commands the model knows; anything else is aborted.
const AtaChannel::CommandEntry AtaChannel::s_commands[] = {
    { kCommandIdentify, &AtaChannel::cmd_identify },
    { kCommandIdentifyPacket, &AtaChannel::cmd_identify_packet },
    { kCommandRecalibrate, &AtaChannel::cmd_recalibrate },
};

AtaChannel::AtaChannel(AtaDeviceSetup master, AtaDeviceSetup slave)
{
    AtaDeviceSetup* setups[] = { &master, &slave };
    for (std::size_t index = 0; index < m_units.size(); ++index) {
        Unit& unit = m_units[index];
        AtaDeviceSetup& setup = *setups[index];
        unit.kind = setup.kind;
        unit.source = std::move(setup.source);
        unit.busy_reads = setup.busy_reads;
        if (unit.kind == AtaDeviceKind::Disk && !unit.source)
            unit.kind = AtaDeviceKind::Absent;
        unit.status = unit.kind == AtaDeviceKind::Absent ? 0 : kStatusIdle;
        if (unit.kind == AtaDeviceKind::Atapi) {
            unit.lba_mid = kAtapiSignatureMid;
            unit.lba_high = kAtapiSignatureHigh;
        }
    }
}

bool AtaChannel::decodes(std::uint16_t port) const
{
    return port >= kPortData && port <= kPortStatusCommand;
}

std::uint8_t AtaChannel::read_status(Unit& unit)
{
    // While busy the drive shows BSY alone; the other bits are not valid yet.
    if (unit.busy_left > 0) {
        --unit.busy_left;
        return kStatusBusy;
    }
    return unit.status;
}

std::uint8_t AtaChannel::in8(std::uint16_t port)
{
    if (port == kPortDevice)
        return m_device;
    if (selected_absent())
        return 0x00;
    Unit& unit = selected();
    switch (port) {
    case kPortData:
        return static_cast<std::uint8_t>(in16(port));
    case kPortError:
        return unit.error;
    case kPortSectorCount:
        return m_sector_count;
    case kPortLbaLow:
        return m_lba_low;
    case kPortLbaMid:
        return unit.lba_mid;
    case kPortLbaHigh:
        return unit.lba_high;
    case kPortStatusCommand:
        return read_status(unit);
    default:
        return 0xFF;
    }
}

void AtaChannel::out8(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case kPortDevice:
        m_device = value;
        break;
    case kPortStatusCommand:
        exec_command(value);
        break;
    case kPortSectorCount:
        m_sector_count = value;
        break;
    case kPortLbaLow:
        m_lba_low = value;
        break;
    case kPortLbaMid:
        // Both units latch the task file registers.
        for (auto& unit : m_units)
            unit.lba_mid = value;
        break;
    case kPortLbaHigh:
        for (auto& unit : m_units)
            unit.lba_high = value;
        break;
    default:
        break;  // features and data writes: no command of the model uses them
    }
}

std::uint16_t AtaChannel::in16(std::uint16_t port)
{
    if (port != kPortData)
        return IoDevice::in16(port);
    if (selected_absent())
        return 0x0000;
    Unit& unit = selected();
    // PIO data is only delivered while DRQ shows; anything else reads 0 and does not advance.
    if (unit.busy_left > 0 || !(unit.status & kStatusDataRequest))
        return 0x0000;
    std::uint16_t word = unit.buffer[unit.position++];
    if (unit.position == unit.buffer.size()) {
        unit.status &= static_cast<std::uint8_t>(~kStatusDataRequest);
        unit.position = 0;
    }
    return word;
}

void AtaChannel::exec_command(std::uint8_t opcode)
{
    if (selected_absent())
        return;  // nobody there to take it
    Unit& unit = selected();
    // A unit in the middle of a command or a data phase ignores new commands.
    if (unit.busy_left > 0 || (unit.status & (kStatusBusy | kStatusDataRequest)))
        return;

    unit.error = 0;
    unit.status = kStatusIdle;
    bool known = false;
    for (auto& entry : s_commands) {
        if (entry.opcode == opcode) {
            (this->*entry.handler)(unit);
            known = true;
            break;
        }
    }
    if (!known)
        abort_command(unit);
    VERIFY(!!unit.error == !!(unit.status & kStatusError));
}

void AtaChannel::abort_command(Unit& unit)
{
    unit.error = kErrorAbort;
    unit.status = kStatusReady | kStatusError;
    if (unit.kind == AtaDeviceKind::Atapi) {
        m_sector_count = kAtapiSignatureCount;
        m_lba_low = kAtapiSignatureLow;
        unit.lba_mid = kAtapiSignatureMid;
        unit.lba_high = kAtapiSignatureHigh;
    }
}

void AtaChannel::start_data_in(Unit& unit, const IdentifyBlock& words)
{
    unit.buffer = words;
    unit.position = 0;
    unit.status = kStatusIdle | kStatusDataRequest;
}

void AtaChannel::cmd_identify(Unit& unit)
{
    // ATAPI devices abort IDENTIFY (0xEC) with ERR and ABRT at once.
    if (unit.kind != AtaDeviceKind::Disk) {
        abort_command(unit);
        return;
    }
    if (send_identify_words(unit))
        unit.busy_left = unit.busy_reads;
}

bool AtaChannel::send_identify_words(Unit& unit)
{
    auto words = unit.source->identify();
    if (!words) {
        abort_command(unit);
        return false;
    }
    start_data_in(unit, *words);
    return true;
}

void AtaChannel::cmd_identify_packet(Unit& unit)
{
    if (unit.kind != AtaDeviceKind::Atapi || !unit.source) {
        abort_command(unit);
        return;
    }
    send_identify_words(unit);
}

void AtaChannel::cmd_recalibrate(Unit& unit)
{
    // Completed here: a real disk behind the model never sees it.
    if (unit.kind == AtaDeviceKind::Atapi)
        abort_command(unit);
}

}
