// quorbel: asks a hard disk on the primary ATA channel to identify itself and shows what it says.

#include "beep.h"
#include "commands.h"
#include "exit_codes.h"
#include "startup_check.h"
#include "version.h"

#include "pc/port_bus.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace quorbel;

/// "C", "c", "D" or "d" as the drive letter; CLI11 reports anything else.
std::string drive_letter_option(std::string& text)
{
    if (text.size() == 1 && (text[0] == 'C' || text[0] == 'c' || text[0] == 'D' || text[0] == 'd')) {
        text[0] = static_cast<char>(text[0] & ~0x20);
        return {};
    }
    return "a drive is C or D, not '" + text + "'";
}

void print_notes(const pc::Machine& machine)
{
    for (auto& note : machine.notes)
        std::fprintf(stderr, "quorbel: %s\n", note.c_str());
}

}

int main(int argc, char** argv)
{
    CLI::App cli { "Quorbel " QUORBEL_VERSION ": asks a hard disk on the primary ATA (IDE) channel to\n"
                   "identify itself, shows its geometry and data, writes a report, stores CMOS type 47.",
        "quorbel" };
    cli.get_formatter()->column_width(26);

    pc::MachineOptions machine_options;
    std::string machine_file;
    std::string report_drive;
    std::string cmos_drive;
    std::string identify_drive;
    std::string identify_file;
    std::uint16_t precomp = 0;
    std::uint16_t landing = 0;
    bool yes = false;
    bool json = false;
    bool hdio_only = false;

    auto* machine_option = cli.add_option("--machine", machine_file,
        "Run on the emulated PC-AT that this machine profile (TOML) describes");
    auto* ports_option = cli.add_flag("--ports", machine_options.ports,
        "Use the real x86 ports 0x1F0-0x1F7 and 0x70-0x71 (root, vintage PCs and VMs)");
    auto* drive_c_option = cli.add_option("--drive-c", machine_options.drive_c,
        "This PC: the disk shown as drive C (default: the first ATA disk)");
    auto* drive_d_option = cli.add_option("--drive-d", machine_options.drive_d,
        "This PC: the disk shown as drive D (default: the second ATA disk)");
    machine_option->excludes(ports_option);
    drive_c_option->excludes(machine_option)->excludes(ports_option);
    drive_d_option->excludes(machine_option)->excludes(ports_option);

    auto* report_option = cli.add_option("--report", report_drive,
        "Write the report of drive C or D to standard output, without the screen")
        ->transform(CLI::Validator(drive_letter_option, "C|D", "drive"));
    auto* cmos_option = cli.add_option("--cmos", cmos_drive,
        "Store the geometry of drive C or D into CMOS as type 47, without the screen")
        ->transform(CLI::Validator(drive_letter_option, "C|D", "drive"));
    auto* precomp_option = cli.add_option("--precomp", precomp,
        "With --cmos: write-precompensation cylinder (default 65535)")->needs(cmos_option);
    auto* landing_option = cli.add_option("--landing", landing,
        "With --cmos: landing-zone cylinder (default 65535)")->needs(cmos_option);
    cli.add_flag("--yes", yes, "With --cmos: confirm a write to the real CMOS of this PC")
        ->needs(cmos_option);
    auto* identify_option = cli.add_option("--identify", identify_drive,
        "List the whole identify block of drive C or D")
        ->transform(CLI::Validator(drive_letter_option, "C|D", "drive"));
    auto* identify_file_option = cli.add_option("--identify-file", identify_file,
        "List the identify block in a dump file (hdparm --Istdout text or 512 bytes)");
    cli.add_flag("--json", json, "With --identify or --identify-file: print JSON");
    cli.add_flag("--verbose", machine_options.verbose,
        "Tell what the machine is made of and why a drive is absent");
    cli.add_flag("--hdio-only", hdio_only,
        "This PC: read drives through HDIO_GET_IDENTITY only (a test switch)")
        ->group("");  // hidden from --help: it exists for the tests of the fallback
    cli.set_version_flag("--version", std::string("quorbel " QUORBEL_VERSION));

    report_option->excludes(cmos_option)->excludes(identify_option)->excludes(identify_file_option);
    cmos_option->excludes(identify_option)->excludes(identify_file_option);
    identify_option->excludes(identify_file_option);
    identify_file_option->excludes(machine_option)->excludes(ports_option);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int code = cli.exit(error);
        return code == 0 ? kExitDone : kExitUsage;
    }
    if (json && !*identify_option && !*identify_file_option) {
        std::fputs("quorbel: --json goes with --identify or --identify-file\n", stderr);
        return kExitUsage;
    }
    if (hdio_only)
        machine_options.kernel_identify = pc::KernelIdentify::HdioOnly;

    if (*identify_file_option) {
        IdentifyCommandOptions options;
        options.dump_file = identify_file;
        options.json = json;
        return run_identify_command(nullptr, options);
    }

    if (*machine_option)
        machine_options.profile = machine_file;
    auto machine = pc::build_machine(machine_options, pc::steady_clock());
    if (!machine) {
        std::fprintf(stderr, "quorbel: %s\n", machine.error().message.c_str());
        return machine.error().errno_value == 0 ? kExitUsage : kExitFailure;
    }
    if (machine_options.verbose)
        print_notes(*machine);

    // The environment is checked before anything touches the drive, the CMOS or the screen.
    auto verdict = decide_startup(make_startup_probes(*machine->dos));
    if (verdict != StartupVerdict::Run) {
        refuse_startup(verdict, stdout, STDIN_FILENO);
        return kExitRefused;
    }

    pc::ScopedPortBus installed_bus(*machine->bus);
    install_beep_speaker(machine->speaker.get());

    int code;
    if (*report_option) {
        code = run_report_command(*machine, report_drive[0]);
    } else if (*cmos_option) {
        CmosCommandOptions options;
        options.drive = cmos_drive[0];
        if (*precomp_option)
            options.precomp = precomp;
        if (*landing_option)
            options.landing = landing;
        options.confirmed = yes;
        code = run_cmos_command(*machine, options);
    } else if (*identify_option) {
        IdentifyCommandOptions options;
        options.drive = identify_drive[0];
        options.json = json;
        code = run_identify_command(&*machine, options);
    } else {
        code = run_tui(*machine);
    }
    install_beep_speaker(nullptr);
    return code;
}
