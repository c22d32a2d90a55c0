/*
 * Turns a --machine argument into a loaded profile. locate_machine_profile chooses between a path
 * taken as given and an installed machine. load_machine_profile then reads it. For an installed
 * machine only, settle_user_copies moves the writable files under the user's state folder.
 * read_machine_profile creates nothing, and settle_user_copies must follow it, because it rewrites
 * paths in the loaded profile.
 */
#include "pc/machine/profile_lookup.h"

#include "pc/system/atomic_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

namespace quorbel::pc {

namespace {

// True for a bare name such as "demo"; "demo.toml", "a/demo", ".", ".." and an empty argument are
// all taken as paths.
bool is_machine_name(const std::filesystem::path& argument)
{
    const std::string text = argument.string();
    return !text.empty() && text.find('/') == std::string::npos && !text.ends_with(".toml")
        && text != "." && text != "..";
}

/// Make `folder` and the folders above it that are missing.
Result<void> make_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return system_error(folder.string(), error.value());
    return {};
}

Result<void> copy_once(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    if (std::filesystem::exists(to, error))
        return {};   // the user's copy, with whatever was written into it since
    // A FIFO or device would block the read below or never end it.
    if (auto status = std::filesystem::status(from, error); std::filesystem::exists(status)
        && !std::filesystem::is_regular_file(status))
        return plain_error(from.string() + ": a CMOS image is a file of 128 bytes, this is not a regular file");
    std::ifstream in(from, std::ios::binary);
    // An installed image that does not exist is no error: nothing is copied.
    if (!in)
        return std::filesystem::exists(from, error) ? system_error(from.string()) : Result<void> {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return system_error(from.string());
    // Because the copy is made atomically, an interrupted copy leaves no half-written image at
    // `to`; only the Error is passed on, not the stage.
    auto written = write_file_atomically(to, std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (!written)
        return std::unexpected(written.error().error);
    return {};
}

}

std::filesystem::path installed_data_folder()
{
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    // lexically_normal folds the ".." away: /usr/bin/quorbel gives /usr/bin/../share/quorbel, then
    // /usr/share/quorbel.
    return (program.parent_path() / ".." / "share" / "quorbel").lexically_normal();
}

Result<LocatedProfile> locate_machine_profile(const std::filesystem::path& argument,
    const std::function<std::filesystem::path()>& find_data_folder)
{
    std::error_code error;
    auto status = std::filesystem::status(argument, error);
    // A folder that has the argument's name does not count, so a directory "demo" in the current
    // folder still lets the name reach the installed machines.
    bool existing_file = std::filesystem::exists(status) && !std::filesystem::is_directory(status);
    if (existing_file || !is_machine_name(argument))
        return LocatedProfile { argument, std::nullopt };

    const std::string name = argument.string();
    const auto data_folder = find_data_folder();
    auto installed = data_folder / name / (name + ".toml");
    // With no data folder, the check stops before testing the relative path name/name.toml. In
    // either case the error is BadInput with ENOENT and says which cause applied.
    if (data_folder.empty() || !std::filesystem::is_regular_file(installed, error))
        return error_of_kind(ErrorKind::BadInput, "machine profile " + name
            + ": no such file, and no installed machine of that name ("
            + (data_folder.empty() ? std::string("the program cannot tell where it is installed")
                                   : installed.string() + " is missing") + ")", ENOENT);
    return LocatedProfile { installed, name };
}

Result<std::filesystem::path> user_state_folder()
{
    // The XDG base directory rules: a relative $XDG_STATE_HOME is to be ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::filesystem::path(state) / "quorbel";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "state" / "quorbel";
    return plain_error("an installed machine keeps its CMOS in the user's state folder, "
                       "but neither XDG_STATE_HOME nor HOME is set");
}

Result<void> use_user_copies(MachineProfile& profile, const std::string& name,
    const std::filesystem::path& state_folder)
{
    const auto folder = state_folder / name;
    // No folder is made for a profile that has neither a CMOS image nor a speaker log.
    if (!profile.cmos.image && !profile.speaker_log)
        return {};
    QUORBEL_TRY(make_folder(folder));
    if (profile.cmos.image) {
        auto copy = folder / profile.cmos.image->filename();
        QUORBEL_TRY(copy_once(*profile.cmos.image, copy));
        profile.cmos.image = copy;
    }
    // The speaker log is not copied; it is only pointed at a file of the same name in the user's
    // folder.
    if (profile.speaker_log)
        profile.speaker_log = folder / profile.speaker_log->filename();
    return {};
}

Result<OpenedProfile> read_machine_profile(const std::filesystem::path& argument)
{
    auto located = QUORBEL_TRY(locate_machine_profile(argument, installed_data_folder));
    auto profile = QUORBEL_TRY(load_machine_profile(located.file));
    return OpenedProfile { std::move(profile), located.installed_name };
}

Result<void> settle_user_copies(OpenedProfile& opened, std::vector<std::string>& notes)
{
    if (!opened.installed_name)
        return {};
    // A missing state folder fails only here, after loading, so read_machine_profile alone works
    // without XDG_STATE_HOME or HOME.
    auto state = QUORBEL_TRY(user_state_folder());
    QUORBEL_TRY(use_user_copies(opened.profile, *opened.installed_name, state));
    notes.push_back("machine: installed " + opened.profile.file.string() + ", its files in "
        + (state / *opened.installed_name).string());
    return {};
}

Result<MachineProfile> open_machine_profile(const std::filesystem::path& argument,
    std::vector<std::string>& notes)
{
    auto opened = QUORBEL_TRY(read_machine_profile(argument));
    QUORBEL_TRY(settle_user_copies(opened, notes));
    return std::move(opened.profile);
}

}
