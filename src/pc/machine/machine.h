#pragma once
// Builds the PC the program runs on: this PC through the kernel, real ports, or a profile's
// emulated PC-AT, with its speaker and start-up environment.

#include "pc/speaker/clock.h"
#include "pc/machine/dos_services.h"
#include "pc/ata/kernel_drive.h"
#include "pc/bus/emulated_at.h"
#include "base/error.h"
#include "pc/machine/machine_profile.h"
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

class CmosRtc;

struct Machine {
    std::unique_ptr<PortBus> bus;
    std::unique_ptr<Speaker> speaker;
    std::unique_ptr<DosServices> dos;
    CmosTarget cmos_target { CmosTarget::None };
    /// The emulated CMOS on the bus (null with --ports or without a CMOS): after port work,
    /// its error() tells why a register could not be read or written.
    CmosRtc* cmos { nullptr };
    /// What was attached and why a drive is absent; printed with --verbose.
    std::vector<std::string> notes;
};

/// Assemble the machine the options describe. Errors name the file or device and the cause.
Result<Machine> build_machine(const MachineOptions& options, Clock& clock);

// Pieces of the assembly, each with its own file.

/// Plug the primary ATA channel into `at`: the profile's drives, or (profile null) the
/// kernel's disks chosen by the options.
Result<void> attach_ata_channel(EmulatedAt& at, const MachineProfile* profile,
    const MachineOptions& options, std::vector<std::string>& notes);

/// Plug the CMOS/RTC into `at`: the profile's image or device, or (profile null) the kernel's
/// nvram device. Returns where writes go; `rtc` is set to the device plugged in, if any.
Result<CmosTarget> attach_cmos(EmulatedAt& at, const MachineProfile* profile,
    std::vector<std::string>& notes, CmosRtc*& rtc);

}
