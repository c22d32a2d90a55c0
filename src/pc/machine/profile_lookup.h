#pragma once
// `--machine NAME`: a profile file as given, or a machine installed with the program, found by
// its name. Installed data is never written: an installed machine's CMOS image and speaker log
// live in a copy of the user's own.

#include "base/error.h"
#include "pc/machine/machine_profile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorbel::pc {

struct LocatedProfile {
    std::filesystem::path file;
    /// The machine's name when it was found among the installed ones ("demo").
    std::optional<std::string> installed_name;
};

/// The installed machines: share/quorbel beside the program's bin folder
/// (/usr/bin/quorbel -> /usr/share/quorbel). Empty when the program cannot tell where it is.
std::filesystem::path installed_data_folder();

/// An existing file (anything but a folder) is taken as it is. A name without a slash that does
/// not end in .toml is otherwise the installed machine DATA/NAME/NAME.toml. Anything else is
/// taken as given, and loading it tells what is wrong.
/// `data_folder` is asked only for a machine name, so a plain file costs no look-up.
Result<LocatedProfile> locate_machine_profile(const std::filesystem::path& argument,
    const std::function<std::filesystem::path()>& data_folder);

inline Result<LocatedProfile> locate_machine_profile(const std::filesystem::path& argument,
    const std::filesystem::path& data_folder)
{
    return locate_machine_profile(argument, [&] { return data_folder; });
}

/// Where the user's copies live: $XDG_STATE_HOME/quorbel, else $HOME/.local/state/quorbel.
Result<std::filesystem::path> user_state_folder();

/// Move an installed machine's writable files to STATE/NAME/: the CMOS image (copied from the
/// installed image on first use, kept afterwards) and the speaker log.
Result<void> use_user_copies(MachineProfile& profile, const std::string& name,
    const std::filesystem::path& state_folder);

/// A profile as read, before anything of it was created.
struct OpenedProfile {
    MachineProfile profile;
    std::optional<std::string> installed_name;
};

/// Locate and load the profile `--machine` names; nothing is created or written.
Result<OpenedProfile> read_machine_profile(const std::filesystem::path& argument);

/// For an installed machine, make the user's copies (use_user_copies) and point the profile at
/// them; notes say where it came from. Nothing to do for a profile file.
Result<void> settle_user_copies(OpenedProfile& opened, std::vector<std::string>& notes);

/// Both: locate and load the profile, then settle its copies.
Result<MachineProfile> open_machine_profile(const std::filesystem::path& argument,
    std::vector<std::string>& notes);

}
