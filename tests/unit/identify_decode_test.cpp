/*
 * Tests how decode_drive_words turns a 256-word IdentifyBlock into a DiskParamsRecord. Text fields
 * read high byte first because the words of the serial, revision and model areas are byte-swapped
 * before decoding. exchange_text_areas does that swap on its own and decode_identify expects a
 * block already swapped, so the two must run in that order. Word 0's bits give the media, coding
 * and speed texts and word 20's value gives the controller text. The geometry products are kept in
 * 32 and 16 bits, and real dumps read by read_identify_dump are checked against hdparm.
 */
#include "drive/identify_decode.h"
#include "pc/ata/identify_dump.h"

#include "support/identify_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorbel::drive {
namespace {

using test::put_text;

// Stops at the first zero or at kDiskTextSize, so a field with no terminator still yields a
// bounded string.
std::string text_of(const char (&field)[kDiskTextSize])
{
    return std::string(field, strnlen(field, kDiskTextSize));
}

struct Word0Case {
    std::uint16_t word0;
    const char* media_type;
    std::int16_t mfm_coded;
    const char* transfer_speed;
};

class Word0Decoding : public testing::TestWithParam<Word0Case> { };

// Word 0 alone drives three outputs. mfmCoded is 1 unless bit 3 is set, e.g. 0x045A has bit 3 and
// gives 0.
TEST_P(Word0Decoding, GivesMediaTypeCodingAndSpeed)
{
    IdentifyBlock words {};
    words[0] = GetParam().word0;
    auto record = decode_drive_words(words);
    EXPECT_EQ(text_of(record.mediaType), GetParam().media_type);
    EXPECT_EQ(record.mfmCoded, GetParam().mfm_coded);
    EXPECT_EQ(text_of(record.transferSpeed), GetParam().transfer_speed);
}

// The speed text comes from bits 8, 9 and 10, with bit 8 checked first, so 0x0500 reads "≤ 5"
// although bit 10 also says "> 10".
INSTANTIATE_TEST_SUITE_P(Table, Word0Decoding, testing::Values(
    // Bits 15, 7, 6, 2, 1 set, bit 3 clear: non-magnetic wins, soft wins over hard.
    Word0Case { 0x80C6, "Non-magnetic drive, soft sectored", 1, "Not specified" },
    // Bits 1, 3, 4, 6, 10.
    Word0Case { 0x045A, "Fixed harddisk, hard sectored, not MFM-coded", 0, "> 10 MBit/sec" },
    Word0Case { 0x0000, "Unknown drive type", 1, "Not specified" },
    // Bits 8 and 10: the first row wins.
    Word0Case { 0x0500, "Unknown drive type", 1, "\xF3 5 MBit/sec" },
    Word0Case { 0x0200, "Unknown drive type", 1, "> 5 MBit/sec, \xF3 10 MBit/sec" },
    // Removable wins over fixed; the longest media text (49 characters).
    Word0Case { 0x00CC, "Removeable harddisk, soft sectored, not MFM-coded", 0, "Not specified" },
    Word0Case { 0x0048, "Fixed harddisk, not MFM-coded", 0, "Not specified" }));

// The whole word is compared, so 0x0103 is not taken as 3 and only exactly 1, 2 and 3 get a text.
TEST(IdentifyDecode, ControllerTypeFollowsWholeValueOfWord20)
{
    const std::pair<std::uint16_t, const char*> cases[] = {
        { 0, "Not specified" },
        { 1, "Single ported single sector buffer" },
        { 2, "Dual ported multiple sector buffer" },
        { 3, "Dual ported multiple sector read-ahead buffer" },
        { 4, "Not specified" },
        { 0x0103, "Not specified" },
        { 0xFFFF, "Not specified" },
    };
    for (auto [value, expected] : cases) {
        IdentifyBlock words {};
        words[20] = value;
        EXPECT_EQ(text_of(decode_drive_words(words).controllerType), expected) << "word 20 = " << value;
    }
}

struct GeometryCase {
    std::uint16_t word1, word2, heads, sectors;
    std::uint16_t cylinders;
    std::uint32_t sectors_total;
    std::uint16_t capacity;
};

// Cylinders come from word 1, or from word 2 only when word 1 is 0. sectorsTotal is cylinders ×
// heads × sectors modulo 2^32, and capacity is that total divided by 2048, kept to 16 bits. For
// example, 615 × 4 × 17 = 41,820 and 41,820 / 2048 gives 20.
TEST(IdentifyDecode, GeometryProductsWrapAndWord2StandsInForZeroWord1)
{
    const GeometryCase cases[] = {
        { 615, 0, 4, 17, 615, 41'820, 20 },
        { 16383, 0, 16, 63, 16383, 16'514'064, 8063 },
        { 65535, 0, 255, 255, 65535, 4'261'413'375u, 49'152 },   // quotient 2,080,768: low 16 bits
        { 65535, 0, 65535, 65535, 65535, 196'607, 95 },           // product modulo 2^32
        { 0, 820, 0, 0, 820, 0, 0 },
        { 0, 820, 4, 17, 820, 55'760, 27 },
        { 0, 0, 16, 63, 0, 0, 0 },
        { 100, 820, 1, 1, 100, 100, 0 },                          // word 2 only when word 1 is 0
    };
    for (auto& c : cases) {
        IdentifyBlock words {};
        words[1] = c.word1;
        words[2] = c.word2;
        words[3] = c.heads;
        words[6] = c.sectors;
        auto record = decode_drive_words(words);
        EXPECT_EQ(record.cylinders, c.cylinders) << c.word1 << "/" << c.word2;
        EXPECT_EQ(record.sectorsTotal, c.sectors_total) << c.word1 << "x" << c.heads << "x" << c.sectors;
        EXPECT_EQ(record.capacityMByte, c.capacity) << c.word1 << "x" << c.heads << "x" << c.sectors;
    }
}

TEST(IdentifyDecode, NumbersComeFromTheirWords)
{
    IdentifyBlock words {};
    words[3] = 16;
    // 0xE100 read as signed would be negative; the record must show 57,600.
    words[4] = 0xE100;   // bytes per track: widened, never signed
    words[5] = 600;
    words[6] = 63;
    words[21] = 256;
    words[22] = 22;
    words[47] = 0x8010;  // all 16 bits
    auto record = decode_drive_words(words);
    // dataValid is set by the decode itself, even for a block that is mostly zero.
    EXPECT_EQ(record.dataValid, 1);
    EXPECT_EQ(record.heads, 16);
    EXPECT_EQ(record.bytesPerHead, 57600u);
    EXPECT_EQ(record.bytesPerSector, 600);
    EXPECT_EQ(record.sectorsPerHead, 63);
    EXPECT_EQ(record.bufferSectors, 256);
    EXPECT_EQ(record.eccBytes, 22);
    EXPECT_EQ(record.multipleSectors, 0x8010);
    // Both fields are 0xFFFF whatever the words hold.
    EXPECT_EQ(record.writePrecomp, 0xFFFF);
    EXPECT_EQ(record.landingZone, 0xFFFF);
}

TEST(IdentifyDecode, TextsReadHighByteFirstAndKeepTrailingBlanks)
{
    IdentifyBlock words {};
    // One word holds two characters, high byte first, so this word reads "MA" and the model
    // continues with word 28.
    words[27] = ('M' << 8) | 'A';
    put_text(words, 28, 19, "XTOR 7040A");
    put_text(words, 23, 4, "12.07H12");
    put_text(words, 10, 10, "WD-WT3612431593");
    auto record = decode_drive_words(words);
    // The model area spans 20 words, that is 40 characters, and the blank padding is kept, not
    // trimmed.
    EXPECT_EQ(text_of(record.controllerModel), "MAXTOR 7040A" + std::string(28, ' '));
    EXPECT_EQ(std::strlen(record.controllerModel), 40u);
    EXPECT_EQ(text_of(record.controllerRevision), "12.07H12");
    EXPECT_EQ(text_of(record.serialNumber), "WD-WT3612431593     ");
}

TEST(IdentifyDecode, EarlyZeroEndsTextAndClearsUpToTheLimit)
{
    IdentifyBlock words {};
    // The zero sits at byte 6 of the 20-byte serial area, words 10 to 19.
    put_text(words, 10, 10, "ABCDEF", '\0');  // the seventh byte is zero
    DiskParamsRecord record {};
    std::memset(record.serialNumber, 'x', sizeof record.serialNumber);
    // decode_identify does no swapping of its own, so the copy is exchanged first as it would be
    // after a probe.
    IdentifyBlock exchanged = words;
    exchange_text_areas(exchanged);
    decode_identify(exchanged, record);
    EXPECT_EQ(text_of(record.serialNumber), "ABCDEF");
    // Bytes 6 to 20 are zeroed up to and including the terminator position after the 20-character
    // limit.
    for (int index = 6; index <= 20; ++index)
        EXPECT_EQ(record.serialNumber[index], '\0') << "byte " << index;
    // Behind the limit the field keeps what it held.
    EXPECT_EQ(record.serialNumber[21], 'x');
    EXPECT_EQ(record.serialNumber[63], 'x');
}

TEST(IdentifyDecode, TextWithoutZeroStopsAtItsLimit)
{
    IdentifyBlock words {};
    put_text(words, 23, 4, "ABCDEFGH");
    put_text(words, 27, 20, "", 'Q');
    // Word 47 follows the model area that ends at word 46, so its "AB" must not show up after the
    // forty Q characters.
    words[47] = 0x4142;  // the word behind the model area must not leak in
    auto record = decode_drive_words(words);
    EXPECT_EQ(text_of(record.controllerRevision), "ABCDEFGH");
    EXPECT_EQ(text_of(record.controllerModel), std::string(40, 'Q'));
}

TEST(IdentifyDecode, NonPrintableBytesAreKept)
{
    IdentifyBlock words {};
    words[10] = 0x0D0A;
    words[11] = 0x1BFF;
    auto record = decode_drive_words(words);
    // 0x0D0A becomes 0x0D then 0x0A, and control and high bytes pass through unfiltered.
    EXPECT_EQ(std::string(record.serialNumber, 4), "\x0D\x0A\x1B\xFF");
}

TEST(IdentifyDecode, AllOnesBlockGivesTheFloatingBusRecord)
{
    IdentifyBlock words;
    words.fill(0xFFFF);
    auto record = decode_drive_words(words);
    // All bits of word 0 are set, so non-magnetic beats fixed and removable, soft beats hard, bit
    // 3 gives not MFM-coded, and bit 8 gives the speed.
    EXPECT_EQ(text_of(record.mediaType), "Non-magnetic drive, soft sectored, not MFM-coded");
    EXPECT_EQ(record.mfmCoded, 0);
    EXPECT_EQ(text_of(record.transferSpeed), "\xF3 5 MBit/sec");
    for (std::uint32_t value : { record.cylinders, record.heads, record.sectorsPerHead, record.bytesPerSector,
             record.bufferSectors, record.eccBytes, record.multipleSectors })
        EXPECT_EQ(value, 65535u);
    EXPECT_EQ(record.bytesPerHead, 65535u);
    // 65535³ modulo 2^32 is 196,607, and 196,607 / 2048 gives 95.
    EXPECT_EQ(record.sectorsTotal, 196'607u);
    EXPECT_EQ(record.capacityMByte, 95);
    EXPECT_EQ(text_of(record.controllerType), "Not specified");
    EXPECT_EQ(text_of(record.controllerModel), std::string(40, '\xFF'));
    EXPECT_EQ(text_of(record.controllerRevision), std::string(8, '\xFF'));
    EXPECT_EQ(text_of(record.serialNumber), std::string(20, '\xFF'));
}

TEST(IdentifyDecode, ExchangeTouchesOnlyTheThreeTextAreas)
{
    IdentifyBlock words;
    for (std::size_t index = 0; index < words.size(); ++index)
        words[index] = static_cast<std::uint16_t>(0x0100 * index + 1);
    IdentifyBlock exchanged = words;
    exchange_text_areas(exchanged);
    for (std::size_t index = 0; index < words.size(); ++index) {
        bool text = (index >= 10 && index <= 19) || (index >= 23 && index <= 46);
        std::uint16_t swapped = static_cast<std::uint16_t>((words[index] << 8) | (words[index] >> 8));
        EXPECT_EQ(exchanged[index], text ? swapped : words[index]) << "word " << index;
    }
}

// Real drives: what hdparm's decode beside each dump says about model, serial, firmware and
// geometry (hdparm trims the blanks; the record keeps them).
struct RealDrive {
    const char* file;
    const char* model;
    const char* serial;
    const char* firmware;
    std::uint16_t cylinders, heads, sectors;
};

TEST(IdentifyDecode, RealDumpsAgreeWithHdparm)
{
    const RealDrive drives[] = {
        { "wdc-ac22100h.txt", "WDC AC22100H", "WD-WT3612431593", "12.07H12", 4092, 16, 63 },
        { "seagate-st3160023as.txt", "ST3160023AS", "3JS2KSL3", "3.18", 16383, 16, 63 },
        { "lexar-ata-flash-card.txt", "LEXAR ATA_FLASH CARD", "", "V6.03.", 1008, 4, 32 },
        { "synth-seagate-st1144a.txt", "ST1144A", "SYNTH0001", "SYNTH", 1024, 14, 17 },
        { "samsung-870-qvo-4tb.txt", "Samsung SSD 870 QVO 4TB", "S5STNF0W706332M", "SVQ02B6Q", 16383, 16, 63 },
    };
    // Strips leading and trailing blanks; an all-blank field becomes empty, which the flash card's
    // empty serial depends on.
    auto trimmed = [](const char (&field)[kDiskTextSize]) {
        std::string text = text_of(field);
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    for (auto& drive : drives) {
        // Dumps are read from the source tree, and a failed read stops this drive's checks with
        // the reader's message.
        auto words = pc::read_identify_dump(std::string(QUORBEL_SOURCE_DIR "/tests/data/identify/") + drive.file);
        ASSERT_TRUE(words) << words.error().message;
        auto record = decode_drive_words(*words);
        EXPECT_EQ(trimmed(record.controllerModel), drive.model) << drive.file;
        EXPECT_EQ(trimmed(record.serialNumber), drive.serial) << drive.file;
        EXPECT_EQ(trimmed(record.controllerRevision), drive.firmware) << drive.file;
        EXPECT_EQ(record.cylinders, drive.cylinders) << drive.file;
        EXPECT_EQ(record.heads, drive.heads) << drive.file;
        EXPECT_EQ(record.sectorsPerHead, drive.sectors) << drive.file;
    }
}

}
}
