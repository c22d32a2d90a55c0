/*
 * Fetches a real disk's 256 identify words through the kernel and finds the disks to use.
 * KernelDrive::open opens the device node and asks once. identify() sends SG_IO with the ATA
 * PASS-THROUGH (16) command block from identify_pass_through_cdb and has parse_pass_through_answer
 * check and decode the reply; if that fails it falls back to HDIO_GET_IDENTITY, whose text words
 * are swapped back, and HdioOnly mode goes straight to the fallback. Separately, list_ata_disks
 * walks the sysfs block folders for ATA disks in position order, and default_disks hands unclaimed
 * ones to drives C and D.
 */
#include "pc/ata/kernel_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <linux/hdreg.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <unistd.h>

namespace quorbel::pc {

namespace {

constexpr std::size_t kBlockBytes = 512;

// ATA PASS-THROUGH (16), SAT-2.
constexpr std::uint8_t kOpcodeAtaPassThrough16 = 0x85;
// The protocol field sits in bits 4-1 of byte 1, so it is shifted left by one when stored: 4 << 1
// gives 0x08.
constexpr std::uint8_t kProtocolPioDataIn = 4;            // byte 1, bits 4-1
constexpr std::uint8_t kTransferToHost = 0x08;            // byte 2: T_DIR
constexpr std::uint8_t kTransferInBlocks = 0x04;          // byte 2: BYT_BLOK
constexpr std::uint8_t kLengthInSectorCount = 0x02;       // byte 2: T_LENGTH = sector count
constexpr std::uint8_t kAtaIdentifyDevice = 0xEC;

// SCSI sense keys that matter here.
constexpr std::uint8_t kSenseNoSense = 0x0;
constexpr std::uint8_t kSenseRecovered = 0x1;
constexpr std::uint8_t kSenseIllegalRequest = 0x5;
constexpr std::uint8_t kSenseAbortedCommand = 0xB;

// Only this bit is masked out of driver_status, so 0x08 alone passes while 0x28 still fails as
// 0x20.
constexpr std::uint16_t kDriverSense = 0x08;              // sense data is valid: not a failure
constexpr unsigned kTimeoutMilliseconds = 10'000;

// The value is masked to one byte, so "0xFF" plus the terminator always fits the 8-byte buffer; a
// 16-bit host status of 0x0107 prints as 0x07.
std::string hex_byte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

/// Sense key, and the ATA error register when a descriptor carries it.
struct SenseFacts {
    std::uint8_t key { 0 };
    std::uint8_t asc { 0 };
    std::uint8_t ascq { 0 };
    // -1 means no ATA Status Return descriptor was found.
    int ata_error { -1 };
};

SenseFacts read_sense(std::span<const std::uint8_t> sense)
{
    SenseFacts facts;
    if (sense.empty())
        return facts;
    // The low seven bits are the response code. A code other than 0x70-0x73, or sense that is too
    // short, leaves key 0, which the caller treats as no sense.
    std::uint8_t code = sense[0] & 0x7F;
    if ((code == 0x70 || code == 0x71) && sense.size() >= 14) {
        facts.key = sense[2] & 0x0F;
        facts.asc = sense[12];
        facts.ascq = sense[13];
    } else if ((code == 0x72 || code == 0x73) && sense.size() >= 8) {
        facts.key = sense[1] & 0x0F;
        facts.asc = sense[2];
        facts.ascq = sense[3];
        // Walk the descriptors for the ATA Status Return descriptor (type 0x09).
        std::size_t length = std::min<std::size_t>(sense.size(), 8u + sense[7]);
        for (std::size_t at = 8; at + 1 < length;) {
            std::uint8_t type = sense[at];
            std::size_t size = 2u + sense[at + 1];
            if (type == 0x09 && at + 3 < length)
                facts.ata_error = sense[at + 3];
            at += size;
        }
    }
    return facts;
}

}

std::array<std::uint8_t, 16> identify_pass_through_cdb()
{
    std::array<std::uint8_t, 16> cdb {};
    cdb[0] = kOpcodeAtaPassThrough16;
    cdb[1] = kProtocolPioDataIn << 1;
    // 0x08 | 0x04 | 0x02 = 0x0E: data flows to the host, the length is counted in blocks, and the
    // block count is taken from the sector count in byte 6.
    cdb[2] = kTransferToHost | kTransferInBlocks | kLengthInSectorCount;
    cdb[6] = 1;                        // sector count: one block
    cdb[14] = kAtaIdentifyDevice;      // command
    return cdb;
}

// Transport failures (host, driver) are checked first, then the sense key, then a bare SCSI
// status, and only then the buffer. Sense keys 0 and 1 fall through to the data checks.
Result<IdentifyBlock> parse_pass_through_answer(const PassThroughAnswer& answer, const std::string& device)
{
    std::string what = device + ": SG_IO ATA PASS-THROUGH: ";
    if (answer.host_status != 0)
        return plain_error(what + "host status " + hex_byte(answer.host_status));
    if ((answer.driver_status & ~kDriverSense) != 0)
        return plain_error(what + "driver status " + hex_byte(answer.driver_status));

    SenseFacts sense = read_sense(answer.sense);
    if (sense.key == kSenseIllegalRequest)
        return plain_error(what + "refused (not an ATA disk)");
    if (sense.key == kSenseAbortedCommand) {
        std::string error = sense.ata_error >= 0 ? " (ATA error " + hex_byte(static_cast<unsigned>(sense.ata_error)) + ")" : "";
        return plain_error(what + "IDENTIFY DEVICE aborted" + error);
    }
    if (sense.key != kSenseNoSense && sense.key != kSenseRecovered)
        return plain_error(what + "sense key " + hex_byte(sense.key) + ", ASC/ASCQ " + hex_byte(sense.asc)
            + "/" + hex_byte(sense.ascq));
    // A nonzero status that came with sense was already judged by its key above; without sense,
    // the status is all there is to go on.
    if (answer.scsi_status != 0 && answer.sense.empty())
        return plain_error(what + "SCSI status " + hex_byte(answer.scsi_status));

    if (answer.data.size() != kBlockBytes)
        return plain_error(what + std::to_string(answer.data.size()) + "-byte buffer, expected 512");
    // The transferred count is 512 minus the residual: a residual of 12 reports "500 of 512
    // bytes".
    if (answer.residual != 0)
        return plain_error(what + "short transfer: " + std::to_string(static_cast<int>(kBlockBytes) - answer.residual)
            + " of 512 bytes");
    // identify_sg_io zeroes the buffer first, so a device that reports success without filling it
    // lands here.
    if (std::all_of(answer.data.begin(), answer.data.end(), [](std::uint8_t byte) { return byte == 0; }))
        return plain_error(what + "answered with an empty block");

    IdentifyBlock words;
    // The words are little-endian: bytes 0x41, 0x00 give 0x0041.
    for (std::size_t index = 0; index < words.size(); ++index)
        words[index] = static_cast<std::uint16_t>(answer.data[2 * index] | (answer.data[2 * index + 1] << 8));
    return words;
}

void restore_hdio_text_words(IdentifyBlock& words)
{
    // The kernel swapped the bytes of the text words for us; swapping them back gives the
    // words as the drive sent them.
    exchange_text_areas(words);
}

namespace {

// Only the first line is read. A missing file leaves the text empty, so it matches neither "ATA"
// nor "disk".
std::string read_trimmed(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

using ScsiAddress = std::array<unsigned, 4>;   // host, channel, target, lun

/// The SCSI address of an sd disk: the name of the folder its `device` link points to,
/// "host:channel:target:lun". libata gives every ATA port a host of its own and every unit on
/// it its target, so the primary master is 0:0:0:0 and the primary slave 0:0:1:0.
std::optional<ScsiAddress> scsi_address(const std::filesystem::path& device_link)
{
    std::error_code error;
    auto target = std::filesystem::canonical(device_link, error);
    if (error)
        return std::nullopt;
    ScsiAddress address {};
    // The %c picks up anything after the fourth number and makes sscanf return 5. So "1:0:0:0"
    // gives {1,0,0,0}, while a name with a trailing character is rejected.
    char rest = 0;
    if (std::sscanf(target.filename().c_str(), "%u:%u:%u:%u%c", &address[0], &address[1],
            &address[2], &address[3], &rest) != 4)
        return std::nullopt;
    return address;
}

struct ListedDisk {
    std::string name;
    std::optional<ScsiAddress> address;
};

}

std::vector<std::string> list_ata_disks(const std::filesystem::path& sys_block)
{
    std::vector<ListedDisk> disks;
    std::error_code error;
    // The error_code overload turns a missing folder into an empty list rather than an exception.
    for (auto& entry : std::filesystem::directory_iterator(sys_block, error)) {
        std::string name = entry.path().filename().string();
        bool ata = false;
        if (name.starts_with("sd"))
            ata = read_trimmed(entry.path() / "device" / "vendor") == "ATA";
        else if (name.starts_with("hd"))
            ata = read_trimmed(entry.path() / "device" / "media") == "disk";
        if (ata)
            disks.push_back({ name, name.starts_with("sd") ? scsi_address(entry.path() / "device") : std::nullopt });
    }
    // sd names follow the order in which the disks' probes finished, which varies from boot to
    // boot (the slave is sda about half the time on a PIIX with two disks): sd disks go by their
    // SCSI address. hd names (the old IDE driver) are fixed by position: hda is the primary
    // master. Disks without an address come first, by name (sda..sdz, then sdaa).
    std::sort(disks.begin(), disks.end(), [](const ListedDisk& left, const ListedDisk& right) {
        // Disks without an address sort first. Then addresses compare element by element, and
        // equal or absent addresses fall back to name length, then name, so sdz comes before sdaa.
        if (left.address.has_value() != right.address.has_value())
            return !left.address.has_value();
        if (left.address && *left.address != *right.address)
            return *left.address < *right.address;
        if (left.name.size() != right.name.size())
            return left.name.size() < right.name.size();
        return left.name < right.name;
    });
    std::vector<std::string> devices;
    for (auto& disk : disks)
        devices.push_back("/dev/" + disk.name);
    return devices;
}

// O_NONBLOCK lets the node open without waiting on removable media. If the first identify fails,
// the unique_ptr's destructor closes the descriptor.
Result<std::unique_ptr<KernelDrive>> KernelDrive::open(const std::string& device, KernelIdentify mode)
{
    int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return system_error(device);
    std::unique_ptr<KernelDrive> drive(new KernelDrive(device, fd, mode));
    QUORBEL_TRY(drive->identify());
    return drive;
}

KernelDrive::~KernelDrive()
{
    ::close(m_fd);
}

Result<IdentifyBlock> KernelDrive::identify()
{
    // m_method is overwritten on every successful call with the request that answered.
    if (m_mode == KernelIdentify::HdioOnly) {
        m_method = "HDIO_GET_IDENTITY";
        return identify_hdio();
    }
    auto words = identify_sg_io();
    if (words) {
        m_method = "SG_IO ATA PASS-THROUGH";
        return words;
    }
    auto fallback = identify_hdio();
    if (fallback) {
        m_method = "HDIO_GET_IDENTITY";
        return fallback;
    }
    // Neither request works: say what both said.
    return plain_error(words.error().message + "; " + fallback.error().message);
}

Result<IdentifyBlock> KernelDrive::identify_sg_io()
{
    auto cdb = identify_pass_through_cdb();
    std::array<std::uint8_t, kBlockBytes> data {};
    std::array<std::uint8_t, 32> sense {};
    sg_io_hdr_t header {};
    header.interface_id = 'S';
    // The lengths given to the kernel match the local arrays, 512 data bytes and 32 sense bytes,
    // with a 10-second timeout.
    header.cmd_len = static_cast<unsigned char>(cdb.size());
    header.cmdp = cdb.data();
    header.dxfer_direction = SG_DXFER_FROM_DEV;
    header.dxferp = data.data();
    header.dxfer_len = static_cast<unsigned>(data.size());
    header.sbp = sense.data();
    header.mx_sb_len = static_cast<unsigned char>(sense.size());
    header.timeout = kTimeoutMilliseconds;
    // Only a failed ioctl returns here; a device's refusal comes back through the status and sense
    // fields.
    if (::ioctl(m_fd, SG_IO, &header) != 0)
        return system_error(m_device + ": SG_IO");

    PassThroughAnswer answer;
    answer.scsi_status = header.status;
    answer.host_status = header.host_status;
    answer.driver_status = header.driver_status;
    // sb_len_wr is clamped to the 32-byte array so the span never reaches past it.
    answer.sense = std::span<const std::uint8_t>(sense.data(), std::min<std::size_t>(header.sb_len_wr, sense.size()));
    answer.residual = header.resid;
    // The answer's spans point into this call's local arrays and are only read before it returns.
    answer.data = data;
    return parse_pass_through_answer(answer, m_device);
}

Result<IdentifyBlock> KernelDrive::identify_hdio()
{
    IdentifyBlock words {};
    if (::ioctl(m_fd, HDIO_GET_IDENTITY, words.data()) != 0)
        return system_error(m_device + ": HDIO_GET_IDENTITY");
    // HDIO_GET_IDENTITY fills all 512 bytes of words; only the serial, firmware and model words
    // need exchanging.
    restore_hdio_text_words(words);
    return words;
}

// Paths are compared once resolved, so a link naming /dev/sdb counts as taken. If resolving yields
// nothing, the path is kept as given. One cursor into the list serves both drives, so each listed
// disk is used at most once. With drive_d = sda and the list {sda, sdb}, C skips sda and gets sdb.
std::array<std::optional<std::string>, 2> default_disks(const std::vector<std::string>& listed,
    const std::optional<std::string>& drive_c, const std::optional<std::string>& drive_d)
{
    auto resolved = [](const std::string& path) {
        std::error_code ignored;
        auto canonical = std::filesystem::weakly_canonical(path, ignored);
        return canonical.empty() ? std::filesystem::path(path) : canonical;
    };
    std::vector<std::filesystem::path> taken;
    for (const auto* chosen : { &drive_c, &drive_d }) {
        if (*chosen)
            taken.push_back(resolved(**chosen));
    }
    std::array<std::optional<std::string>, 2> defaults;
    std::size_t next = 0;
    const std::optional<std::string>* chosen[] = { &drive_c, &drive_d };
    for (std::size_t position = 0; position < 2; ++position) {
        if (*chosen[position])
            continue;
        while (next < listed.size()
            && std::find(taken.begin(), taken.end(), resolved(listed[next])) != taken.end())
            ++next;
        if (next < listed.size())
            defaults[position] = listed[next++];
    }
    return defaults;
}

}
