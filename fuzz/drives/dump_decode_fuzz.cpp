// Any bytes as a dump file: parse, decode, format the report. Nothing may read past a buffer.

#include "drive/identify_decode.h"
#include "pc/ata/identify_dump.h"
#include "app/core/report_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto words = quorbel::pc::parse_identify_dump(
        std::span(reinterpret_cast<const std::byte*>(data), size), "fuzz.txt");
    if (!words) {
        if (words.error().message.empty())
            std::abort();
        return 0;
    }
    DiskParamsRecord record = quorbel::drive::decode_drive_words(*words);
    // Every text of the record keeps its terminator inside the field.
    for (const char* text : { record.mediaType, record.controllerType, record.controllerModel,
             record.controllerRevision, record.serialNumber, record.transferSpeed }) {
        if (!std::memchr(text, 0, kDiskTextSize))
            std::abort();
    }
    std::string report = quorbel::FormatReport('C', record);
    if (report.size() < 19 * 2)
        std::abort();
    return 0;
}
