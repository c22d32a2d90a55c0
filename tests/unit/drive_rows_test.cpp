/*
 * Checks the kDriveRows table that lays out the drive screen, the formatting of a row's value
 * through drive_row_value, and the lookup of a row by record member through drive_row_of.
 */
#include "app/core/drive_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorbel {
namespace {

TEST(DriveRows, FifteenRowsInOrderWithRowTenLeftEmpty)
{
    int expected_row = 2;
    for (const auto& row : kDriveRows) {
        // Rows run from 2 to 17 with row 10 skipped, which gives fifteen entries.
        if (expected_row == 10)
            expected_row = 11;
        EXPECT_EQ(row.row, expected_row);
        ++expected_row;
        std::string label = row.label;
        EXPECT_EQ(label.size(), 22u) << label;
        EXPECT_EQ(label.back(), ':') << label;
        // The format says which field the row holds.
        EXPECT_EQ(static_cast<std::size_t>(row.format), row.field.index()) << label;
    }
    EXPECT_EQ(expected_row, 18);
}

TEST(DriveRows, ValuesArePlainDecimalsAndTextsNeverPassTheirField)
{
    DiskParamsRecord record {};
    record.cylinders = 65535;
    record.sectorsTotal = 4294967295u;
    record.heads = 0;
    // With no terminator the value must still stop at kDiskTextSize characters.
    std::memset(record.controllerModel, 'M', sizeof record.controllerModel);   // no terminator
    std::strcpy(record.serialNumber, "WD-1");
    struct Case {
        std::size_t index;
        std::string value;
    };
    // Index 14 names a field the record left zeroed, so its text is empty.
    for (const auto& [index, value] : { Case { 1, "65535" }, Case { 2, "0" }, Case { 6, "4294967295" },
             Case { 9, std::string(kDiskTextSize, 'M') }, Case { 11, "WD-1" }, Case { 14, "" } })
        EXPECT_EQ(drive_row_value(kDriveRows[index], record), value) << kDriveRows[index].label;
}

TEST(DriveRows, TheCmosDialogFindsItsGeometryRows)
{
    EXPECT_STREQ(drive_row_of(&DiskParamsRecord::cylinders).label, "Cylinders............:");
    EXPECT_STREQ(drive_row_of(&DiskParamsRecord::heads).label, "Heads................:");
    EXPECT_STREQ(drive_row_of(&DiskParamsRecord::sectorsPerHead).label, "Sectors per Head.....:");
}

}
}
