#pragma once
// The primary ATA channel (task file 0x1F0-0x1F7) with a master and a slave position, modelled
// as the registers and status bits a driver sees: BSY, DRDY, DRQ, ERR.

#include "hw/ata.h"
#include "pc/ata/identify_source.h"
#include "pc/bus/io_device.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quorbel::pc {

/// What sits at one position of the channel.
enum class AtaDeviceKind {
    Absent,   // nothing: reads 0x00, ignores commands
    Disk,     // an ATA disk: IDENTIFY answers with the source's words
    Atapi,    // a packet device: IDENTIFY aborts, IDENTIFY PACKET answers
};

struct AtaDeviceSetup {
    AtaDeviceKind kind { AtaDeviceKind::Absent };
    std::unique_ptr<IdentifySource> source;   // required for Disk; optional for Atapi
    unsigned busy_reads { 0 };                 // status reads showing BSY after IDENTIFY
};

/// A PIIX-style IDE channel. Commands go to the selected unit; an absent unit reads 0x00 and
/// ignores commands; a data read outside DRQ returns 0 and does not advance. RECALIBRATE is
/// completed by the model itself and never reaches a drive source.
class AtaChannel final : public IoDevice {
public:
    AtaChannel(AtaDeviceSetup master, AtaDeviceSetup slave);

    bool decodes(std::uint16_t port) const override;
    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    std::uint16_t in16(std::uint16_t port) override;

private:
    struct Unit {
        AtaDeviceKind kind { AtaDeviceKind::Absent };
        std::unique_ptr<IdentifySource> source;
        unsigned busy_reads { 0 };
        unsigned busy_left { 0 };      // status reads that still show BSY
        std::uint8_t status { 0 };     // what the status register shows once not busy
        std::uint8_t error { 0 };
        std::uint8_t lba_mid { 0 };
        std::uint8_t lba_high { 0 };
        IdentifyBlock buffer {};       // the data phase: buffer + position
        std::size_t position { 0 };
    };
    using CommandHandler = void (AtaChannel::*)(Unit&);
    struct CommandEntry {
        std::uint8_t opcode;
        CommandHandler handler;
    };

    Unit& selected() { return m_units[(m_device & ata::kDeviceSlave) ? 1 : 0]; }
    /// QEMU's rule: nothing on the channel, or the slave position empty, reads 0x00.
    bool selected_absent() { return selected().kind == AtaDeviceKind::Absent; }
    std::uint8_t read_status(Unit& unit);
    void exec_command(std::uint8_t opcode);
    void abort_command(Unit& unit);
    void start_data_in(Unit& unit, const IdentifyBlock& words);
    /// The device's identify words into the data phase; a source that cannot give them
    /// aborts the command. True when the data phase started.
    bool send_identify_words(Unit& unit);

    void cmd_identify(Unit& unit);
    void cmd_identify_packet(Unit& unit);
    void cmd_recalibrate(Unit& unit);

    static const CommandEntry s_commands[];

    std::array<Unit, 2> m_units;
    std::uint8_t m_device { 0 };
    std::uint8_t m_sector_count { 0 };
    std::uint8_t m_lba_low { 0 };
};

}
