#include "drive/drive_probe.h"

#include "drive/identify_decode.h"

#include "hw/ata.h"
#include "hw/port_bus.h"

namespace quorbel::drive {

namespace {

/// The wait for the drive is bounded by a count of status reads, never by a timer.
constexpr unsigned kMaxStatusReads = 65535;

enum class PollOutcome { DataReady, NoAnswer };

/// A status only counts once BSY is clear: while BSY is set the other bits mean nothing, and a
/// channel with nothing attached floats at 0xFF, which has DRQ set too. BSY clear with ERR
/// set is a refused command (an ATAPI device aborts IDENTIFY): no point in waiting longer.
PollOutcome poll_for_data(PortBus& bus)
{
    for (unsigned reads = 0; reads < kMaxStatusReads; ++reads) {
        std::uint8_t status = bus.in8(ata::kPortStatusCommand);
        if (status & ata::kStatusBusy)
            continue;
        if (status & ata::kStatusError)
            return PollOutcome::NoAnswer;
        if (status & ata::kStatusDataRequest)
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
    auto& bus = port_bus();

    // Select, then command at once: no wait for BSY or DRDY before it.
    bus.out8(ata::kPortDevice, drive == 'C' ? ata::kSelectMaster : ata::kSelectSlave);
    bus.out8(ata::kPortStatusCommand, ata::kCommandIdentify);

    PollOutcome outcome = poll_for_data(bus);
    if (outcome == PollOutcome::DataReady) {
        for (auto& word : driveInfo)
            word = bus.in16(ata::kPortData);
    }

    // Whatever the poll gave: recalibrate the selected drive, select C, recalibrate it.
    bus.out8(ata::kPortStatusCommand, ata::kCommandRecalibrate);
    bus.out8(ata::kPortDevice, ata::kSelectMaster);
    bus.out8(ata::kPortStatusCommand, ata::kCommandRecalibrate);

    exchange_text_areas(driveInfo);

    if (outcome != PollOutcome::DataReady) {
        DiskParams.dataValid = 0;
        return;
    }
    decode_identify(driveInfo, DiskParams);
}

}
