#include "app/core/report_format.h"

#include "app/core/drive_rows.h"

namespace quorbel {

std::string FormatReport(char drive, const DiskParamsRecord& record)
{
    std::string report;
    report.reserve(19 * 80);
    report += "Drive information for [";
    report += drive;
    report += "]:\r\n==========================\r\n\r\n";
    // A line grows with its value: a text is written whole, however long, and never past
    // its field.
    int previous_row = kDriveRows.front().row - 1;
    for (const auto& row : kDriveRows) {
        if (row.row > previous_row + 1)
            report += "\r\n";   // the row the dialog leaves empty
        previous_row = row.row;
        report += row.label;
        report += ' ';
        report += drive_row_value(row, record);
        report += "\r\n";
    }
    return report;
}

}
