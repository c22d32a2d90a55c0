// The drive dialog's "into ~C~MOS" button: confirm the values, then store the drive as type 47.

#include "app/tui/quorbel.h"

#include "app/core/checked_cmos_write.h"
#include "app/core/num_input_rule.h"

#include <cstdio>
#include <memory>

namespace quorbel {

namespace {

struct CmosValues {
    std::uint16_t writePrecomp;
    std::uint16_t landingZone;
};

/// The dialog "Store into CMOS": the geometry to be stored, the two cylinders the record has no
/// source for, "~O~k" and "~C~ancel". Returns the values when the user confirmed them.
std::optional<CmosValues> confirm_cmos_values(TDiskDialog& dialog)
{
    auto box = std::make_unique<TMyDialog>(dialog.owner(), TRect(20, 4, 60, 18), "Store into CMOS");
    box->makeFixed();
    char line[64];
    std::snprintf(line, sizeof line, "Store drive [%c] as type 47 in CMOS:", dialog.drive);
    new StaticText(box.get(), TRect(2, 2, 38, 3), line);

    struct Row {
        int row;
        const char* label;
        std::uint16_t value;
    };
    for (auto [row, label, value] : { Row { 4, "Cylinders............:", DiskParams.cylinders },
             Row { 5, "Heads................:", DiskParams.heads },
             Row { 6, "Sectors per Head.....:", DiskParams.sectorsPerHead } }) {
        new StaticText(box.get(), TRect(2, row, 24, row + 1), label);
        std::snprintf(line, sizeof line, "%u", unsigned { value });
        new THiText(box.get(), TRect(25, row, 25 + static_cast<int>(std::strlen(line)), row + 1), line);
    }

    new StaticText(box.get(), TRect(2, 8, 24, 9), "Write precompensation:");
    auto* precomp = new TNumInput(box.get(), TRect(25, 8, 33, 9), 7);
    new StaticText(box.get(), TRect(2, 9, 24, 10), "Landing zone.........:");
    auto* landing = new TNumInput(box.get(), TRect(25, 9, 33, 10), 7);
    std::snprintf(line, sizeof line, "%u", unsigned { DiskParams.writePrecomp });
    precomp->setText(line);
    std::snprintf(line, sizeof line, "%u", unsigned { DiskParams.landingZone });
    landing->setText(line);

    new CommandButton(box.get(), TRect(8, 11, 18, 13), "~O~k", cmOK, bfDefault);
    new CommandButton(box.get(), TRect(22, 11, 34, 13), "~C~ancel", cmCancel, bfNormal);
    precomp->setFocus();

    if (box->execView() != cmOK)
        return std::nullopt;
    // Both texts passed valid(cmOK): each is a number from 0 to 65535.
    return CmosValues { static_cast<std::uint16_t>(decimal_value(precomp->getText().toString())),
        static_cast<std::uint16_t>(decimal_value(landing->getText().toString())) };
}

}

void CmosCommand(TDiskDialog& dialog)
{
    auto values = confirm_cmos_values(dialog);
    if (!values)
        return;

    auto result = write_cmos_checked(port_bus(),
        { dialog.drive, DiskParams.cylinders, DiskParams.heads, values->writePrecomp,
            values->landingZone, DiskParams.sectorsPerHead });

    MessageBoxLayout layout { TRect(23, 7, 56, 14), TRect(2, 2, 31, 3), TRect(11, 4, 21, 6) };
    switch (result.outcome) {
    case CmosWriteOutcome::Written:
        RunMessageBox(dialog.owner(), layout, "Information", "CMOS has been written.", BoxSignal::Quiet);
        break;
    case CmosWriteOutcome::ChecksumInvalid:
        RunMessageBox(dialog.owner(), layout, "CMOS Error", "CMOS checksum is invalid!", BoxSignal::Beep);
        break;
    case CmosWriteOutcome::Failed:
        RunMessageBox(dialog.owner(), layout, "CMOS Error", "Could not write the CMOS!", BoxSignal::Beep);
        break;
    }
}

}
