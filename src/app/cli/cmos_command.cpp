/*
 * Probes the chosen drive, refuses a write to real hardware without --yes, then stores the probed
 * geometry in CMOS and maps the write's outcome to an exit code; GetDriveData fills the shared
 * DiskParams that the write reads, so the probe must come first.
 */
#include "app/core/checked_cmos_write.h"
#include "app/cli/commands.h"
#include "app/core/exit_codes.h"

#include "drive/drive_probe.h"

#include <cstdio>

namespace quorbel {

int run_cmos_command(pc::Machine& machine, const CmosCommandOptions& options)
{
    IdentifyBlock driveInfo {};
    drive::GetDriveData(options.drive, driveInfo);
    // Only a dataValid of exactly 1 counts as an answer.
    if (DiskParams.dataValid != 1) {
        std::fprintf(stderr, "No response from Drive [%c] !\n", options.drive);
        return kExitNoDrive;
    }

    // Writing the setup memory of the PC we run on is never done unasked.
    if (machine.cmos_target == pc::CmosTarget::RealHardware && !options.confirmed) {
        std::fputs("quorbel: --cmos writes the CMOS setup memory of this PC; "
                   "add --yes to confirm the write\n", stderr);
        return kExitUsage;
    }

    // Precomp and landing zone come from the options when given, otherwise from the probed record.
    auto written = write_cmos_checked(*machine.bus, CmosWriteValues {
        options.drive,
        DiskParams.cylinders,
        DiskParams.heads,
        options.precomp.value_or(DiskParams.writePrecomp),
        options.landing.value_or(DiskParams.landingZone),
        DiskParams.sectorsPerHead,
    });

    switch (written.outcome) {
    case CmosWriteOutcome::Written:
        std::puts("CMOS has been written.");
        return kExitDone;
    case CmosWriteOutcome::ChecksumInvalid:
        std::fputs("CMOS checksum is invalid!\n", stderr);
        if (written.cause)
            std::fprintf(stderr, "quorbel: %s\n", written.cause->message.c_str());
        else if (machine.cmos_target == pc::CmosTarget::None)
            std::fputs("quorbel: this machine has no CMOS (its profile has no [cmos] table)\n", stderr);
        return kExitCmosRefused;
    case CmosWriteOutcome::Failed:
        break;
    }
    // Only Failed reaches here, and every Failed result that write_cmos_checked returns carries a
    // cause.
    std::fprintf(stderr, "quorbel: writing the CMOS failed: %s\n", written.cause->message.c_str());
    return kExitFailure;
}

}
