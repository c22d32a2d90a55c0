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
        return make_log_speaker(clock, *profile.speaker_log);
    case SpeakerOutput::None:
        break;
    }
    return make_silent_speaker(clock);
}

Result<Machine> build_from_profile(const MachineOptions& options, Clock& clock)
{
    Machine machine;
    auto profile = open_machine_profile(*options.profile, machine.notes);
    if (!profile)
        return std::unexpected(profile.error());

    auto speaker = speaker_for(*profile, clock);
    if (!speaker)
        return std::unexpected(speaker.error());
    machine.speaker = std::move(*speaker);
    machine.dos = std::make_unique<SimulatedDosServices>(profile->environment);

    auto at = std::make_unique<EmulatedAt>();
    if (auto attached = attach_ata_channel(*at, &*profile, options, machine.notes); !attached)
        return std::unexpected(attached.error());
    auto cmos = attach_cmos(*at, &*profile, machine.notes, machine.cmos);
    if (!cmos)
        return std::unexpected(cmos.error());
    machine.cmos_target = *cmos;
    machine.bus = std::move(at);
    return machine;
}

}

Result<Machine> build_machine(const MachineOptions& options, Clock& clock)
{
    if (options.profile)
        return build_from_profile(options, clock);

    Machine machine;
    machine.speaker = make_default_speaker(clock);
    // This host runs no DOS: the probes answer as plain DOS does.
    machine.dos = std::make_unique<SimulatedDosServices>(Environment::Dos);

    if (options.ports) {
        auto ports = make_x86_ports();
        if (!ports)
            return std::unexpected(ports.error());
        machine.bus = std::move(*ports);
        machine.cmos_target = CmosTarget::RealHardware;
        machine.notes.push_back("ports: real x86 ports 0x1F0-0x1F7 and 0x70-0x71");
        return machine;
    }

    auto at = std::make_unique<EmulatedAt>();
    if (auto attached = attach_ata_channel(*at, nullptr, options, machine.notes); !attached)
        return std::unexpected(attached.error());
    auto cmos = attach_cmos(*at, nullptr, machine.notes, machine.cmos);
    if (!cmos)
        return std::unexpected(cmos.error());
    machine.cmos_target = *cmos;
    machine.bus = std::move(at);
    return machine;
}

}
