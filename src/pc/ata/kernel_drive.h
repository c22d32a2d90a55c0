#pragma once
// A real disk read through the kernel: IDENTIFY DEVICE through SG_IO with an ATA
// PASS-THROUGH (16) command, falling back to HDIO_GET_IDENTITY.

#include "pc/ata/identify_source.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorbel::pc {

/// How the drive data of a kernel-backed disk is fetched.
enum class KernelIdentify {
    Auto,         // SG_IO ATA PASS-THROUGH, falling back to HDIO_GET_IDENTITY
    HdioOnly,     // HDIO_GET_IDENTITY alone (to test the fallback)
};


/// The 16 command bytes of ATA PASS-THROUGH (16) carrying IDENTIFY DEVICE (0xEC): PIO data-in,
/// one 512-byte block to the host, the length taken from the sector count field.
std::array<std::uint8_t, 16> identify_pass_through_cdb();

/// What an SG_IO call gave back, as plain values so that the parsing can be tested without a
/// disk.
struct PassThroughAnswer {
    std::uint8_t scsi_status { 0 };       // sg_io_hdr.status
    std::uint16_t host_status { 0 };
    std::uint16_t driver_status { 0 };
    std::span<const std::uint8_t> sense;  // the sb_len_wr bytes written
    int residual { 0 };                   // bytes not transferred
    std::span<const std::uint8_t> data;   // the 512-byte buffer
};

/// The 256 words of a pass-through answer (little-endian, as the data port delivers them), or
/// an error naming `device` and what the answer says.
Result<IdentifyBlock> parse_pass_through_answer(const PassThroughAnswer& answer, const std::string& device);

/// HDIO_GET_IDENTITY returns the serial (10-19), firmware (23-26) and model (27-46) words with
/// their bytes exchanged against the raw block; exchange them back.
void restore_hdio_text_words(IdentifyBlock& words);

/// The kernel's ATA disks in the order of their positions, as device paths: sd disks by SCSI
/// address (primary master 0:0:0:0 first, whatever name it got), hd disks and disks without an
/// address by name (sda before sdb before sdaa). An ATA disk is an sd device whose vendor is
/// "ATA" (libata), or an hd device with disk media.
std::vector<std::string> list_ata_disks(const std::filesystem::path& sys_block = "/sys/block");

/// The disks shown as drives C and D where the command line names none: the listed disks in
/// order, C first, each used once, leaving out a disk that the command line gave to the other
/// drive (compared by the file it resolves to).
std::array<std::optional<std::string>, 2> default_disks(const std::vector<std::string>& listed,
    const std::optional<std::string>& drive_c, const std::optional<std::string>& drive_d);

/// The bus a disk hangs on, as far as it decides what the disk can answer.
enum class DiskBus { Unknown, Ata, Scsi, Nvme, Usb };

struct DiskKind {
    DiskBus bus { DiskBus::Unknown };
    std::string text;   // "an NVMe disk (QEMU NVMe Ctrl)"; empty for DiskBus::Unknown
};

/// What kind of disk the block device at `sysfs_device` is (its folder in the kernel's device
/// tree, as /sys/dev/block/MAJOR:MINOR resolves), told by the buses on its path, with the vendor
/// and model the kernel has for it. Unknown for anything else (a virtio or loop device, no folder).
DiskKind describe_sysfs_disk(const std::filesystem::path& sysfs_device);

/// describe_sysfs_disk() of the block device `device` (a /dev path); Unknown when `device` is no
/// block device or sysfs does not know it.
DiskKind describe_block_device(const std::string& device, const std::filesystem::path& sys = "/sys");

class KernelDrive final : public IdentifySource {
public:
    /// Open `device` and ask it once; an error (cannot open, not ATA) says why, naming it and,
    /// for a disk that does not answer, what kind of disk it is (an NVMe disk, a USB disk).
    static Result<std::unique_ptr<KernelDrive>> open(const std::string& device, KernelIdentify mode);
    ~KernelDrive() override;
    KernelDrive(const KernelDrive&) = delete;
    KernelDrive& operator=(const KernelDrive&) = delete;

    Result<IdentifyBlock> identify() override;
    /// Which request answered the first time: "SG_IO ATA PASS-THROUGH" or "HDIO_GET_IDENTITY".
    const std::string& method() const { return m_method; }

private:
    KernelDrive(std::string device, int fd, KernelIdentify mode) : m_device(std::move(device)), m_fd(fd), m_mode(mode) { }
    Result<IdentifyBlock> identify_sg_io();
    Result<IdentifyBlock> identify_hdio();

    std::string m_device;
    int m_fd;
    KernelIdentify m_mode;
    std::string m_method;
};

}
