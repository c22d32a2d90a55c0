/*
 * Builds the two devices of the primary ATA channel and plugs the channel into an emulated AT.
 * With a profile, each position comes from its drive table as an IDENTIFY dump, a kernel device or
 * nothing. Without one, it comes from --drive-c/--drive-d, else from the kernel's listed ATA
 * disks. kernel_device turns a disk that cannot be opened into an absent drive with a note, while
 * a bad dump or a named path that does not exist stops the whole setup with an error. Each choice
 * adds a line to notes.
 */
#include "pc/machine/machine.h"

#include "pc/ata/ata_channel.h"
#include "pc/ata/identify_dump.h"
#include "pc/ata/kernel_drive.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quorbel::pc {

namespace {

// Indexed by position: 0 is drive C (master), 1 is drive D (slave); callers pass only 0 or 1.
constexpr char kLetters[] = { 'C', 'D' };

std::string drive_name(std::size_t position)
{
    return std::string("drive ") + kLetters[position];
}

/// A real disk through the kernel; one that cannot be used is absent, and the note says why.
AtaDeviceSetup kernel_device(const std::string& device, const MachineOptions& options, std::size_t position,
    std::vector<std::string>& notes)
{
    AtaDeviceSetup setup;
    auto drive = KernelDrive::open(device, options.kernel_identify);
    // A disk that fails to open does not stop the machine: the setup goes back
    // default-constructed, with no source.
    if (!drive) {
        notes.push_back(drive_name(position) + ": absent: " + drive.error().message);
        return setup;
    }
    notes.push_back(drive_name(position) + ": " + device + " through " + (*drive)->method());
    setup.kind = AtaDeviceKind::Disk;
    setup.source = std::move(*drive);
    return setup;
}

Result<AtaDeviceSetup> profile_device(const MachineProfile& profile, std::size_t position,
    const MachineOptions& options, std::vector<std::string>& notes)
{
    AtaDeviceSetup setup;
    const auto& drive = profile.drives[position];
    if (!drive) {
        notes.push_back(drive_name(position) + ": absent (no [drive." + kLetters[position] + "] table)");
        return setup;
    }
    // The profile reader demands exactly one of identify and device, so one of these two branches
    // always runs.
    if (drive->identify) {
        auto words = read_identify_dump(*drive->identify);
        if (!words) {
            Error error = words.error();
            // The message gains the profile and table line, e.g. "demo.toml:12: drive.C identify:
            // " before the dump's own cause.
            error.message = profile.file.string() + ":" + std::to_string(drive->line) + ": drive."
                + kLetters[position] + " identify: " + error.message;
            return std::unexpected(error);
        }
        setup.kind = AtaDeviceKind::Disk;
        setup.source = std::make_unique<FixedIdentify>(*words);
        notes.push_back(drive_name(position) + ": dump " + drive->identify->string());
    } else if (drive->device) {
        setup = kernel_device(drive->device->string(), options, position, notes);
    }
    // Only a present device becomes ATAPI; a kernel disk that failed to open stays absent.
    if (drive->type == DeviceType::Atapi && setup.kind != AtaDeviceKind::Absent) {
        setup.kind = AtaDeviceKind::Atapi;
        notes.push_back(drive_name(position) + ": ATAPI, aborts IDENTIFY");
    }
    // Copied even for an absent drive.
    setup.busy_reads = drive->busy_reads;
    return setup;
}

}

Result<void> attach_ata_channel(EmulatedAt& at, const MachineProfile* profile,
    const MachineOptions& options, std::vector<std::string>& notes)
{
    AtaDeviceSetup units[2];
    if (profile) {
        // Returns before anything is attached, so the channel's ports are left unanswered, as the
        // note says.
        if (profile->controller == AtaController::None) {
            notes.push_back("ata: no controller at 0x1F0-0x1F7: every port reads 0xFF");
            return {};
        }
        for (std::size_t position = 0; position < 2; ++position) {
            // The first drive that fails ends the loop, and no channel is attached.
            units[position] = QUORBEL_TRY(profile_device(*profile, position, options, notes));
        }
    } else {
        // This PC: the disks chosen on the command line, else the kernel's ATA disks in order.
        std::vector<std::string> listed;
        // The kernel's list is read only when at least one drive was not named.
        if (!options.drive_c || !options.drive_d)
            listed = list_ata_disks();
        auto defaults = default_disks(listed, options.drive_c, options.drive_d);
        const std::optional<std::string>* chosen[] = { &options.drive_c, &options.drive_d };
        for (std::size_t position = 0; position < 2; ++position) {
            if (*chosen[position]) {
                // A disk the user named that is not there is a typo to mend, not a drive
                // that keeps silent.
                struct stat status {};
                const std::string& named = **chosen[position];
                // Only a missing path or a non-directory in the path is an input error. For
                // example, "--drive-c /dev/sdz" with no such node gives ENOENT and "--drive-c
                // /dev/sdz: No such file or directory". Other stat failures, such as EACCES, reach
                // kernel_device and end as an absent drive with a note.
                int cause = ::stat(named.c_str(), &status) == 0 ? 0 : errno;
                if (cause == ENOENT || cause == ENOTDIR)
                    return error_of_kind(ErrorKind::BadInput, std::string(position == 0 ? "--drive-c " : "--drive-d ")
                        + named + ": " + std::strerror(cause), cause);
                units[position] = kernel_device(**chosen[position], options, position, notes);
            } else if (defaults[position]) {
                units[position] = kernel_device(*defaults[position], options, position, notes);
            } else {
                notes.push_back(drive_name(position) + ": absent: the kernel lists no "
                    + (position == 0 ? "first" : "further") + " ATA disk");
            }
        }
    }
    // Both units are handed over, absent ones included, so the channel always has two positions.
    at.attach(std::make_unique<AtaChannel>(std::move(units[0]), std::move(units[1])));
    return {};
}

}
