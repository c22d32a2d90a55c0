#pragma once
// Builds the PC the program runs on: this PC through the kernel, real ports, or a profile's
// emulated PC-AT, with its speaker and start-up environment.

#include "pc/speaker/clock.h"
#include "pc/machine/dos_services.h"
#include "pc/ata/kernel_drive.h"
#include "pc/bus/emulated_at.h"
#include "base/error.h"
#include "pc/machine/machine_profile.h"
#include "pc/machine/profile_lookup.h"
#include "hw/port_bus.h"
#include "pc/speaker/speaker.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorbel::pc {

struct MachineOptions {
    std::optional<std::filesystem::path> profile;   // --machine FILE
    bool ports { false };                           // --ports
    std::optional<std::string> drive_c;             // --drive-c DEVICE
    std::optional<std::string> drive_d;             // --drive-d DEVICE
    KernelIdentify kernel_identify { KernelIdentify::Auto };
    bool verbose { false };
};

/// Where CMOS writes end up: a file of ours, or the real machine's setup memory.
enum class CmosTarget { None, ImageFile, RealHardware };

struct Machine {
    /// The bus reports what its ports cannot (a CMOS store that failed, a busy CMOS) itself:
    /// see PortBus::take_fault and the update it frames.
    std::unique_ptr<PortBus> bus;
    std::unique_ptr<Speaker> speaker;
    std::unique_ptr<DosServices> dos;
    CmosTarget cmos_target { CmosTarget::None };
    /// What was attached and why a drive is absent; printed with --verbose.
    std::vector<std::string> notes;
    /// The profile read by plan_machine, for complete_machine.
    std::optional<OpenedProfile> profile;
};

/// The first half: read the profile and set up the start-up environment (dos) for the
/// start-up check. Nothing is created, opened for writing or attached yet, so a refused start
/// leaves no file behind. Errors name the file and the cause.
Result<Machine> plan_machine(const MachineOptions& options);

/// The second half: the user's copies of an installed machine, the speaker, the drives and
/// the CMOS, or the real ports.
Result<void> complete_machine(Machine& machine, const MachineOptions& options, Clock& clock);

/// Both halves at once.
Result<Machine> build_machine(const MachineOptions& options, Clock& clock);

// Pieces of the assembly, each with its own file.

/// Plug the primary ATA channel into `at`: the profile's drives, or (profile null) the
/// kernel's disks chosen by the options.
Result<void> attach_ata_channel(EmulatedAt& at, const MachineProfile* profile,
    const MachineOptions& options, std::vector<std::string>& notes);

/// Plug the CMOS/RTC into `at`: the profile's image or device, or (profile null) the kernel's
/// nvram device. Returns where writes go.
Result<CmosTarget> attach_cmos(EmulatedAt& at, const MachineProfile* profile,
    std::vector<std::string>& notes);

}
