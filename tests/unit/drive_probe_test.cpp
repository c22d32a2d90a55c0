/*
 * Tests GetDriveData against a RecordingBus installed through ScopedPortBus. The bus records every
 * port access, answers status reads through a callback given the read's number (counted from 1),
 * and hands out data words from a list. Each test checks the exact sequence: select on 0x1F6, 0xEC
 * to 0x1F7, poll status, read 256 words from 0x1F0 only when the poll succeeds, then the three
 * closing writes. Results land in the global DiskParams and in the caller's IdentifyBlock, so the
 * fixture clears DiskParams around each test.
 */
#include "drive/drive_probe.h"

#include "support/identify_words.h"
#include "support/recording_bus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorbel::drive {
namespace {

using test::out8;
using test::PortAccess;
using test::RecordingBus;

// Shares one recording bus and one IdentifyBlock among the probe tests.
class DriveProbe : public testing::Test {
protected:
    // DiskParams is global, so without this reset one test's decoded drive would still be visible
    // in the next.
    void SetUp() override { DiskParams = {}; }
    void TearDown() override { DiskParams = {}; }

    /// Select, IDENTIFY, [256 data reads], recalibrate, select C, recalibrate.
    static std::vector<PortAccess> expected_sequence(std::uint8_t select, const std::vector<std::uint16_t>& words)
    {
        // 0xA0 selects drive C and 0xB0 drive D, as the two callers pass them.
        std::vector<PortAccess> sequence { out8(0x1F6, select), out8(0x1F7, 0xEC) };
        // An empty word list gives a sequence with no data phase, which is how the failure tests
        // expect no In16 at all.
        for (auto word : words)
            sequence.push_back({ PortAccess::Kind::In16, 0x1F0, word });
        // These three writes come whether the probe succeeded or not, so every sequence ends with
        // drive C selected.
        sequence.insert(sequence.end(), { out8(0x1F7, 0x10), out8(0x1F6, 0xA0), out8(0x1F7, 0x10) });
        return sequence;
    }

