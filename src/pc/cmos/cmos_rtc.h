#pragma once
// The real-time clock's CMOS on ports 0x70 (index) and 0x71 (data), over a 128-byte store,
// with the register rules of an MC146818.

#include "pc/cmos/cmos_store.h"
#include "pc/bus/io_device.h"

#include <memory>
#include <optional>

namespace quorbel::pc {

class CmosRtc final : public IoDevice {
public:
    explicit CmosRtc(std::unique_ptr<CmosStore> store) : m_store(std::move(store)) { }

    bool decodes(std::uint16_t port) const override;
    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;

    /// The store's first error since the last take_fault(): a register that could not be read
    /// (it read as 0xFF, as a floating bus) or written (it kept its value). Ports have no way
    /// to report it, so the bus passes it on when asked after the port work.
    std::optional<BusFault> take_fault() override;
    std::optional<BusFault> begin_update() override;
    std::optional<BusFault> finish_update() override;

    /// The register that the next data access reaches.
    std::uint8_t selected() const { return m_index; }
    /// Whether the last index write set bit 7, which masks the NMI on a PC-AT.
    bool nmi_masked() const { return m_nmi_masked; }

private:
    std::uint8_t read_register(std::uint8_t index);
    void write_register(std::uint8_t index, std::uint8_t value);
    void keep(const Error& error);
    bool m_updating { false };

    std::unique_ptr<CmosStore> m_store;
    std::uint8_t m_index { 0 };
    bool m_nmi_masked { false };
    std::optional<Error> m_error;
};

}
