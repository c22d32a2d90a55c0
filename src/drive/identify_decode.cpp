#include "drive/identify_decode.h"

#include "hw/identify_block.h"

#include <cstring>
#include <string_view>

namespace quorbel::drive {

namespace {

/// One row of a table on word 0: the first row whose bit is set gives the text.
struct BitText {
    std::uint16_t bit;
    std::string_view text;
};

// The base text of the media type: bit 15 wins over bit 7, bit 7 over bit 6.
constexpr BitText kMediaBase[] = {
    { kConfigNonMagnetic, "Non-magnetic drive" },
    { kConfigRemovable, "Removeable harddisk" },
    { kConfigFixed, "Fixed harddisk" },
};
constexpr std::string_view kMediaUnknown = "Unknown drive type";

// At most one sectoring suffix: bit 2 wins over bit 1.
constexpr BitText kSectoringSuffix[] = {
    { kConfigSoftSectored, ", soft sectored" },
    { kConfigHardSectored, ", hard sectored" },
};
constexpr std::string_view kNotMfmSuffix = ", not MFM-coded";

// 0xF3 is the code page 437 sign for "less than or equal".
constexpr BitText kTransferSpeed[] = {
    { kConfigRateUpTo5, "\xF3 5 MBit/sec" },
    { kConfigRate5To10, "> 5 MBit/sec, \xF3 10 MBit/sec" },
    { kConfigRateAbove10, "> 10 MBit/sec" },
};
constexpr std::string_view kNotSpecified = "Not specified";

// The buffer type by the whole value of word 20; index = value.
constexpr std::string_view kControllerType[] = {
    kNotSpecified,
    "Single ported single sector buffer",
    "Dual ported multiple sector buffer",
    "Dual ported multiple sector read-ahead buffer",
};

template<std::size_t Rows>
std::string_view first_set(std::uint16_t word, const BitText (&table)[Rows], std::string_view otherwise)
{
    for (auto& row : table) {
        if (word & row.bit)
            return row.text;
    }
    return otherwise;
}

// Every table text is far shorter than a field, so these copies always keep a terminator.
static_assert(49 < kDiskTextSize && 45 < kDiskTextSize);

void set_text(char (&field)[kDiskTextSize], std::string_view text)
{
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
}

void append_text(char (&field)[kDiskTextSize], std::string_view text)
{
    std::size_t length = std::strlen(field);
    std::memcpy(field + length, text.data(), text.size());
    field[length + text.size()] = '\0';
}

/// Byte `index` of an exchanged text area: the low byte of a word comes first.
char area_byte(const IdentifyBlock& block, TextArea area, int index)
{
    std::uint16_t word = block[static_cast<std::size_t>(area.first_word + index / 2)];
    return static_cast<char>(index % 2 == 0 ? word & 0xFF : word >> 8);
}

/// Copy at most `limit` bytes of the area into the field, stopping after a copied zero byte;
/// a stop at a zero byte clears the rest of the first `limit` bytes. Byte `limit` always
/// becomes the terminator; bytes behind it are not touched.
void bounded_copy(char (&field)[kDiskTextSize], const IdentifyBlock& block, TextArea area, int limit)
{
    int copied = 0;
    while (copied < limit) {
        char byte = area_byte(block, area, copied);
        field[copied++] = byte;
        if (byte == '\0')
            break;
    }
    for (int index = copied; index < limit; ++index)
        field[index] = '\0';
    field[limit] = '\0';
}

constexpr int kModelLimit = 40;
constexpr int kFirmwareLimit = 8;
constexpr int kSerialLimit = 20;
static_assert(kModelLimit == 2 * kModelArea.word_count && kModelLimit < kDiskTextSize);
static_assert(kFirmwareLimit == 2 * kFirmwareArea.word_count);
static_assert(kSerialLimit == 2 * kSerialArea.word_count);

}

void decode_identify(const IdentifyBlock& block, DiskParamsRecord& record)
{
    std::uint16_t config = block[kWordGeneralConfig];

    record.dataValid = 1;

    set_text(record.mediaType, first_set(config, kMediaBase, kMediaUnknown));
    append_text(record.mediaType, first_set(config, kSectoringSuffix, ""));
    if (config & kConfigNotMfm) {
        append_text(record.mediaType, kNotMfmSuffix);
        record.mfmCoded = 0;
    } else {
        record.mfmCoded = 1;
    }

    set_text(record.transferSpeed, first_set(config, kTransferSpeed, kNotSpecified));

    record.cylinders = block[kWordCylinders] != 0 ? block[kWordCylinders] : block[kWordCylindersFallback];
    record.heads = block[kWordHeads];
    record.sectorsPerHead = block[kWordSectorsPerTrack];
    record.bytesPerSector = block[kWordBytesPerSector];
    record.bytesPerHead = block[kWordBytesPerTrack];

    // Unsigned 32-bit products wrap modulo 2^32, as the record asks.
    std::uint32_t heads_times_sectors = std::uint32_t { record.heads } * std::uint32_t { record.sectorsPerHead };
    record.sectorsTotal = heads_times_sectors * std::uint32_t { record.cylinders };
    // 2048 sectors count as one MByte; the field keeps the low 16 bits of the quotient.
    record.capacityMByte = static_cast<std::uint16_t>(record.sectorsTotal >> 11);

    std::uint16_t buffer_type = block[kWordBufferType];
    set_text(record.controllerType,
        buffer_type < std::size(kControllerType) ? kControllerType[buffer_type] : kNotSpecified);

    bounded_copy(record.controllerModel, block, kModelArea, kModelLimit);
    bounded_copy(record.controllerRevision, block, kFirmwareArea, kFirmwareLimit);
    bounded_copy(record.serialNumber, block, kSerialArea, kSerialLimit);

    record.bufferSectors = block[kWordBufferSectors];
    record.eccBytes = block[kWordEccBytes];
    record.multipleSectors = block[kWordMultipleSectors];

    // The block has no source for these two CMOS values.
    record.writePrecomp = 0xFFFF;
    record.landingZone = 0xFFFF;
}

DiskParamsRecord decode_drive_words(const IdentifyBlock& words)
{
    IdentifyBlock exchanged = words;
    exchange_text_areas(exchanged);
    DiskParamsRecord record {};
    decode_identify(exchanged, record);
    return record;
}

}
