#include "drive_probe.h"

#include "identify_decode.h"

#include "pc/port_bus.h"

namespace quorbel::drive {

namespace {

// The primary ATA channel's task file.
constexpr std::uint16_t kPortData = 0x1F0;
constexpr std::uint16_t kPortDriveHead = 0x1F6;
constexpr std::uint16_t kPortStatusCommand = 0x1F7;

// Drive/head values: bits 7 and 5 set, head 0; bit 4 picks the slave.
constexpr std::uint8_t kSelectMaster = 0xA0;
constexpr std::uint8_t kSelectSlave = 0xB0;

constexpr std::uint8_t kCommandIdentify = 0xEC;
constexpr std::uint8_t kCommandRecalibrate = 0x10;

constexpr std::uint8_t kStatusBusy = 0x80;
constexpr std::uint8_t kStatusDataRequest = 0x08;
constexpr std::uint8_t kStatusError = 0x01;

/// The wait for the drive is bounded by a count of status reads, never by a timer.
constexpr unsigned kMaxStatusReads = 65535;

enum class PollOutcome { DataReady, NoAnswer };

/// A status only counts once BSY is clear: while BSY is set the other bits mean nothing, and a
/// channel with nothing attached floats at 0xFF, which has DRQ set too. BSY clear with ERR
/// set is a refused command (an ATAPI device aborts IDENTIFY): no point in waiting longer.
PollOutcome poll_for_data(pc::PortBus& bus)
{
    for (unsigned reads = 0; reads < kMaxStatusReads; ++reads) {
        std::uint8_t status = bus.in8(kPortStatusCommand);
        if (status & kStatusBusy)
            continue;
        if (status & kStatusError)
            return PollOutcome::NoAnswer;
        if (status & kStatusDataRequest)
            return PollOutcome::DataReady;
    }
    return PollOutcome::NoAnswer;
}

}

void GetDriveData(char drive, IdentifyBlock& driveInfo)
{
    if (drive != 'C' && drive != 'D') {
        DiskParams.dataValid = 0;
        return;
    }
    auto& bus = pc::port_bus();

    // Select, then command at once: no wait for BSY or DRDY before it.
    bus.out8(kPortDriveHead, drive == 'C' ? kSelectMaster : kSelectSlave);
    bus.out8(kPortStatusCommand, kCommandIdentify);

    PollOutcome outcome = poll_for_data(bus);
    if (outcome == PollOutcome::DataReady) {
        for (auto& word : driveInfo)
            word = bus.in16(kPortData);
    }

    // Whatever the poll gave: recalibrate the selected drive, select C, recalibrate it.
    bus.out8(kPortStatusCommand, kCommandRecalibrate);
    bus.out8(kPortDriveHead, kSelectMaster);
    bus.out8(kPortStatusCommand, kCommandRecalibrate);

    exchange_text_areas(driveInfo);

    if (outcome != PollOutcome::DataReady) {
        DiskParams.dataValid = 0;
        return;
    }
    decode_identify(driveInfo, DiskParams);
}

}
