// --machine NAME: files as given, installed machines by name, and the user's copies of their
// CMOS image and speaker log.

#include "pc/machine/profile_lookup.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace quorbel::pc {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::write_file;

/// An environment variable set (or unset) for one scope.
class ScopedEnvironment {
public:
    // Saves the variable's current value before changing it so the destructor can put it back, and
    // a null value unsets it. Only the name pointer is kept, so the string it points to must
    // outlive the object, as the string literals in these tests do.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        // std::getenv returns a pointer into the environment that a later setenv or unsetenv may
        // overwrite, so the old value is copied into a std::string first.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // An empty m_old means the variable did not exist before, so it is unset again rather than set
    // to an empty string.
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

/// A prefix with share/quorbel/demo/demo.toml, and a working folder to run from.
class ProfileLookup : public testing::Test {
protected:
    // data() is m_folder/usr/share/quorbel, so the installed profile ends up at
    // data()/demo/demo.toml. The working folder is changed to m_folder/work so that relative
    // arguments in the tests resolve there and not wherever the test binary was started.
    void SetUp() override
    {
        std::filesystem::create_directories(data() / "demo");
        write_file(data() / "demo" / "demo.toml", "[cmos]\nimage = \"cmos.bin\"\n");
        std::filesystem::create_directories(m_folder / "work");
        m_old_folder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder / "work");
    }
    // The working folder is process-wide. It is restored here, which runs before m_folder's
    // destructor removes the folder the process would otherwise still be in.
    void TearDown() override { std::filesystem::current_path(m_old_folder); }

    std::filesystem::path data() const { return m_folder / "usr" / "share" / "quorbel"; }

    ScratchFolder m_folder;
    std::filesystem::path m_old_folder;
};

TEST_F(ProfileLookup, ANameFindsTheInstalledMachine)
{
    auto located = locate_machine_profile("demo", data());
    // The error message is streamed so that a failed lookup shows its reason.
    ASSERT_TRUE(located) << located.error().message;
    EXPECT_EQ(located->file, data() / "demo" / "demo.toml");
    EXPECT_EQ(located->installed_name, "demo");
}

TEST_F(ProfileLookup, FilesAndPathsAreTakenAsGiven)
{
    // Only "demo" exists in the working folder. The other three arguments do not exist, yet they
    // are still returned as given, so a .toml suffix or a slash alone is enough to make the
    // argument a file name.
    write_file(m_folder / "work" / "demo", "environment = \"dos\"\n");
    struct Case {
        const char* argument;
        const char* why;
    } cases[] = {
        { "demo", "an existing file of that name comes first" },
        { "demo.toml", "a .toml name is a file name" },
        { "./demo2", "a path is a path" },
        { "machines/demo", "a path is a path" },
    };
    // Each argument must come back verbatim and not made absolute, with no installed_name.
    for (auto& [argument, why] : cases) {
        auto located = locate_machine_profile(argument, data());
        ASSERT_TRUE(located) << argument;
        EXPECT_EQ(located->file, argument) << why;
        EXPECT_FALSE(located->installed_name) << why;
    }
}

// A directory named demo in the working folder is not taken as a profile file, so the lookup still
// falls through to the installed machine.
TEST_F(ProfileLookup, AFolderOfTheNameDoesNotHideTheInstalledMachine)
{
    std::filesystem::create_directory(m_folder / "work" / "demo");
    auto located = locate_machine_profile("demo", data());
    ASSERT_TRUE(located) << located.error().message;
    EXPECT_EQ(located->installed_name, "demo");
}

// A name that matches nothing fails with ENOENT. The message carries both the argument and the
// full path that was searched.
TEST_F(ProfileLookup, AnUnknownNameNamesItselfAndWhereItWasLookedFor)
{
    auto located = locate_machine_profile("dmeo", data());
    ASSERT_FALSE(located);
    EXPECT_EQ(located.error().errno_value, ENOENT);
    EXPECT_NE(located.error().message.find("machine profile dmeo: no such file"), std::string::npos)
        << located.error().message;
    EXPECT_NE(located.error().message.find((data() / "dmeo" / "dmeo.toml").string()), std::string::npos)
        << located.error().message;

    // An empty data folder leaves no prefix to search, which gives a different message from a
    // plain miss.
    auto nowhere = locate_machine_profile("demo", std::filesystem::path {});
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().message.find("cannot tell where it is installed"), std::string::npos);
}

