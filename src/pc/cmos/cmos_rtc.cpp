#include "pc/cmos/cmos_rtc.h"

#include "hw/cmos_map.h"

namespace quorbel::pc {

namespace {

constexpr std::uint8_t kFloatingByte = 0xFF;

// MC146818 registers with rules of their own.
constexpr std::uint8_t kStatusA = 0x0A;
constexpr std::uint8_t kStatusC = 0x0C;
constexpr std::uint8_t kStatusD = 0x0D;
constexpr std::uint8_t kUpdateInProgress = 0x80;   // status A bit 7
constexpr std::uint8_t kValidRamAndTime = 0x80;    // status D bit 7: the battery is good

}

bool CmosRtc::decodes(std::uint16_t port) const
{
    return port == kCmosIndexPort || port == kCmosDataPort;
}

std::uint8_t CmosRtc::in8(std::uint16_t port)
{
    // The index port is write-only: nothing drives the bus when it is read.
    if (port != kCmosDataPort)
        return kFloatingByte;
    return read_register(m_index);
}

void CmosRtc::out8(std::uint16_t port, std::uint8_t value)
{
    if (port == kCmosIndexPort) {
        m_nmi_masked = (value & kCmosNmiMask) != 0;
        m_index = value & 0x7F;
        return;
    }
    write_register(m_index, value);
}

std::uint8_t CmosRtc::read_register(std::uint8_t index)
{
    switch (index) {
    case kStatusA: {
        // The clock never runs an update here, so UIP reads clear.
        auto value = m_store->read(index);
        if (!value) {
            keep(value.error());
            return kFloatingByte;
        }
        return static_cast<std::uint8_t>(*value & ~kUpdateInProgress);
    }
    case kStatusC:
        // No interrupt is ever pending.
        return 0x00;
    case kStatusD:
        return kValidRamAndTime;
    default: {
        auto value = m_store->read(index);
        if (!value) {
            keep(value.error());
            return kFloatingByte;
        }
        return *value;
    }
    }
}

void CmosRtc::write_register(std::uint8_t index, std::uint8_t value)
{
    switch (index) {
    case kStatusA:
        // UIP is the chip's own: a write cannot set it.
        value = static_cast<std::uint8_t>(value & ~kUpdateInProgress);
        break;
    case kStatusC:
    case kStatusD:
        // Read-only: the write is lost.
        return;
    default:
        break;
    }
    if (auto written = m_store->write(index, value); !written)
        keep(written.error());
}

void CmosRtc::keep(const Error& error)
{
    if (!m_error)
        m_error = error;
}

std::optional<BusFault> CmosRtc::take_fault()
{
    if (!m_error)
        return std::nullopt;
    BusFault fault { m_error->errno_value, m_error->message };
    m_error.reset();
    return fault;
}

std::optional<BusFault> CmosRtc::begin_update()
{
    m_error.reset();
    if (auto begun = m_store->begin_update(); !begun)
        return BusFault { begun.error().errno_value, begun.error().message };
    m_updating = true;
    return std::nullopt;
}

std::optional<BusFault> CmosRtc::finish_update()
{
    // A register that failed during the update leaves the store's whole update unsaved.
    auto fault = take_fault();
    if (m_updating) {
        m_updating = false;
        auto finished = m_store->finish_update(!fault);
        if (!finished && !fault)
            fault = BusFault { finished.error().errno_value, finished.error().message };
    }
    return fault;
}

}
