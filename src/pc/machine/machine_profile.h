#pragma once
// A machine profile: the emulated PC-AT that a TOML file describes.

#include "pc/machine/dos_services.h"
#include "base/error.h"
#include "pc/speaker/speaker.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quorbel::pc {

/// What answers at 0x1F0-0x1F7: a PIIX-style IDE channel, or nothing (a PC without a legacy
/// controller, where every port floats at 0xFF).
enum class AtaController { Piix, None };

/// The kind of device at one position of the channel.
enum class DeviceType {
    Ata,    // answers IDENTIFY (0xEC) with its 256 words
    Atapi,  // aborts IDENTIFY with ERR and ABRT, as a CD-ROM does
};

struct DriveProfile {
    std::optional<std::filesystem::path> identify;  // a dump file (absolute after loading)
    std::optional<std::filesystem::path> device;    // a block device read through the kernel
    unsigned busy_reads { 0 };                      // status reads that show BSY before DRQ
    DeviceType type { DeviceType::Ata };
    int line { 0 };                                 // where the table starts, for messages
};

struct CmosProfile {
    std::optional<std::filesystem::path> image;     // a 128-byte image file
    std::optional<std::filesystem::path> device;    // the kernel's nvram device
};

struct MachineProfile {
    std::filesystem::path file;                     // the profile itself
    Environment environment { Environment::Dos };
    SpeakerOutput speaker { SpeakerOutput::None };
    std::optional<std::filesystem::path> speaker_log;
    AtaController controller { AtaController::Piix };
    std::array<std::optional<DriveProfile>, 2> drives;  // [0] drive C (master), [1] drive D (slave)
    CmosProfile cmos;
};

/// A profile is a few hundred bytes; one over this is refused without reading the rest.
inline constexpr std::size_t kMaxProfileBytes = 1024 * 1024;

/// Parse a profile. Relative paths are taken from the profile's folder. Every error names
/// the file, the line and the cause ("demo.toml:12: drive.C: unknown key 'idenitfy'").
Result<MachineProfile> load_machine_profile(const std::filesystem::path& file);

/// Parse profile text as if read from `file` (for tests and the fuzzer). Any bytes give a
/// profile or an error; texts and comments may hold UTF-8, and a byte-order mark is skipped.
Result<MachineProfile> parse_machine_profile(std::string_view text, const std::filesystem::path& file);

}
