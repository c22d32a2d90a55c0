/*
 * Checks the kernel-facing ATA helpers: the fixed identify pass-through command, turning an SG_IO
 * answer into 16-bit words with one message per kind of failure, swapping HDIO_GET_IDENTITY text
 * words back to raw order, listing and ordering ATA disks from a sysfs-like tree, describing a
 * disk's bus, opening a drive with its fallback, and choosing default disks for C and D. The sysfs
 * tests build folder trees under the test temp folder, named by process id, and remove them before
 * and after so a tree left by a crashed run cannot change the results.
 */
#include "pc/ata/kernel_drive.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorbel::pc {
namespace {

TEST(KernelDrive, PassThroughCdbAsksForIdentifyDevice)
{
    // The whole 16-byte command block is compared at once, so a change to any single byte that
    // identify_pass_through_cdb builds fails here.
    const std::array<std::uint8_t, 16> expected = { 0x85, 0x08, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEC, 0x00 };
    EXPECT_EQ(identify_pass_through_cdb(), expected);
}

class PassThroughAnswerTest : public testing::Test {
protected:
    // Every test starts from one good answer: a full 512-byte buffer with two nonzero words, so it
    // is not taken as empty, and otherwise the defaults of PassThroughAnswer, which the first test
    // shows to be a good answer.
    void SetUp() override
    {
        // Word 0 = 0x0040, word 27 = "QE" as the data port delivers it (high byte first).
        m_data[0] = 0x40;
        // Bytes 54 and 55 make word 27: read little-endian, 'E' (0x45) is the low byte and 'Q'
        // (0x51) the high one, giving the 0x5145 checked below.
        m_data[54] = 'E';
        m_data[55] = 'Q';
        m_answer.data = m_data;
    }
    std::array<std::uint8_t, 512> m_data {};
    PassThroughAnswer m_answer;
};

TEST_F(PassThroughAnswerTest, GoodAnswerGivesLittleEndianWords)
{
    auto words = parse_pass_through_answer(m_answer, "/dev/sda");
    ASSERT_TRUE(words) << words.error().message;
    EXPECT_EQ((*words)[0], 0x0040);
    EXPECT_EQ((*words)[27], 0x5145);
    // A recovered-error sense (as with CK_COND) is still a good answer.
    const std::uint8_t recovered[] = { 0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 0 };
    // Only the sense and the driver status change here: with this sense, driver status 0x08 must
    // not count as a failure, whereas driver status 0x06 on its own is one in the next test.
    m_answer.sense = recovered;
    m_answer.driver_status = 0x08;
    EXPECT_TRUE(parse_pass_through_answer(m_answer, "/dev/sda"));
}

TEST_F(PassThroughAnswerTest, FailuresSayWhatTheAnswerSays)
{
    // Each sense block reaches a different message, and the expected texts show which bytes are
    // reported: for medium, byte 2 gives sense key 0x03 and bytes 12 and 13 give ASC/ASCQ
    // 0x11/0x04.
    const std::uint8_t illegal[] = { 0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00 };
    // The ATA error 0x04 in the expected message is byte 11 of this block.
    const std::uint8_t aborted[] = { 0x72, 0x0B, 0x00, 0x00, 0, 0, 0, 14, 0x09, 12, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x51, 0 };
    const std::uint8_t medium[] = { 0x70, 0, 0x03, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x11, 0x04 };
    struct Case {
        std::function<void(PassThroughAnswer&)> change;
        std::string message;
    };
    const std::string prefix = "/dev/sdb: SG_IO ATA PASS-THROUGH: ";
    // Each case changes one field of a copy of the good answer; the message holds only the part
    // after the shared prefix, which names the device passed in and the ioctl.
    const Case cases[] = {
        { [&](auto& a) { a.sense = illegal; a.scsi_status = 2; }, "refused (not an ATA disk)" },
        { [&](auto& a) { a.sense = aborted; a.scsi_status = 2; }, "IDENTIFY DEVICE aborted (ATA error 0x04)" },
        { [&](auto& a) { a.sense = medium; a.scsi_status = 2; }, "sense key 0x03, ASC/ASCQ 0x11/0x04" },
        { [](auto& a) { a.scsi_status = 0x18; }, "SCSI status 0x18" },
        { [](auto& a) { a.host_status = 0x01; }, "host status 0x01" },
        { [](auto& a) { a.driver_status = 0x06; }, "driver status 0x06" },
        { [](auto& a) { a.residual = 512; }, "short transfer: 0 of 512 bytes" },
        { [](auto& a) { a.data = a.data.first(256); }, "256-byte buffer, expected 512" },
    };
    for (auto& c : cases) {
        // A fresh copy for each case, so no change leaks into the next case; m_answer itself is
        // changed only after the loop.
        PassThroughAnswer answer = m_answer;
        c.change(answer);
        auto words = parse_pass_through_answer(answer, "/dev/sdb");
        ASSERT_FALSE(words) << c.message;
        EXPECT_EQ(words.error().message, prefix + c.message);
    }
    // An all-zero block is refused even though every status is clean; it is a separate case
    // because it replaces the data rather than a status.
    std::array<std::uint8_t, 512> zeros {};
    m_answer.data = zeros;
    auto words = parse_pass_through_answer(m_answer, "/dev/sdb");
    ASSERT_FALSE(words);
    EXPECT_EQ(words.error().message, prefix + "answered with an empty block");
}

TEST(KernelDrive, HdioTextWordsAreExchangedBackToTheRawBlock)
{
    // As HDIO_GET_IDENTITY delivers it: "QEMU HARDDISK" reads directly at byte 54.
    IdentifyBlock hdio {};
    hdio[0] = 0x0040;
    hdio[20] = 0x0003;
    const char model[] = "QEMU HARDDISK   ";
    // Byte 2i of the text goes into the low half of word 27+i, so on a little-endian host the text
    // reads straight through in memory; the restore must swap each word so that 'Q' becomes the
    // high byte and 'E' the low one.
    for (int index = 0; index < 8; ++index)
        hdio[27 + index] = static_cast<std::uint16_t>(static_cast<unsigned char>(model[2 * index]) | (model[2 * index + 1] << 8));
    // Single words at 10 and 23 show that the swap covers the other two text areas as well as the
    // model.
    hdio[10] = 'Q' | ('M' << 8);
    hdio[23] = '2' | ('.' << 8);
    // A high byte is set so that a wrong swap shows: 0x8010 would become 0x1080.
    hdio[47] = 0x8010;
    restore_hdio_text_words(hdio);
    EXPECT_EQ(hdio[27], ('Q' << 8) | 'E');
    EXPECT_EQ(hdio[28], ('M' << 8) | 'U');
    EXPECT_EQ(hdio[10], ('Q' << 8) | 'M');
    EXPECT_EQ(hdio[23], ('2' << 8) | '.');
    // Words outside the three areas stay as they are.
    EXPECT_EQ(hdio[0], 0x0040);
    EXPECT_EQ(hdio[20], 0x0003);
    EXPECT_EQ(hdio[47], 0x8010);
}

TEST(KernelDrive, AtaDisksAreListedInTheKernelsOrder)
{
    // A folder name per process keeps parallel runs apart, and remove_all first clears a tree left
    // by an earlier crash.
    auto root = std::filesystem::path(testing::TempDir()) / ("sys-block-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    auto add = [&](const std::string& name, const std::string& file, const std::string& text) {
        std::filesystem::create_directories(root / name / "device");
        std::ofstream(root / name / "device" / file) << text;
    };
    // The disks are added out of order, so the expected order must come from sorting, not from
    // creation or directory order.
    add("sdaa", "vendor", "ATA     \n");
    add("sdb", "vendor", "ATA     \n");
    // A vendor other than ATA keeps sdc out; the other vendor lines still match, so the trailing
    // spaces and the newline must be ignored.
    add("sdc", "vendor", "Kingston\n");   // a USB stick
    add("sda", "vendor", "ATA     \n");
    // hd disks are judged by their media file instead: "disk" is listed and "cdrom" is not.
    add("hda", "media", "disk\n");
    add("hdc", "media", "cdrom\n");
    // Folders without a device subfolder are skipped.
    std::filesystem::create_directories(root / "nvme0n1");
    std::filesystem::create_directories(root / "loop0");
    // hd comes before sd, and within sd shorter names come first, so sdb precedes sdaa rather than
    // sorting as plain text.
    EXPECT_EQ(list_ata_disks(root), (std::vector<std::string> { "/dev/hda", "/dev/sda", "/dev/sdb", "/dev/sdaa" }));
    // A root that does not exist gives an empty list, not an error.
    EXPECT_TRUE(list_ata_disks(root / "missing").empty());
    std::filesystem::remove_all(root);
}

TEST(KernelDrive, AtaDisksGoByScsiAddressNotByName)
{
    // The master's probe finished last, so it became sdb: it must still come first. Two ports
    // (hosts 0 and 1), hosts 10 and 2 compared as numbers.
    auto root = std::filesystem::path(testing::TempDir()) / ("sys-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    // Each block folder gets a device link to a folder named by its address, so the order can be
    // read from the link target and not from the name.
    auto add = [&](const std::string& name, const std::string& address) {
        auto device = root / "devices" / ("host-" + address) / address;
        std::filesystem::create_directories(device);
        std::ofstream(device / "vendor") << "ATA     \n";
        std::filesystem::create_directories(root / "block" / name);
        std::filesystem::create_directory_symlink(device, root / "block" / name / "device");
    };
    // The names disagree with the addresses: sda has the higher address 0:0:1:0 and sdb the lower
    // 0:0:0:0, so sorting by name would give the wrong order.
    add("sda", "0:0:1:0");
    add("sdb", "0:0:0:0");
    add("sdc", "10:0:0:0");
    add("sdd", "2:0:0:0");
    // Hosts compare as numbers, 0, 0, 2, 10; compared as text "10" would sort before "2" and sdc
    // would come before sdd.
    EXPECT_EQ(list_ata_disks(root / "block"),
        (std::vector<std::string> { "/dev/sdb", "/dev/sda", "/dev/sdd", "/dev/sdc" }));
    std::filesystem::remove_all(root);
}

TEST(KernelDrive, DiskKindComesFromTheBusesOnItsSysfsPath)
{
    // Folders as the kernel lays them out on QEMU's q35 PC (AHCI, NVMe, USB on xHCI) and with
    // virtio; "device" links to the folder that holds vendor and model.
    auto root = std::filesystem::path(testing::TempDir()) / ("sys-kind-" + std::to_string(getpid()));
    struct Case {
        std::string folder;        // the block device's folder under root
        std::string device;        // where the device link in `folder` points, under root ("": no link)
        std::string vendor;        // "": no vendor file
        std::string model;
        DiskBus bus;
        std::string text;
    };
    // Each path leads from the PCI root to the device, and the expected bus for each one is
    // checked in the case list below.
    const std::string ahci = "devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0";
    const std::string usb = "devices/pci0000:00/0000:00:02.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
    const std::string nvme = "devices/pci0000:00/0000:00:01.0/nvme/nvme0";
    const std::string scsi = "devices/pci0000:00/0000:00:03.0/virtio0/host2/target2:0:0/2:0:0:0";
    std::filesystem::remove_all(root);
    for (const auto& [folder, device, vendor, model, bus, text] : {
             Case { ahci + "/block/sdb", ahci, "ATA     ", "QEMU HARDDISK   ", DiskBus::Ata, "an ATA disk (ATA QEMU HARDDISK)" },
             Case { nvme + "/nvme0n1", nvme, "", "QEMU NVMe Ctrl                          ", DiskBus::Nvme, "an NVMe disk (QEMU NVMe Ctrl)" },
             Case { usb + "/block/sdc", usb, "QEMU    ", "QEMU HARDDISK   ", DiskBus::Usb, "a USB disk (QEMU QEMU HARDDISK)" },
             Case { scsi + "/block/sda", scsi, "QEMU    ", "QEMU HARDDISK   ", DiskBus::Scsi, "a SCSI disk (QEMU QEMU HARDDISK)" },
             Case { "devices/pci0000:00/0000:00:04.0/virtio1/block/vda", "", "", "", DiskBus::Unknown, "" },
             Case { "devices/virtual/block/loop0", "", "", "", DiskBus::Unknown, "" },
             // Names that only look like buses.
             Case { "devices/virtual/usbmon/atari/hosts/block/sdz", "", "", "", DiskBus::Unknown, "" },
         }) {
        std::filesystem::create_directories(root / folder);
        if (!device.empty()) {
            std::filesystem::create_directories(root / device);
            std::filesystem::create_directory_symlink(root / device, root / folder / "device");
            if (!vendor.empty())
                std::ofstream(root / device / "vendor") << vendor << "\n";
            std::ofstream(root / device / "model") << model << "\n";
        }
        // Vendor and model lose their trailing spaces and are joined by one space; NVMe has no
        // vendor file, so only its model shows, and a case without a device link gives Unknown
        // with empty text.
        DiskKind kind = describe_sysfs_disk(root / folder);
        EXPECT_EQ(kind.bus, bus) << folder;
        EXPECT_EQ(kind.text, text) << folder;
    }
    // A partition has no device link of its own: its disk's names are used.
    std::filesystem::create_directories(root / usb / "block" / "sdc" / "sdc1");
    // sdc1 has no device link, so the names come from its parent folder sdc.
    EXPECT_EQ(describe_sysfs_disk(root / usb / "block" / "sdc" / "sdc1").text, "a USB disk (QEMU QEMU HARDDISK)");
    // A folder that does not exist gives Unknown rather than an error.
    EXPECT_EQ(describe_sysfs_disk(root / "devices" / "missing").bus, DiskBus::Unknown);
    std::filesystem::remove_all(root);
    // A character device is no disk at all.
    EXPECT_EQ(describe_block_device("/dev/null").bus, DiskBus::Unknown);
    EXPECT_EQ(describe_block_device("/dev/no-such-disk").bus, DiskBus::Unknown);
}

TEST(KernelDrive, DeviceThatDoesNotSpeakAtaIsRefusedWithBothReasons)
{
    // Auto tries SG_IO and then HDIO_GET_IDENTITY; when both fail the message holds both reasons,
    // SG_IO's first, joined by "; ".
    auto drive = KernelDrive::open("/dev/null", KernelIdentify::Auto);
    ASSERT_FALSE(drive);
    EXPECT_TRUE(drive.error().message.starts_with("/dev/null: SG_IO: ")) << drive.error().message;
    EXPECT_NE(drive.error().message.find("; /dev/null: HDIO_GET_IDENTITY: "), std::string::npos) << drive.error().message;
    // HdioOnly never tries SG_IO, so the message starts with the HDIO reason.
    auto hdio = KernelDrive::open("/dev/null", KernelIdentify::HdioOnly);
    ASSERT_FALSE(hdio);
    EXPECT_TRUE(hdio.error().message.starts_with("/dev/null: HDIO_GET_IDENTITY: ")) << hdio.error().message;
}

}
}

