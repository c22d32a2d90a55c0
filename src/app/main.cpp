// quorbel: asks a hard disk on the primary ATA channel to identify itself and shows what it says.

#include "app/core/beep.h"
#include "app/cli/commands.h"
#include "app/core/exit_codes.h"
#include "app/core/startup_check.h"
#include "app/tui/tui.h"
#include "version.h"

#include "hw/port_bus.h"

#include <CLI/CLI.hpp>
#include <final/fconfig.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using namespace quorbel;

/// "C", "c", "D" or "d" as the drive letter; CLI11 reports anything else.
std::string drive_letter_option(std::string& text)
{
    // Only a single letter C or D, in either case, passes. Clearing bit 0x20 makes it upper case,
    // so 'd' (0x64) becomes 'D' (0x44), and report_drive[0] and the like always hold an upper-case
    // letter. The empty string tells CLI11 the value is accepted.
    if (text.size() == 1 && (text[0] == 'C' || text[0] == 'c' || text[0] == 'D' || text[0] == 'd')) {
        text[0] = static_cast<char>(text[0] & ~0x20);
        return {};
    }
    return "a drive is C or D, not '" + text + "'";
}

/// Options as "--machine FILE": what they take, without CLI11's notes on which exclude which.
class HelpFormatter final : public CLI::Formatter {
public:
    // Help text gives the option column 22 characters.
    HelpFormatter() { column_width(22); }
    std::string make_option_opts(const CLI::Option* option) const override
    {
        // An option with a type name shows it after its name, as " FILE"; one without a type name
        // shows nothing there.
        auto type = option->get_type_name();
        return type.empty() ? std::string() : " " + type;
    }
    std::string make_usage(const CLI::App*, std::string) const override
    {
        // The usage lines are fixed text, whatever options the app holds.
        return "Usage: quorbel [--machine FILE | --ports | --drive-c DEVICE --drive-d DEVICE]\n"
               "         [--report C|D | --cmos C|D | --identify C|D | --identify-file FILE]\n";
    }
};

constexpr const char* kHelpFooter =
    "Without --report, --cmos or --identify Quorbel opens its full-screen dialog.\n"
    "Without --machine or --ports it reads this PC's disks through the kernel and\n"
    "its CMOS through /dev/nvram.\n"
    "Exit codes: 0 done, 1 refused under Windows or DesqView, 2 bad options or\n"
    "profile, 3 the drive did not answer, 4 CMOS checksum invalid (nothing written),\n"
    "5 another failure (device, port or file).";

int fail(const Error& error)
{
    // Each failure that reaches here prints one line on standard error and leaves with the exit
    // code its kind maps to.
    std::fprintf(stderr, "quorbel: %s\n", error.message.c_str());
    return exit_code_for(error.kind);
}

/// A command whose output did not arrive (standard output on a full disk, a closed pipe) has
/// not done what was asked, whatever it printed.
int finish_output(int code)
{
    // A command that failed has said why already.
    if (code != kExitDone) {
        // Buffered output still goes out; the flush result does not change the code already
        // chosen.
        std::fflush(stdout);
        return code;
    }
    // errno is cleared so that a value left by an earlier call is not read as the flush's cause.
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout))
        return code;
    // An earlier write's errno is gone when only the error flag tells of it.
    int cause = !flushed && errno != 0 ? errno : EIO;
    // A flush that fails with ENOSPC reports that error, while an earlier failed write seen only
    // through ferror reports EIO.
    std::fprintf(stderr, "quorbel: standard output: %s\n", std::strerror(cause));
    return kExitFailure;
}

/// The machine's notes from `first` on.
void print_notes(const pc::Machine& machine, std::size_t first = 0)
{
    // With first at or past the end, nothing is printed.
    for (std::size_t index = first; index < machine.notes.size(); ++index)
        std::fprintf(stderr, "quorbel: %s\n", machine.notes[index].c_str());
}

}

