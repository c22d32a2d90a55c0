#include "app/cli/commands.h"
#include "app/core/exit_codes.h"
#include "app/core/report_format.h"

#include "drive/drive_probe.h"

#include <cstdio>

namespace quorbel {

int run_report_command(pc::Machine&, char drive)
{
    IdentifyBlock driveInfo {};
    drive::GetDriveData(drive, driveInfo);
    if (!DiskParams.dataValid) {
        std::fprintf(stderr, "No response from Drive [%c] !\n", drive);
        return kExitNoDrive;
    }
    // The report's bytes unchanged: CR LF and code page 437 as they are.
    std::string report = FormatReport(drive, DiskParams);
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() || std::fflush(stdout) != 0) {
        std::perror("quorbel: standard output");
        return kExitFailure;
    }
    return kExitDone;
}

}
