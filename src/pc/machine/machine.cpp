/*
 * Assembles a Machine in two steps. plan_machine reads the optional profile and sets the start-up
 * probes. complete_machine then adds the speaker and the bus. With a profile, it settles user
 * copies, picks the profile's speaker and builds an emulated AT with ATA and CMOS. Without one, it
 * uses either the real x86 ports or an emulated AT over the kernel's disks and nvram.
 * complete_machine relies on the profile that plan_machine stored, so the two must run in that
 * order, as build_machine does.
 */
#include "pc/machine/machine.h"

#include "pc/machine/profile_lookup.h"
#include "pc/bus/x86_ports.h"

namespace quorbel::pc {

namespace {

Result<std::unique_ptr<Speaker>> speaker_for(const MachineProfile& profile, Clock& clock)
{
    switch (profile.speaker) {
    case SpeakerOutput::Console:
        return make_console_speaker(clock);
    case SpeakerOutput::Bell:
        return make_bell_speaker(clock);
    case SpeakerOutput::Log:
        // The reader refuses output "log" without log = FILE, so speaker_log is set here.
        return make_log_speaker(clock, *profile.speaker_log);
    case SpeakerOutput::None:
        break;
    }
    // SpeakerOutput::None breaks out of the switch and ends here, as a silent speaker.
    return make_silent_speaker(clock);
}

Result<void> complete_from_profile(Machine& machine, const MachineOptions& options, Clock& clock)
{
    QUORBEL_TRY(settle_user_copies(*machine.profile, machine.notes));
    const MachineProfile& profile = machine.profile->profile;
    machine.speaker = QUORBEL_TRY(speaker_for(profile, clock));

    auto at = std::make_unique<EmulatedAt>();
    QUORBEL_TRY(attach_ata_channel(*at, &profile, options, machine.notes));
    machine.cmos_target = QUORBEL_TRY(attach_cmos(*at, &profile, machine.notes));
    // bus is set only after both attachments succeed; on an error the partly built AT is destroyed
    // with its pointer.
    machine.bus = std::move(at);
    return {};
}

}

Result<Machine> plan_machine(const MachineOptions& options)
{
    Machine machine;
    if (!options.profile) {
        // This host runs no DOS: the probes answer as plain DOS does.
        machine.dos = std::make_unique<SimulatedDosServices>(Environment::Dos);
        return machine;
    }
    // A profile that cannot be read or parsed is the user's input to mend, whatever the cause.
    auto opened = read_machine_profile(*options.profile);
    if (!opened)
        return std::unexpected(with_kind(opened.error(), ErrorKind::BadInput));
    // The environment is read before the profile is moved into the machine.
    machine.dos = std::make_unique<SimulatedDosServices>(opened->profile.environment);
    machine.profile = std::move(*opened);
    return machine;
}

Result<void> complete_machine(Machine& machine, const MachineOptions& options, Clock& clock)
{
    if (machine.profile)
        return complete_from_profile(machine, options, clock);

    machine.speaker = make_default_speaker(clock);
    // With real ports, no ATA or CMOS emulation is attached, and CMOS writes reach the hardware.
    if (options.ports) {
        machine.bus = QUORBEL_TRY(make_x86_ports());
        machine.cmos_target = CmosTarget::RealHardware;
        machine.notes.push_back("ports: real x86 ports 0x1F0-0x1F7 and 0x70-0x71");
        return {};
    }

    auto at = std::make_unique<EmulatedAt>();
    QUORBEL_TRY(attach_ata_channel(*at, nullptr, options, machine.notes));
    machine.cmos_target = QUORBEL_TRY(attach_cmos(*at, nullptr, machine.notes));
    machine.bus = std::move(at);
    return {};
}

Result<Machine> build_machine(const MachineOptions& options, Clock& clock)
{
    auto machine = QUORBEL_TRY(plan_machine(options));
    QUORBEL_TRY(complete_machine(machine, options, clock));
    return machine;
}

}