    RecordingBus m_bus;
    IdentifyBlock m_drive_info {};
};

TEST_F(DriveProbe, DriveCIsAskedWithTheExactPortSequence)
{
    auto words = test::disk_words(4092, 16, 63, "WDC AC22100H");
    m_bus.words.assign(words.begin(), words.end());
    // Reads 1 and 2 report BSY and read 3 gives 0x58, so the poll stops after exactly three status
    // reads.
    m_bus.status = [](unsigned read) { return std::uint8_t(read < 3 ? 0x80 : 0x58); };
    ScopedPortBus installed(m_bus);

    GetDriveData('C', m_drive_info);

    EXPECT_EQ(m_bus.accesses(), expected_sequence(0xA0, m_bus.words));
    EXPECT_EQ(m_bus.status_reads(), 3u);
    EXPECT_EQ(DiskParams.dataValid, 1);
    EXPECT_EQ(DiskParams.cylinders, 4092);
    EXPECT_EQ(std::string(DiskParams.controllerModel, 12), "WDC AC22100H");
    // driveInfo keeps the words with the text areas exchanged into reading order.
    EXPECT_EQ(m_drive_info[0], words[0]);
    // disk_words stores text high byte first, so the first model word comes back swapped with 'W'
    // in its low byte.
    EXPECT_EQ(m_drive_info[27], ('D' << 8) | 'W');
}

TEST_F(DriveProbe, DriveDSelectsTheSlaveAndEndsWithDriveCSelected)
{
    auto words = test::disk_words(820, 6, 17);
    m_bus.words.assign(words.begin(), words.end());
    // 0x58 on the very first read ends the poll after one status read.
    m_bus.status = [](unsigned) { return std::uint8_t(0x58); };
    ScopedPortBus installed(m_bus);

    GetDriveData('D', m_drive_info);

    EXPECT_EQ(m_bus.accesses(), expected_sequence(0xB0, m_bus.words));
    EXPECT_EQ(m_bus.status_reads(), 1u);
    EXPECT_EQ(DiskParams.dataValid, 1);
    EXPECT_EQ(DiskParams.heads, 6);
}

// Anything other than upper-case C or D only clears dataValid: no port is touched and neither the
// other fields nor the buffer change.
TEST_F(DriveProbe, LowerCaseLetterTouchesNoPortAndKeepsDriveInfo)
{
    ScopedPortBus installed(m_bus);
    DiskParams.dataValid = 1;
    DiskParams.cylinders = 1234;
    m_drive_info.fill(0x5A5A);
    for (char letter : { 'c', 'd', 'A', 'E', '\0' }) {
        GetDriveData(letter, m_drive_info);
        EXPECT_EQ(DiskParams.dataValid, 0) << letter;
    }
    EXPECT_TRUE(m_bus.accesses().empty());
    EXPECT_EQ(m_bus.status_reads(), 0u);
    EXPECT_EQ(DiskParams.cylinders, 1234);
    for (auto word : m_drive_info)
        ASSERT_EQ(word, 0x5A5A);
}

TEST_F(DriveProbe, DataRequestOnTheLastAllowedReadStillSucceeds)
{
    auto words = test::disk_words(615, 4, 17);
    m_bus.words.assign(words.begin(), words.end());
    // The data request arrives only on read 65535, the last one the poll allows, so the limit
    // counts that read.
    m_bus.status = [](unsigned read) { return std::uint8_t(read == 65535 ? 0x58 : 0x50); };
    ScopedPortBus installed(m_bus);

    GetDriveData('C', m_drive_info);

    EXPECT_EQ(m_bus.status_reads(), 65535u);
    EXPECT_EQ(m_bus.word_reads(), 256u);
    EXPECT_EQ(DiskParams.dataValid, 1);
    // 615 cylinders × 4 heads × 17 sectors = 41,820.
    EXPECT_EQ(DiskParams.sectorsTotal, 41'820u);
}

TEST_F(DriveProbe, DriveThatNeverAnswersFailsAfterExactly65535ReadsAndAllFiveWrites)
{
    // 0xFF on a floating bus, or a drive that keeps BSY: both keep the poll going.
    for (std::uint8_t status : { std::uint8_t(0x00), std::uint8_t(0x50), std::uint8_t(0xFF), std::uint8_t(0x80) }) {
        RecordingBus bus;
        // After 65535 reads the callback would report 0x58, so a poll that went one read too far
        // would read data and be caught.
        bus.status = [status](unsigned read) { return read <= 65535 ? status : std::uint8_t(0x58); };
        ScopedPortBus installed(bus);
        m_drive_info.fill(0x1234);

        GetDriveData('D', m_drive_info);

        EXPECT_EQ(bus.status_reads(), 65535u) << int(status);
        EXPECT_EQ(bus.accesses(), expected_sequence(0xB0, {})) << int(status);
        EXPECT_EQ(DiskParams.dataValid, 0);
        // The exchange still runs over the old buffer: 0x1234 becomes 0x3412 in text words.
        EXPECT_EQ(m_drive_info[10], 0x3412);
        EXPECT_EQ(m_drive_info[0], 0x1234);
    }
}

TEST_F(DriveProbe, RefusedCommandEndsThePollAtOnce)
{
    // ATAPI: DRDY + ERR; a controller reading 0x7F has ERR set with BSY clear too.
    for (std::uint8_t status : { std::uint8_t(0x41), std::uint8_t(0x7F), std::uint8_t(0x49) }) {
        RecordingBus bus;
        // Reads 1 to 4 are busy and read 5 gives the tested status, so five reads show the poll
        // stopped on the first non-busy error status.
        bus.status = [status](unsigned read) { return read < 5 ? std::uint8_t(0x80) : status; };
        ScopedPortBus installed(bus);

        GetDriveData('C', m_drive_info);

        EXPECT_EQ(bus.status_reads(), 5u) << int(status);
        EXPECT_EQ(bus.word_reads(), 0u);
        EXPECT_EQ(bus.accesses(), expected_sequence(0xA0, {}));
        EXPECT_EQ(DiskParams.dataValid, 0);
    }
}

TEST_F(DriveProbe, FloatingBusNoLongerInventsADrive)
{
    RecordingBus bus;
    // 0xFF has BSY set, so the poll runs out without ever reading the 0xFFFF words that would
    // decode as a drive.
    bus.status = [](unsigned) { return std::uint8_t(0xFF); };
    bus.words.assign(256, 0xFFFF);
    ScopedPortBus installed(bus);

    GetDriveData('C', m_drive_info);

    EXPECT_EQ(DiskParams.dataValid, 0);
    EXPECT_EQ(bus.word_reads(), 0u);
    // Cylinders stay at the zero SetUp left, so nothing was decoded.
    EXPECT_EQ(DiskParams.cylinders, 0);
}

TEST_F(DriveProbe, FailureOnDAfterSuccessOnCKeepsTheFieldsOfC)
{
    auto words = test::disk_words(4092, 16, 63, "WDC AC22100H", "12.07H12", "WD-WT3612431593");
    m_bus.words.assign(words.begin(), words.end());
    // Only read 1 reports 0x58; every later read, which all belong to drive D's poll, gives 0x00,
    // so C succeeds and D fails.
    m_bus.status = [](unsigned read) { return std::uint8_t(read == 1 ? 0x58 : 0x00); };
    ScopedPortBus installed(m_bus);

    GetDriveData('C', m_drive_info);
    ASSERT_EQ(DiskParams.dataValid, 1);
    // Copy taken before probing D, to compare field by field afterwards.
    DiskParamsRecord after_c = DiskParams;

    GetDriveData('D', m_drive_info);

    EXPECT_EQ(DiskParams.dataValid, 0);
    const auto& now = DiskParams;
    // Each text field is compared over its whole kDiskTextSize bytes, including any bytes past the
    // terminator.
    for (auto [field, before] : { std::pair { now.mediaType, after_c.mediaType },
             { now.controllerType, after_c.controllerType }, { now.controllerModel, after_c.controllerModel },
             { now.controllerRevision, after_c.controllerRevision }, { now.serialNumber, after_c.serialNumber },
             { now.transferSpeed, after_c.transferSpeed } })
        EXPECT_EQ(std::memcmp(field, before, kDiskTextSize), 0);
    EXPECT_EQ(now.cylinders, after_c.cylinders);
    EXPECT_EQ(now.heads, after_c.heads);
    EXPECT_EQ(now.sectorsPerHead, after_c.sectorsPerHead);
    EXPECT_EQ(now.bytesPerSector, after_c.bytesPerSector);
    EXPECT_EQ(now.bytesPerHead, after_c.bytesPerHead);
    EXPECT_EQ(now.sectorsTotal, after_c.sectorsTotal);
    EXPECT_EQ(now.capacityMByte, after_c.capacityMByte);
    EXPECT_EQ(now.bufferSectors, after_c.bufferSectors);
    EXPECT_EQ(now.eccBytes, after_c.eccBytes);
    EXPECT_EQ(now.multipleSectors, after_c.multipleSectors);
    EXPECT_EQ(now.mfmCoded, after_c.mfmCoded);
    // Both fields read 0xFFFF after any decode, so they are checked against that value and not
    // against the copy.
    EXPECT_EQ(now.writePrecomp, 0xFFFF);
    EXPECT_EQ(now.landingZone, 0xFFFF);
    EXPECT_EQ(std::string(now.controllerModel, 12), "WDC AC22100H");
}

}
}
