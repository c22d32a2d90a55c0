#include "app/cli/commands.h"
#include "app/core/exit_codes.h"
#include "app/core/report_format.h"

#include "drive/drive_probe.h"
#include "hw/cp437.h"
#include "pc/system/terminal_output.h"

#include <cstdio>
#include <string_view>

namespace quorbel {

namespace {

/// The report as a terminal may show it: the drive's texts can hold any byte, and ESC, BEL or
/// CSI there would set the title, clear the screen or make the terminal type an answer. Every
/// byte but the report's own CR LF line ends becomes its code page 437 glyph, as on the screen.
std::string terminal_text(std::string_view report)
{
    std::string out;
    out.reserve(report.size() + report.size() / 4);
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report.substr(i, 2) == "\r\n") {
            out += "\r\n";
            ++i;
        } else {
            append_utf8(out, cp437_glyph(static_cast<unsigned char>(report[i])));
        }
    }
    return out;
}

}

int run_report_command(pc::Machine&, char drive)
{
    IdentifyBlock driveInfo {};
    drive::GetDriveData(drive, driveInfo);
    if (!DiskParams.dataValid) {
        std::fprintf(stderr, "No response from Drive [%c] !\n", drive);
        return kExitNoDrive;
    }
    // To a file or a pipe the report's bytes unchanged: CR LF and code page 437 as they are.
    std::string report = FormatReport(drive, DiskParams);
    if (pc::is_terminal(stdout))
        report = terminal_text(report);
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() || std::fflush(stdout) != 0) {
        std::perror("quorbel: standard output");
        return kExitFailure;
    }
    return kExitDone;
}

}
