// --identify and --identify-file: the whole identify block, decoded and listed as text or JSON.

#include "app/cli/commands.h"
#include "app/core/exit_codes.h"

#include "drive/drive_probe.h"
#include "drive/identify/identify_listing.h"
#include "drive/identify_decode.h"
#include "pc/ata/identify_dump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorbel {

namespace {

/// The locale the user asked for, the way the C library picks it: LC_ALL, LC_CTYPE, LANG.
drive::identify::TerminalText terminal_text()
{
    for (const char* name : { "LC_ALL", "LC_CTYPE", "LANG" }) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        std::string locale(value);
        std::transform(locale.begin(), locale.end(), locale.begin(),
            [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
        bool utf8 = locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
        return utf8 ? drive::identify::TerminalText::Utf8 : drive::identify::TerminalText::Ascii;
    }
    return drive::identify::TerminalText::Ascii;
}

int print_listing(const IdentifyBlock& words, const std::string& source, bool json)
{
    auto description = drive::identify::describe_identify(words);
    std::string listing = json ? drive::identify::identify_json(description, source)
                               : drive::identify::identify_text(description, source, terminal_text());
    if (std::fwrite(listing.data(), 1, listing.size(), stdout) != listing.size() || std::fflush(stdout) != 0) {
        std::perror("quorbel: standard output");
        return kExitFailure;
    }
    return kExitDone;
}

}

int run_identify_command(pc::Machine* machine, const IdentifyCommandOptions& options)
{
    if (options.dump_file) {
        auto block = pc::read_identify_dump(*options.dump_file);
        if (!block) {
            std::fprintf(stderr, "quorbel: %s\n", block.error().message.c_str());
            return kExitFailure;
        }
        return print_listing(*block, options.dump_file->string(), options.json);
    }
    if (machine == nullptr || !options.drive) {
        std::fputs("quorbel: --identify needs a drive, C or D\n", stderr);
        return kExitUsage;
    }

    // The same probe as the drive dialog's; it leaves the text areas exchanged into reading
    // order, and exchanging them once more gives the words as the drive sent them.
    char drive = *options.drive;
    IdentifyBlock words {};
    drive::GetDriveData(drive, words);
    if (DiskParams.dataValid != 1) {
        std::fprintf(stderr, "No response from Drive [%c] !\n", drive);
        return kExitNoDrive;
    }
    exchange_text_areas(words);
    return print_listing(words, std::string("drive ") + drive, options.json);
}

}