namespace quorbel::pc {
namespace {

TEST(KernelDrive, DefaultDisksSkipADiskTheCommandLineGaveToTheOtherDrive)
{
    using Disks = std::array<std::optional<std::string>, 2>;
    const std::vector<std::string> two { "/dev/sda", "/dev/sdb" };
    struct Case {
        std::optional<std::string> drive_c;
        std::optional<std::string> drive_d;
        std::vector<std::string> listed;
        Disks expected;
    };
    // Listed disks fill C and D in order, skipping any path the command line gave to either drive,
    // and a drive named on the command line gets nullopt. For example, with C as /dev/sdb, D takes
    // /dev/sda; with C as /dev/nvme0n1, which is not listed, D takes the first listed disk.
    for (const auto& [drive_c, drive_d, listed, expected] : {
             Case { {}, {}, two, { "/dev/sda", "/dev/sdb" } },
             Case { {}, {}, { "/dev/sda" }, { "/dev/sda", std::nullopt } },
             Case { {}, {}, {}, { std::nullopt, std::nullopt } },
             Case { "/dev/sda", {}, two, { std::nullopt, "/dev/sdb" } },
             // The master chosen as C by hand must not show up again as D.
             Case { "/dev/sdb", {}, two, { std::nullopt, "/dev/sda" } },
             Case { {}, "/dev/sda", two, { "/dev/sdb", std::nullopt } },
             Case { "/dev/sdb", {}, { "/dev/sdb" }, { std::nullopt, std::nullopt } },
             Case { "/dev/nvme0n1", {}, two, { std::nullopt, "/dev/sda" } },
         }) {
        // An unset drive prints as "-" so that a failure names its case.
        EXPECT_EQ(default_disks(listed, drive_c, drive_d), expected)
            << drive_c.value_or("-") << " " << drive_d.value_or("-");
    }
}

}
}