int main(int argc, char** argv)
{
    CLI::App cli { "Quorbel asks a hard disk on the primary ATA (IDE) channel to identify itself,\n"
                   "shows its geometry and data, writes a report and stores CMOS type 47.",
        "quorbel" };
    cli.formatter(std::make_shared<HelpFormatter>());
    cli.footer(kHelpFooter);

    pc::MachineOptions machine_options;
    std::string machine_file;
    std::string report_drive;
    std::string cmos_drive;
    std::string identify_drive;
    std::string identify_file;
    // precomp and landing are read below only when their options were given, so these zeros never
    // reach the CMOS command.
    std::uint16_t precomp = 0;
    std::uint16_t landing = 0;
    bool yes = false;
    bool json = false;
    bool hdio_only = false;
    // Used as a transform, so the upper-cased letter is what lands in the bound string.
    const CLI::Validator drive_letter(drive_letter_option, "", "drive");

    auto* machine_option = cli.add_option("--machine", machine_file,
        "run on the emulated PC-AT this profile describes")->type_name("FILE");
    auto* ports_option = cli.add_flag("--ports", machine_options.ports,
        "real x86 ports 0x1F0-0x1F7, 0x70-0x71 (root)");
    auto* drive_c_option = cli.add_option("--drive-c", machine_options.drive_c,
        "this PC: the disk shown as drive C")->type_name("DEVICE");
    auto* drive_d_option = cli.add_option("--drive-d", machine_options.drive_d,
        "this PC: the disk shown as drive D")->type_name("DEVICE");
    // --machine and --ports exclude each other and both exclude the device options, which may be
    // given together.
    machine_option->excludes(ports_option);
    drive_c_option->excludes(machine_option)->excludes(ports_option);
    drive_d_option->excludes(machine_option)->excludes(ports_option);

    auto* report_option = cli.add_option("--report", report_drive,
        "write the drive's report to standard output")->transform(drive_letter)->type_name("C|D");
    auto* cmos_option = cli.add_option("--cmos", cmos_drive,
        "store the drive into CMOS as type 47")->transform(drive_letter)->type_name("C|D");
    // needs makes --precomp, --landing and --yes parse errors without --cmos.
    auto* precomp_option = cli.add_option("--precomp", precomp,
        "with --cmos: write precompensation (65535)")->needs(cmos_option)->type_name("N");
    auto* landing_option = cli.add_option("--landing", landing,
        "with --cmos: landing zone (65535)")->needs(cmos_option)->type_name("N");
    cli.add_flag("--yes", yes, "with --cmos: yes, write this PC's real CMOS")->needs(cmos_option);
    auto* identify_option = cli.add_option("--identify", identify_drive,
        "list the drive's whole identify block")->transform(drive_letter)->type_name("C|D");
    auto* identify_file_option = cli.add_option("--identify-file", identify_file,
        "list the identify block in a dump file")->type_name("FILE");
    cli.add_flag("--json", json, "with --identify(-file): JSON instead of text");
    cli.add_flag("--verbose", machine_options.verbose,
        "tell what the machine is made of");
    // An empty group keeps the flag out of --help while it still parses.
    cli.add_flag("--hdio-only", hdio_only, "")
        ->group("");  // hidden from --help: it exists for the tests of the HDIO_GET_IDENTITY fallback
    cli.set_version_flag("--version", std::string("quorbel " QUORBEL_VERSION " (FINAL CUT " F_VERSION ")"),
        "print the version and exit");
    cli.set_help_flag("-h,--help", "print this help and exit");

    // At most one of --report, --cmos, --identify and --identify-file may be given;
    // --identify-file reads a dump, so it also refuses --machine and --ports.
    report_option->excludes(cmos_option)->excludes(identify_option)->excludes(identify_file_option);
    cmos_option->excludes(identify_option)->excludes(identify_file_option);
    identify_option->excludes(identify_file_option);
    identify_file_option->excludes(machine_option)->excludes(ports_option);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // cli.exit prints the help, the version or the parse error, and returns 0 only for help
        // and version, which therefore count as done; every other parse failure is a usage error.
        int code = cli.exit(error);
        return code == 0 ? kExitDone : kExitUsage;
    }
    // Checked after parsing because --json needs either of two options, not both.
    if (json && !*identify_option && !*identify_file_option) {
        std::fputs("quorbel: --json goes with --identify or --identify-file\n", stderr);
        return kExitUsage;
    }
    if (hdio_only)
        machine_options.kernel_identify = pc::KernelIdentify::HdioOnly;

    // A dump file needs no machine: this command runs before any machine is planned and before the
    // start-up check, with a null machine.
    if (*identify_file_option) {
        IdentifyCommandOptions options;
        options.dump_file = identify_file;
        options.json = json;
        return finish_output(run_identify_command(nullptr, options));
    }

    if (*machine_option)
        machine_options.profile = machine_file;
    // The machine is planned before the probes because they run through machine->dos.
    auto machine = pc::plan_machine(machine_options);
    if (!machine)
        return fail(machine.error());

    // The environment is checked before anything touches the drive, the CMOS or the screen,
    // and before any file (a CMOS image, a speaker log) is created.
    auto verdict = decide_startup(make_startup_probes(*machine->dos));
    // Under Windows or DesqView the refusal goes to standard output, one key is awaited, and
    // nothing else runs.
    if (verdict != StartupVerdict::Run) {
        refuse_startup(verdict, stdout, STDIN_FILENO);
        return kExitRefused;
    }

    auto completed = pc::complete_machine(*machine, machine_options, pc::steady_clock());
    // With --verbose the notes are printed even when completion failed, before the error line.
    if (machine_options.verbose)
        print_notes(*machine);
    if (!completed)
        return fail(completed.error());

    // installed_bus is a local of main, so whatever it sets up lasts through every command below.
    ScopedPortBus installed_bus(*machine->bus);
    install_beep_speaker(machine->speaker.get());

    int code;
    if (*report_option) {
        code = run_report_command(*machine, report_drive[0]);
    } else if (*cmos_option) {
        CmosCommandOptions options;
        options.drive = cmos_drive[0];
        // Precompensation and landing zone are set only when given; otherwise CmosCommandOptions
        // keeps its own values.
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
        // &*machine turns the planned machine into the pointer this command takes; the
        // --identify-file path passes null instead.
        code = run_identify_command(&*machine, options);
    } else {
        // What the screen noted (why a report could not be written) waits until it has closed.
        std::size_t before_screen = machine->notes.size();
        // The full-screen dialog runs when no command option was given.
        code = run_tui(*machine);
        if (machine_options.verbose)
            print_notes(*machine, before_screen);
    }
    // The speaker is uninstalled before finish_output, and before the machine it belongs to is
    // destroyed when main returns.
    install_beep_speaker(nullptr);
    return finish_output(code);
}
