/*
 * Drives the emulated ATA channel through its ports the way the probe does: select a unit in the
 * device register, write a command to the status/command port, poll status, and read 256 data
 * words while the data-request bit is up. AtaChannel takes two AtaDeviceSetup values, master then
 * slave. An empty setup is an absent unit, and a setup's busy count sets how many status reads
 * stay busy after a command. The EmulatedProbe tests install a channel on EmulatedAt through
 * ScopedPortBus and run drive::GetDriveData, which fills the global DiskParams. The AtaSetup tests
 * build the channel from a machine profile or from device options instead.
 */
#include "pc/ata/ata_channel.h"
#include "pc/bus/emulated_at.h"
#include "pc/ata/identify_dump.h"
#include "pc/machine/machine.h"
#include "drive/drive_probe.h"

#include "support/identify_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace quorbel::pc {
namespace {

using namespace ata;

void expect_bits_set(std::uint8_t value, std::uint8_t mask) { EXPECT_EQ(value & mask, mask) << std::hex << int(value); }
void expect_bits_clear(std::uint8_t value, std::uint8_t mask) { EXPECT_EQ(value & mask, 0) << std::hex << int(value); }

// A disk unit whose every IDENTIFY returns these words. busy_reads is how many status reads still
// show busy after a command, as DataReadsOutsideDrqDoNotAdvance traces.
AtaDeviceSetup disk(const IdentifyBlock& words, unsigned busy_reads = 0)
{
    return { AtaDeviceKind::Disk, std::make_unique<FixedIdentify>(words), busy_reads };
}

AtaDeviceSetup atapi()
{
    return { AtaDeviceKind::Atapi, std::make_unique<FixedIdentify>(IdentifyBlock {}), 0 };
}

// Counts its calls. Once fail is set it returns an error, and until then it returns a small 1, 1,
// 1 disk block.
class ScriptedSource final : public IdentifySource {
public:
    int calls { 0 };
    bool fail { false };
    Result<IdentifyBlock> identify() override
    {
        ++calls;
        if (fail)
            return plain_error("gone");
        return test::disk_words(1, 1, 1);
    }
};

TEST(AtaChannel, IdentifyRaisesDrqForEachWordThenDropsIt)
{
    auto words = test::disk_words(615, 4, 17, "TESTMODEL");
    AtaChannel channel(disk(words), {});
    // 0xA0 has bit 4 clear, so the master is selected.
    channel.out8(kPortDevice, 0xA0);
    expect_bits_set(channel.in8(kPortStatusCommand), kStatusReady);
    channel.out8(kPortStatusCommand, kCommandIdentify);
    // Each word must be preceded by a status with ready and DRQ set and busy and error clear.
    // ASSERT stops at the first wrong word instead of reporting every later one.
    for (std::size_t index = 0; index < 256; ++index) {
        std::uint8_t status = channel.in8(kPortStatusCommand);
        expect_bits_set(status, kStatusReady | kStatusDataRequest);
        expect_bits_clear(status, kStatusBusy | kStatusError);
        ASSERT_EQ(channel.in16(kPortData), words[index]) << "word " << index;
    }
    // After word 255 the transfer is over, so status drops DRQ and reads exactly ready plus seek
    // complete.
    EXPECT_EQ(channel.in8(kPortStatusCommand), kStatusReady | kStatusSeekComplete);
    // Outside DRQ the data port gives 0 and the next IDENTIFY starts from word 0 again.
    EXPECT_EQ(channel.in16(kPortData), 0);
    channel.out8(kPortStatusCommand, kCommandIdentify);
    EXPECT_EQ(channel.in16(kPortData), words[0]);
}

TEST(AtaChannel, DataReadsOutsideDrqDoNotAdvance)
{
    auto words = test::disk_words(615, 4, 17);
    // With three busy reads, the data read right after the command does not use one up: the next
    // three status reads are still busy, and only the fourth shows DRQ.
    AtaChannel channel(disk(words, 3), {});
    channel.out8(kPortDevice, 0xA0);
    channel.out8(kPortStatusCommand, kCommandIdentify);
    EXPECT_EQ(channel.in16(kPortData), 0);  // still busy
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(channel.in8(kPortStatusCommand), kStatusBusy);
    expect_bits_set(channel.in8(kPortStatusCommand), kStatusDataRequest);
    EXPECT_EQ(channel.in16(kPortData), words[0]);
}

TEST(AtaChannel, SlaveIsSelectedThroughBit4OfTheDeviceRegister)
{
    auto master = test::disk_words(100, 2, 3);
    auto slave = test::disk_words(200, 4, 5);
    AtaChannel channel(disk(master), disk(slave));
    // 0xB0 differs from 0xA0 only in bit 4, which picks the slave.
    channel.out8(kPortDevice, 0xB0);
    channel.out8(kPortStatusCommand, kCommandIdentify);
    EXPECT_EQ(channel.in16(kPortData), slave[0]);
    // The second word is 200, the slave's first disk_words argument, which the master's block
    // (100) could not give.
    EXPECT_EQ(channel.in16(kPortData), 200);
    channel.out8(kPortDevice, 0xA0);
    // The master has no command pending.
    expect_bits_clear(channel.in8(kPortStatusCommand), kStatusDataRequest);
    // The device register reads back the value last written to it.
    EXPECT_EQ(channel.in8(kPortDevice), 0xA0);
}

TEST(AtaChannel, AbsentUnitsReadZeroAndIgnoreCommands)
{
    struct Case {
        const char* name;
        bool master_present;
        std::uint8_t select;
    };
    // The absent-slave case has a master, so a missing unit must read all zero even when its
    // partner is present.
    for (auto c : { Case { "empty channel, master", false, 0xA0 }, Case { "empty channel, slave", false, 0xB0 },
             Case { "absent slave", true, 0xB0 } }) {
        AtaChannel channel(c.master_present ? disk(test::disk_words(1, 1, 1)) : AtaDeviceSetup {}, {});
        channel.out8(kPortDevice, c.select);
        channel.out8(kPortStatusCommand, kCommandIdentify);
        // Checks every port number from kPortError up to kPortLbaHigh.
        for (std::uint16_t port = kPortError; port <= kPortLbaHigh; ++port)
            EXPECT_EQ(channel.in8(port), 0x00) << c.name << " port " << port;
        EXPECT_EQ(channel.in8(kPortStatusCommand), 0x00) << c.name;
        EXPECT_EQ(channel.in16(kPortData), 0x0000) << c.name;
    }
}

TEST(AtaChannel, AtapiDeviceAbortsIdentifyWithAbrtAndShowsItsSignature)
{
    AtaChannel channel(disk(test::disk_words(1, 1, 1)), atapi());
    channel.out8(kPortDevice, 0xB0);
    // Puts arbitrary values in sector count and LBA low so the test can see the abort replace them
    // with the signature.
    channel.out8(kPortSectorCount, 0x80);
    channel.out8(kPortLbaLow, 0x7F);
    // Before any command the ATAPI unit shows the same status a disk shows after a completed
    // recalibrate.
    EXPECT_EQ(channel.in8(kPortStatusCommand), 0x50);
    channel.out8(kPortStatusCommand, kCommandIdentify);
    // 0x41 is the abort status, the same value expected for the unknown command in the next test.
    EXPECT_EQ(channel.in8(kPortStatusCommand), 0x41);
    EXPECT_EQ(channel.in8(kPortError), kErrorAbort);
    // The whole signature, as QEMU's CD-ROM leaves it: 01 01 14 EB.
    EXPECT_EQ(channel.in8(kPortSectorCount), kAtapiSignatureCount);
    EXPECT_EQ(channel.in8(kPortLbaLow), kAtapiSignatureLow);
    EXPECT_EQ(channel.in8(kPortLbaMid), kAtapiSignatureMid);
    EXPECT_EQ(channel.in8(kPortLbaHigh), kAtapiSignatureHigh);
    // IDENTIFY PACKET DEVICE is what such a unit answers.
    channel.out8(kPortStatusCommand, kCommandIdentifyPacket);
    // The packet command is accepted: the status is not the abort value and the error register is
    // clear.
    EXPECT_EQ(channel.in8(kPortStatusCommand), 0x58);
    EXPECT_EQ(channel.in8(kPortError), 0);
}

TEST(AtaChannel, UnknownCommandIsAbortedAndRecalibrateNeverReachesTheSource)
{
    auto source = std::make_unique<ScriptedSource>();
    auto* seen = source.get();
    // The raw pointer is taken before ownership moves into the channel, so the test can read and
    // steer the source later. It stays valid while channel lives.
    AtaChannel channel({ AtaDeviceKind::Disk, std::move(source), 0 }, {});
    channel.out8(kPortDevice, 0xA0);
    channel.out8(kPortStatusCommand, kCommandRecalibrate);
    EXPECT_EQ(channel.in8(kPortStatusCommand), 0x50);
    // Recalibrate completes with the idle status without asking the source for a block.
    EXPECT_EQ(seen->calls, 0);
    channel.out8(kPortStatusCommand, 0x20);  // READ SECTORS: not in the model
    EXPECT_EQ(channel.in8(kPortStatusCommand), 0x41);
    EXPECT_EQ(channel.in8(kPortError), kErrorAbort);
    // Every IDENTIFY asks the source afresh; a source that fails makes the unit abort.
    channel.out8(kPortStatusCommand, kCommandIdentify);
    // Reads all 256 words so the first transfer is finished before the next IDENTIFY.
    for (int word = 0; word < 256; ++word)
        channel.in16(kPortData);
    seen->fail = true;
    channel.out8(kPortStatusCommand, kCommandIdentify);
    // One call per IDENTIFY; the recalibrate and the unknown command made none.
    EXPECT_EQ(seen->calls, 2);
    EXPECT_EQ(channel.in8(kPortStatusCommand), 0x41);
}

// The whole probe against the emulated PC, with the real drives' dumps.
class EmulatedProbe : public testing::Test {
protected:
    // DiskParams is a global that GetDriveData fills, so it is cleared before and after each test
    // to keep results from leaking between tests.
    void SetUp() override { DiskParams = {}; }
    void TearDown() override { DiskParams = {}; }