// The data folder is derived from the running executable. For /usr/bin/x it is /usr/share/quorbel:
// two parent_path steps, then share/quorbel.
TEST(ProfileLookupFolders, InstalledDataIsShareQuorbelBesideTheProgramsFolder)
{
    auto program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(installed_data_folder(), (program.parent_path().parent_path() / "share" / "quorbel"));
}

// An absolute XDG_STATE_HOME gets quorbel appended. A relative one is ignored in favour of
// HOME/.local/state/quorbel. With neither set, the error names XDG_STATE_HOME.
TEST(ProfileLookupFolders, TheStateFolderFollowsXdgStateHomeThenHome)
{
    {
        ScopedEnvironment state("XDG_STATE_HOME", "/x/state");
        ScopedEnvironment home("HOME", "/home/u");
        EXPECT_EQ(user_state_folder(), std::filesystem::path("/x/state/quorbel"));
    }
    {
        ScopedEnvironment state("XDG_STATE_HOME", "relative/ignored");
        ScopedEnvironment home("HOME", "/home/u");
        EXPECT_EQ(user_state_folder(), std::filesystem::path("/home/u/.local/state/quorbel"));
    }
    {
        ScopedEnvironment state("XDG_STATE_HOME", nullptr);
        ScopedEnvironment home("HOME", nullptr);
        auto folder = user_state_folder();
        ASSERT_FALSE(folder);
        EXPECT_NE(folder.error().message.find("XDG_STATE_HOME"), std::string::npos);
    }
}

// use_user_copies points each path at state/NAME/ with the same file name. The installed CMOS
// image is copied there only when no copy exists yet.
TEST_F(ProfileLookup, TheCmosImageIsCopiedOnFirstUseAndKeptAfterwards)
{
    write_file(data() / "demo" / "cmos.bin", std::string(128, '\x11'));
    MachineProfile profile;
    profile.cmos.image = data() / "demo" / "cmos.bin";
    profile.speaker_log = data() / "demo" / "beeps.log";
    auto state = m_folder / "state" / "quorbel";

    ASSERT_TRUE(use_user_copies(profile, "demo", state));
    EXPECT_EQ(profile.cmos.image, state / "demo" / "cmos.bin");
    // The speaker log is only redirected here; no content of it is checked.
    EXPECT_EQ(profile.speaker_log, state / "demo" / "beeps.log");
    EXPECT_EQ(read_file(state / "demo" / "cmos.bin"), std::string(128, '\x11'));

    // What the user wrote stays; the installed image is not read again.
    write_file(state / "demo" / "cmos.bin", std::string(128, '\x22'));
    // Resetting the path to the installed image stands in for a later run. The second call must
    // keep the 0x22 bytes the user's copy now holds.
    profile.cmos.image = data() / "demo" / "cmos.bin";
    ASSERT_TRUE(use_user_copies(profile, "demo", state));
    EXPECT_EQ(read_file(state / "demo" / "cmos.bin"), std::string(128, '\x22'));
    EXPECT_EQ(read_file(data() / "demo" / "cmos.bin"), std::string(128, '\x11'));
}

// With no installed image to copy, the call still succeeds and redirects the path, but creates no
// file, so the image is made fresh later.
TEST_F(ProfileLookup, WithoutAnInstalledImageTheCopyIsLeftToBeMadeFresh)
{
    MachineProfile profile;
    profile.cmos.image = data() / "demo" / "cmos.bin";
    auto state = m_folder / "state";
    ASSERT_TRUE(use_user_copies(profile, "demo", state));
    EXPECT_EQ(profile.cmos.image, state / "demo" / "cmos.bin");
    EXPECT_FALSE(std::filesystem::exists(state / "demo" / "cmos.bin"));
}

// A regular file where the state folder belongs makes creating the folder fail, and the error
// names that path.
TEST_F(ProfileLookup, AStateFolderThatCannotBeMadeIsAnErrorNamingIt)
{
    write_file(m_folder / "state", "a file where the folder should be");
    MachineProfile profile;
    profile.cmos.image = data() / "demo" / "cmos.bin";
    auto moved = use_user_copies(profile, "demo", m_folder / "state");
    ASSERT_FALSE(moved);
    EXPECT_NE(moved.error().message.find((m_folder / "state").string()), std::string::npos)
        << moved.error().message;
}

}
}
