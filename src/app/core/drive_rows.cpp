/*
 * Holds the one table of drive rows, each pairing a dialog row and label with a member pointer
 * into DiskParamsRecord, and turns a row's field into its shown text. drive_row_value picks the
 * variant alternative by the row's format, so format and field kind must agree; drive_row_of finds
 * a 16-bit field's row by linear search.
 */
#include "app/core/drive_rows.h"

#include "base/verify.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace quorbel {

// Row 10 is left out; each entry's variant alternative must match its RowFormat, since std::get
// throws on a mismatch.
const std::array<DriveRow, 15> kDriveRows { {
    { 2, "Media Type...........:", RowFormat::Text, &DiskParamsRecord::mediaType },
    { 3, "Cylinders............:", RowFormat::Decimal16, &DiskParamsRecord::cylinders },
    { 4, "Heads................:", RowFormat::Decimal16, &DiskParamsRecord::heads },
    { 5, "Sectors per Head.....:", RowFormat::Decimal16, &DiskParamsRecord::sectorsPerHead },
    { 6, "Bytes per Sector.....:", RowFormat::Decimal16, &DiskParamsRecord::bytesPerSector },
    { 7, "Bytes per Head.......:", RowFormat::Decimal32, &DiskParamsRecord::bytesPerHead },
    { 8, "Sectors Total........:", RowFormat::Decimal32, &DiskParamsRecord::sectorsTotal },
    { 9, "Capacity (MByte).....:", RowFormat::Decimal16, &DiskParamsRecord::capacityMByte },
    { 11, "Controller Type......:", RowFormat::Text, &DiskParamsRecord::controllerType },
    { 12, "Controller Model.....:", RowFormat::Text, &DiskParamsRecord::controllerModel },
    { 13, "Controller Revision..:", RowFormat::Text, &DiskParamsRecord::controllerRevision },
    { 14, "Serial Number........:", RowFormat::Text, &DiskParamsRecord::serialNumber },
    { 15, "Buffer (Sectors).....:", RowFormat::Decimal16, &DiskParamsRecord::bufferSectors },
    { 16, "Number of ECC-Bytes..:", RowFormat::Decimal16, &DiskParamsRecord::eccBytes },
    { 17, "Transfer speed.......:", RowFormat::Text, &DiskParamsRecord::transferSpeed },
} };

namespace {

std::string decimal(std::uint32_t value)
{
    char digits[10];   // ten digits hold every 32-bit value
    // to_chars cannot run out of room: 4294967295 has ten digits, exactly the buffer's size. It
    // writes no terminator, so the string is built up to the returned end.
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return { digits, end };
}

}

std::string drive_row_value(const DriveRow& row, const DiskParamsRecord& record)
{
    switch (row.format) {
    case RowFormat::Text: {
        const char* text = record.*std::get<TextField>(row.field);
        // strnlen stops at kDiskTextSize, so a text without a terminator is cut at the field's end
        // instead of read past it.
        return { text, strnlen(text, kDiskTextSize) };
    }
    case RowFormat::Decimal16:
        return decimal(record.*std::get<Number16Field>(row.field));
    case RowFormat::Decimal32:
        return decimal(record.*std::get<Number32Field>(row.field));
    }
    return {};
}

const DriveRow& drive_row_of(Number16Field field)
{
    for (const auto& row : kDriveRows) {
        if (auto* number = std::get_if<Number16Field>(&row.field); number && *number == field)
            return row;
    }
    VERIFY(false && "the field has a row");
    std::abort();
}

}
