#include "app/tui/quorbel.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// How a row's value becomes text.
enum class Conversion { Text, Decimal16, Decimal32 };

struct DiskDialogRow {
    int row;
    const char* label;   // 22 characters, ending in a colon
    Conversion conversion;
    const char* text;                // for Text
    const std::uint16_t* number16;   // for Decimal16
    const std::uint32_t* number32;   // for Decimal32
};

DiskDialogRow text_row(int row, const char* label, const char* text)
{
    return { row, label, Conversion::Text, text, nullptr, nullptr };
}

DiskDialogRow decimal_row(int row, const char* label, const std::uint16_t& number)
{
    return { row, label, Conversion::Decimal16, nullptr, &number, nullptr };
}

DiskDialogRow decimal_row(int row, const char* label, const std::uint32_t& number)
{
    return { row, label, Conversion::Decimal32, nullptr, nullptr, &number };
}

/// The fifteen rows of the drive dialog, row 10 left empty, all read from DiskParams.
std::array<DiskDialogRow, 15> disk_dialog_rows()
{
    const auto& p = DiskParams;
    return { {
        text_row(2, "Media Type...........:", p.mediaType),
        decimal_row(3, "Cylinders............:", p.cylinders),
        decimal_row(4, "Heads................:", p.heads),
        decimal_row(5, "Sectors per Head.....:", p.sectorsPerHead),
        decimal_row(6, "Bytes per Sector.....:", p.bytesPerSector),
        decimal_row(7, "Bytes per Head.......:", p.bytesPerHead),
        decimal_row(8, "Sectors Total........:", p.sectorsTotal),
        decimal_row(9, "Capacity (MByte).....:", p.capacityMByte),
        text_row(11, "Controller Type......:", p.controllerType),
        text_row(12, "Controller Model.....:", p.controllerModel),
        text_row(13, "Controller Revision..:", p.controllerRevision),
        text_row(14, "Serial Number........:", p.serialNumber),
        decimal_row(15, "Buffer (Sectors).....:", p.bufferSectors),
        decimal_row(16, "Number of ECC-Bytes..:", p.eccBytes),
        text_row(17, "Transfer speed.......:", p.transferSpeed),
    } };
}

}

TDiskDialog::TDiskDialog(finalcut::FWidget* owner, const char* title)
    : quorbel::CommandDialog(owner, TRect(0, 0, 80, 23), title)
    , drive(0)
{
}

TDiskDialog::~TDiskDialog() = default;

void TDiskDialog::handleEvent(TEvent& event)
{
    quorbel::CommandDialog::handleEvent(event);
    if (event.what != evCommand)
        return;
    switch (event.message.command) {
    case cmProtocol:
        quorbel::ProtocolCommand(*this);
        clearEvent(event);
        break;
    case cmIntoCMOS:
        quorbel::CmosCommand(*this);
        clearEvent(event);
        break;
    default:
        break;
    }
}

void TQuorbelApp::DriveBox(char drive)
{
    GetDriveData(drive);
    if (DiskParams.dataValid != 0) {
        char title[32];
        std::snprintf(title, sizeof title, "Parameters of Drive [%c]", drive);
        auto dialog = std::make_unique<TDiskDialog>(deskTop(), title);
        dialog->makeFixed();
        dialog->drive = drive;

        // The dialog owns the views inserted into it and deletes them with itself.
        auto rows = disk_dialog_rows();
        for (const auto& row : rows)
            new quorbel::StaticText(dialog.get(), TRect(2, row.row, 24, row.row + 1), row.label);
        char number[64];
        for (const auto& row : rows) {
            const char* value = row.text;
            if (row.conversion == Conversion::Decimal16) {
                std::snprintf(number, sizeof number, "%u", unsigned { *row.number16 });
                value = number;
            } else if (row.conversion == Conversion::Decimal32) {
                std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(*row.number32));
                value = number;
            }
            int width = static_cast<int>(std::strlen(value));
            new THiText(dialog.get(), TRect(25, row.row, 25 + width, row.row + 1), value);
        }
        new quorbel::StaticText(dialog.get(), TRect(2, 18, 78, 19), std::string(76, '_').c_str());
        auto* ok = new quorbel::CommandButton(dialog.get(), TRect(11, 20, 23, 22), "~O~k", cmOK, bfDefault);
        new quorbel::CommandButton(dialog.get(), TRect(33, 20, 45, 22), "~P~rotocol", cmProtocol, bfNormal);
        new quorbel::CommandButton(dialog.get(), TRect(55, 20, 68, 22), "into ~C~MOS", cmIntoCMOS, bfNormal);
        // The focus moves from the last button inserted on to the first: "~O~k".
        ok->setFocus();
        dialog->execView();
        return;
    }

    char message[64];
    std::snprintf(message, sizeof message, "No response from Drive [%c] !", drive);
    quorbel::RunMessageBox(deskTop(), { TRect(24, 7, 56, 14), TRect(2, 2, 30, 3), TRect(11, 4, 21, 6) },
        "Drive Error", message, quorbel::BoxSignal::Beep);
}
