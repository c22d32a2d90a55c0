// The application's answer to "Drive ~C~" and "Drive ~D~": probe the drive, then show its
// dialog or the Drive Error box.

#include "app/tui/quorbel.h"

#include <cstdio>

void TQuorbelApp::DriveBox(char drive)
{
    GetDriveData(drive);
    if (DiskParams.dataValid != 0) {
        char title[32];
        std::snprintf(title, sizeof title, "Parameters of Drive [%c]", drive);
        TDiskDialog dialog(deskTop(), title);
        dialog.drive = drive;
        dialog.notes = &machine().notes;
        dialog.execView();
        return;
    }

    char message[64];
    std::snprintf(message, sizeof message, "No response from Drive [%c] !", drive);
    quorbel::RunMessageBox(deskTop(), { TRect(24, 7, 56, 14), TRect(2, 2, 30, 3), TRect(11, 4, 21, 6) },
        "Drive Error", message, quorbel::BoxSignal::Beep);
}