    // Reads a dump from the source tree. A read failure is recorded as a test failure and a
    // value-initialised block is returned so the test can go on.
    static IdentifyBlock dump(const char* name)
    {
        auto words = read_identify_dump(std::string(QUORBEL_SOURCE_DIR "/tests/data/identify/") + name);
        EXPECT_TRUE(words) << words.error().message;
        return words.value_or(IdentifyBlock {});
    }
    IdentifyBlock m_drive_info {};
};

TEST_F(EmulatedProbe, BothDrivesOfRealDumpsAreDecoded)
{
    EmulatedAt at;
    // The master stays busy for 40 status reads, so the probe must poll. The expected models show
    // that drive C reads the master and drive D the slave.
    at.attach(std::make_unique<AtaChannel>(disk(dump("wdc-ac22100h.txt"), 40), disk(dump("seagate-st3160023as.txt"))));
    ScopedPortBus installed(at);

    drive::GetDriveData('C', m_drive_info);
    ASSERT_EQ(DiskParams.dataValid, 1);
    EXPECT_EQ(std::string(DiskParams.controllerModel, 12), "WDC AC22100H");
    EXPECT_EQ(DiskParams.cylinders, 4092);

    drive::GetDriveData('D', m_drive_info);
    ASSERT_EQ(DiskParams.dataValid, 1);
    EXPECT_EQ(std::string(DiskParams.controllerModel, 11), "ST3160023AS");
    // The serial is compared as a whole C string, trailing space padding included.
    EXPECT_EQ(std::string(DiskParams.serialNumber), "3JS2KSL3            ");
    EXPECT_EQ(DiskParams.bufferSectors, 16384);
}

TEST_F(EmulatedProbe, DevicesThatGiveNoBlockFail)
{
    struct Case {
        const char* name;
        std::function<void(EmulatedAt&)> build;
        char drive;
    };
    // In every case the unit behind the named drive gives no usable identify block, so
    // GetDriveData must clear dataValid.
    const Case cases[] = {
        { "absent slave", [](EmulatedAt& at) { at.attach(std::make_unique<AtaChannel>(disk(test::disk_words(1, 1, 1)), AtaDeviceSetup {})); }, 'D' },
        { "empty channel", [](EmulatedAt& at) { at.attach(std::make_unique<AtaChannel>(AtaDeviceSetup {}, AtaDeviceSetup {})); }, 'C' },
        { "ATAPI master", [](EmulatedAt& at) { at.attach(std::make_unique<AtaChannel>(atapi(), AtaDeviceSetup {})); }, 'C' },
        { "busy beyond the bound", [](EmulatedAt& at) { at.attach(std::make_unique<AtaChannel>(disk(test::disk_words(1, 1, 1), 65535), AtaDeviceSetup {})); }, 'C' },
        { "no controller: floating 0xFF", [](EmulatedAt&) { }, 'C' },
    };
    for (auto& c : cases) {
        EmulatedAt at;
        c.build(at);
        ScopedPortBus installed(at);
        // dataValid starts at 1 so that a probe which returns without clearing it fails the case.
        DiskParams.dataValid = 1;
        drive::GetDriveData(c.drive, m_drive_info);
        EXPECT_EQ(DiskParams.dataValid, 0) << c.name;
    }
}

TEST_F(EmulatedProbe, BusyJustWithinTheBoundSucceeds)
{
    EmulatedAt at;
    at.attach(std::make_unique<AtaChannel>(disk(test::disk_words(615, 4, 17), 65534), AtaDeviceSetup {}));
    ScopedPortBus installed(at);
    drive::GetDriveData('C', m_drive_info);
    EXPECT_EQ(DiskParams.dataValid, 1);
    // 41,820 is 615 × 4 × 17, the product of the three disk_words arguments.
    EXPECT_EQ(DiskParams.sectorsTotal, 41'820u);
}

// The channel as a profile builds it.
TEST(AtaSetup, ProfileDrivesAtapiAndMissingControllerAreAttached)
{
    // The folder name carries the process id so parallel test processes do not share it.
    auto folder = std::filesystem::path(testing::TempDir()) / ("ata-setup-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(QUORBEL_SOURCE_DIR "/tests/data/identify/wdc-ac22100h.txt", folder / "c.txt",
        std::filesystem::copy_options::overwrite_existing);
    struct Case {
        const char* text;
        std::uint8_t master_status;
    };
    // Each profile text comes with the master status expected right after IDENTIFY. An identify
    // file gives the disk's transfer status, type atapi gives the abort status, an empty profile
    // gives an absent master (0x00), and controller none gives a floating bus (0xFF).
    const Case cases[] = {
        { "[drive.C]\nidentify = \"c.txt\"\n", 0x58 },
        { "[drive.C]\nidentify = \"c.txt\"\ntype = \"atapi\"\n", 0x41 },
        { "", 0x00 },
        { "[ata]\ncontroller = \"none\"\n[drive.C]\nidentify = \"c.txt\"\n", 0xFF },
    };
    for (auto& c : cases) {
        // Identify paths such as c.txt are resolved against the folder of this profile path, as
        // the error message below shows.
        auto profile = parse_machine_profile(c.text, folder / "m.toml");
        ASSERT_TRUE(profile) << profile.error().message;
        EmulatedAt at;
        std::vector<std::string> notes;
        ASSERT_TRUE(attach_ata_channel(at, &*profile, MachineOptions {}, notes));
        at.out8(kPortDevice, 0xA0);
        at.out8(kPortStatusCommand, kCommandIdentify);
        EXPECT_EQ(at.in8(kPortStatusCommand), c.master_status) << c.text;
        // Every attach leaves at least one note, even for an empty profile.
        EXPECT_FALSE(notes.empty());
    }
    auto broken = parse_machine_profile("\n[drive.D]\nidentify = \"missing.txt\"\n", folder / "m.toml");
    ASSERT_TRUE(broken);
    EmulatedAt at;
    std::vector<std::string> notes;
    auto attached = attach_ata_channel(at, &*broken, MachineOptions {}, notes);
    ASSERT_FALSE(attached);
    // The message names the profile, the line, the drive and the key. It then gives the missing
    // file resolved against the profile's folder, followed by the system error text.
    EXPECT_EQ(attached.error().message, (folder / "m.toml").string() + ":2: drive.D identify: "
        + (folder / "missing.txt").string() + ": No such file or directory");
    std::filesystem::remove_all(folder);
}

TEST(AtaSetup, UnopenableDeviceMakesTheDriveAbsentAndSaysWhy)
{
    MachineOptions options;
    // /dev/null opens but fails the SG_IO request. Each drive then comes out absent with its own
    // note instead of failing the attach.
    options.drive_c = "/dev/null";
    options.drive_d = "/dev/null";
    EmulatedAt at;
    std::vector<std::string> notes;
    ASSERT_TRUE(attach_ata_channel(at, nullptr, options, notes));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0].starts_with("drive C: absent: /dev/null: SG_IO")) << notes[0];
    EXPECT_TRUE(notes[1].starts_with("drive D: absent: /dev/null: SG_IO")) << notes[1];
    at.out8(kPortDevice, 0xA0);
    // An absent master reads status 0x00, as in AbsentUnitsReadZeroAndIgnoreCommands.
    EXPECT_EQ(at.in8(kPortStatusCommand), 0x00);
}

TEST(AtaSetup, ANamedDeviceThatDoesNotExistIsABadOptionNamingIt)
{
    struct Case {
        const char* drive_c;
        const char* drive_d;
        const char* message;
    };
    // A path that cannot be opened at all is a BadInput error naming the option and the system
    // error. The second case gets ENOTDIR by treating /dev/null as a folder.
    for (auto [c, d, message] : { Case { "/nonexistent/disk", "/dev/null", "--drive-c /nonexistent/disk: No such file or directory" },
             Case { "/dev/null", "/dev/null/sdx", "--drive-d /dev/null/sdx: Not a directory" } }) {
        MachineOptions options;
        options.drive_c = c;
        options.drive_d = d;
        EmulatedAt at;
        std::vector<std::string> notes;
        auto attached = attach_ata_channel(at, nullptr, options, notes);
        ASSERT_FALSE(attached) << c << " " << d;
        EXPECT_EQ(attached.error().message, message);
        EXPECT_EQ(attached.error().kind, ErrorKind::BadInput);
    }
}

}
}
