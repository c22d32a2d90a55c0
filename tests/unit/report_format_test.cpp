/*
 * Checks how FormatReport turns a DiskParamsRecord into the drive report: fixed labelled lines
 * ending in CRLF, numbers printed in decimal, and text fields copied up to their terminator or the
 * end of the field, whichever comes first. One case builds its record with
 * drive::decode_drive_words from an all-ones identify block instead of filling it by hand.
 */
#include "app/core/report_format.h"

#include "drive/identify_decode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quorbel {
namespace {

// The field is filled with 'x' before the copy, so a formatter reading past the terminator would
// show x's in the output. text must fit in kDiskTextSize bytes including its terminator.
void set(char (&field)[kDiskTextSize], const char* text)
{
    std::memset(field, 'x', kDiskTextSize);  // bytes behind the terminator must not show
    std::strcpy(field, text);
}

// The numbers are printed as stored and not recomputed from one another: 600 bytes per sector
// still appears even though 4092 * 16 * 63 = 4124736. An empty serial number leaves only the label
// on its line.
TEST(ReportFormat, GivesTheNineteenLinesByteForByte)
{
    DiskParamsRecord record {};
    set(record.mediaType, "Fixed harddisk, hard sectored, not MFM-coded");
    record.cylinders = 4092;
    record.heads = 16;
    record.sectorsPerHead = 63;
    record.bytesPerSector = 600;
    record.bytesPerHead = 57600;
    record.sectorsTotal = 4'124'736;
    record.capacityMByte = 2014;
    set(record.controllerType, "Dual ported multiple sector read-ahead buffer");
    set(record.controllerModel, "WDC AC22100H                            ");
    set(record.controllerRevision, "12.07H12");
    set(record.serialNumber, "");
    record.bufferSectors = 65535;
    record.eccBytes = 22;
    set(record.transferSpeed, "> 5 MBit/sec, \xF3 10 MBit/sec");
    // Set to nonzero values so that their absence from the expected text shows they are left out,
    // not merely zero.
    record.writePrecomp = 1234;   // not in the report
    record.multipleSectors = 77;  // nor this

    EXPECT_EQ(FormatReport('D', record),
        "Drive information for [D]:\r\n"
        "==========================\r\n"
        "\r\n"
        "Media Type...........: Fixed harddisk, hard sectored, not MFM-coded\r\n"
        "Cylinders............: 4092\r\n"
        "Heads................: 16\r\n"
        "Sectors per Head.....: 63\r\n"
        "Bytes per Sector.....: 600\r\n"
        "Bytes per Head.......: 57600\r\n"
        "Sectors Total........: 4124736\r\n"
        "Capacity (MByte).....: 2014\r\n"
        "\r\n"
        "Controller Type......: Dual ported multiple sector read-ahead buffer\r\n"
        "Controller Model.....: WDC AC22100H                            \r\n"
        "Controller Revision..: 12.07H12\r\n"
        "Serial Number........: \r\n"
        "Buffer (Sectors).....: 65535\r\n"
        "Number of ECC-Bytes..: 22\r\n"
        "Transfer speed.......: > 5 MBit/sec, \xF3 10 MBit/sec\r\n");
}

// Every identify word is 0xFFFF. sectorsTotal is then set to the largest 32-bit value to show it
// prints as unsigned, 4294967295, and not as -1.
TEST(ReportFormat, LargestNumbersAndAllOnesRecord)
{
    IdentifyBlock words;
    words.fill(0xFFFF);
    auto record = drive::decode_drive_words(words);
    record.sectorsTotal = 4'294'967'295u;
    std::string report = FormatReport('C', record);
    EXPECT_NE(report.find("\r\nSectors Total........: 4294967295\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nCylinders............: 65535\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nBytes per Head.......: 65535\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nController Model.....: " + std::string(40, '\xFF') + "\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nTransfer speed.......: \xF3 5 MBit/sec\r\n"), std::string::npos);
}

// The model text is longer than a fixed line buffer could hold and must still come out whole. The
// serial number has no terminator, so exactly the field's bytes must appear, followed straight by
// the next line.
TEST(ReportFormat, TextsLongerThanALineBufferAreWrittenWholeAndNeverPastTheField)
{
    DiskParamsRecord record {};
    // 63 characters: more than the 54 an 80-byte line holds.
    std::memset(record.controllerModel, 'M', 63);
    record.controllerModel[63] = '\0';
    // No terminator at all: the field's 64 bytes and nothing behind them.
    std::memset(record.serialNumber, 'S', kDiskTextSize);
    record.bufferSectors = 9;
    std::string report = FormatReport('C', record);
    EXPECT_NE(report.find("\r\nController Model.....: " + std::string(63, 'M') + "\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nSerial Number........: " + std::string(64, 'S') + "\r\nBuffer (Sectors).....: 9\r\n"),
        std::string::npos);
}

}
}
