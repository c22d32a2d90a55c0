// The drive dialog's "~P~rotocol" button: DRIVE-C.REP or DRIVE-D.REP in the current directory.

#include "app/tui/quorbel.h"

#include "app/core/report_file.h"
#include "app/core/report_format.h"

#include <cstdio>

namespace quorbel {

void ProtocolCommand(TDiskDialog& dialog)
{
    // Index 6 is the 'X' of the 11-character name plus its terminator, so drive 'C' gives
    // "DRIVE-C.REP", a relative name in the current directory.
    char name[12] = "DRIVE-X.REP";
    name[6] = dialog.drive;
    auto written = WriteReportFile(name, FormatReport(dialog.drive, DiskParams));

    char title[16];
    char message[80];
    if (written) {
        std::snprintf(title, sizeof title, "Information");
        std::snprintf(message, sizeof message, "%s has been written.", name);
    } else {
        std::snprintf(title, sizeof title, "I/O Error");
        // A failure to create the file and a failure to write it get different texts.
        std::snprintf(message, sizeof message, "%s",
            written.error() == ReportFileError::CouldNotCreate ? "Could not create report file!"
                                                               : "Could not write report file!");
        // A null notes pointer means the cause is not recorded.
        if (dialog.notes)
            dialog.notes->push_back(written.error().error.message);
        // The failure beeps at once, before the box is built.
        Beep(1);
    }
    // Quiet, because a failure has already beeped above.
    RunMessageBox(dialog.owner(), { TRect(23, 7, 56, 14), TRect(2, 2, 31, 3), TRect(11, 4, 21, 6) },
        title, message, BoxSignal::Quiet);
}

}
