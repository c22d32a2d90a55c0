#pragma once
// The fifteen drive rows that the drive dialog shows and the report writes: one table, so
// that the two always agree on labels, order and the texts of the values.

#include "drive/disk_params.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace quorbel {

/// How a row's field becomes text.
enum class RowFormat { Text, Decimal16, Decimal32 };

using TextField = char (DiskParamsRecord::*)[kDiskTextSize];
using Number16Field = std::uint16_t DiskParamsRecord::*;
using Number32Field = std::uint32_t DiskParamsRecord::*;

struct DriveRow {
    int row;             // the dialog row; a row left out (10) is an empty line in the report
    const char* label;   // 22 characters, ending in a colon
    RowFormat format;
    std::variant<TextField, Number16Field, Number32Field> field;
};

/// Rows 2 to 9, then 11 to 17, in the order both outputs list them.
extern const std::array<DriveRow, 15> kDriveRows;

/// The value of `row` in `record`: a text up to its terminator (never past its 64 bytes), a
/// number as plain decimal digits without sign, leading zeros or grouping.
std::string drive_row_value(const DriveRow& row, const DiskParamsRecord& record);

/// The row that shows `field`; every 16-bit field the CMOS dialog repeats is in the table.
const DriveRow& drive_row_of(Number16Field field);

}
