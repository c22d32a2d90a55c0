#include "app/core/report_format.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace quorbel {

namespace {

/// One value for a format string's single conversion.
struct ReportValue {
    enum class Kind { None, Letter, Number, Text } kind;
    char letter { 0 };
    std::uint32_t number { 0 };
    std::string_view text;
};

ReportValue none() { return { ReportValue::Kind::None, 0, 0, {} }; }
ReportValue letter(char value) { return { ReportValue::Kind::Letter, value, 0, {} }; }
ReportValue number(std::uint32_t value) { return { ReportValue::Kind::Number, 0, value, {} }; }

/// A text field up to its terminator; never past the field, even were the terminator missing.
ReportValue text(const char (&field)[kDiskTextSize])
{
    return { ReportValue::Kind::Text, 0, 0, std::string_view(field, strnlen(field, kDiskTextSize)) };
}

/// Expand the one conversion of `format` (%c, %d, %ld or %s) with `value`. The line grows with
/// its value: a text longer than the 54 characters a fixed 80-byte line would hold is written
/// whole rather than cut, and nothing is written beyond the string's own storage.
void append_formatted(std::string& out, std::string_view format, const ReportValue& value)
{
    std::size_t percent = format.find('%');
    if (percent == std::string_view::npos) {
        out += format;
        return;
    }
    out += format.substr(0, percent);
    std::size_t rest = percent + 1;
    if (format.substr(rest).starts_with("ld"))
        rest += 2;
    else
        rest += 1;
    switch (value.kind) {
    case ReportValue::Kind::Letter:
        out += value.letter;
        break;
    case ReportValue::Kind::Number: {
        char digits[10];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.number);
        (void)error;  // ten digits hold every 32-bit value
        out.append(digits, end);
        break;
    }
    case ReportValue::Kind::Text:
        out += value.text;
        break;
    case ReportValue::Kind::None:
        break;
    }
    out += format.substr(rest);
}

}

std::string FormatReport(char drive, const DiskParamsRecord& record)
{
    const std::pair<std::string_view, ReportValue> pieces[] = {
        { "Drive information for [%c]:\r\n", letter(drive) },
        { "==========================\r\n\r\n", none() },
        { "Media Type...........: %s\r\n", text(record.mediaType) },
        { "Cylinders............: %d\r\n", number(record.cylinders) },
        { "Heads................: %d\r\n", number(record.heads) },
        { "Sectors per Head.....: %d\r\n", number(record.sectorsPerHead) },
        { "Bytes per Sector.....: %d\r\n", number(record.bytesPerSector) },
        { "Bytes per Head.......: %ld\r\n", number(record.bytesPerHead) },
        { "Sectors Total........: %ld\r\n", number(record.sectorsTotal) },
        { "Capacity (MByte).....: %d\r\n\r\n", number(record.capacityMByte) },
        { "Controller Type......: %s\r\n", text(record.controllerType) },
        { "Controller Model.....: %s\r\n", text(record.controllerModel) },
        { "Controller Revision..: %s\r\n", text(record.controllerRevision) },
        { "Serial Number........: %s\r\n", text(record.serialNumber) },
        { "Buffer (Sectors).....: %d\r\n", number(record.bufferSectors) },
        { "Number of ECC-Bytes..: %d\r\n", number(record.eccBytes) },
        { "Transfer speed.......: %s\r\n", text(record.transferSpeed) },
    };
    std::string report;
    report.reserve(19 * 80);
    for (auto& [format, value] : pieces)
        append_formatted(report, format, value);
    return report;
}

}
