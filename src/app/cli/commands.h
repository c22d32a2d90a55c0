#pragma once
// The screen-free commands main can be asked to run.

#include "pc/machine/machine.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorbel {

/// Probe `drive` ('C' or 'D') and write its report to standard output.
int run_report_command(pc::Machine& machine, char drive);

struct CmosCommandOptions {
    char drive { 'C' };
    std::optional<std::uint16_t> precomp;   // --precomp; default the record's writePrecomp
    std::optional<std::uint16_t> landing;   // --landing; default the record's landingZone
    bool confirmed { false };               // --yes
};

/// Probe the drive and store its geometry into CMOS as type 47.
int run_cmos_command(pc::Machine& machine, const CmosCommandOptions& options);

struct IdentifyCommandOptions {
    std::optional<char> drive;                          // --identify C|D
    std::optional<std::filesystem::path> dump_file;     // --identify-file FILE
    bool json { false };                                // --json
};

/// The whole identify block decoded, as text or JSON. `machine` is null for --identify-file.
int run_identify_command(pc::Machine* machine, const IdentifyCommandOptions& options);

}
