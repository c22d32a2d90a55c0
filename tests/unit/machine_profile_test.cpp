#include "pc/machine/machine_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel::pc {
namespace {

const std::filesystem::path kFile = "/machines/test.toml";

TEST(MachineProfile, ReadsEveryKeyWithPathsFromTheProfilesFolder)
{
    auto profile = parse_machine_profile(R"(
environment = "windows+desqview"
[speaker]
output = "log"
log = "beeps.log"
[ata]
controller = "piix"
[drive.C]
identify = "drives/c.txt"
busy-reads = 7
[drive.D]
identify = "/abs/cd.bin"
type = "atapi"
[cmos]
image = "../cmos.bin"
)", kFile);
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile->environment, Environment::WindowsAndDesqView);
    EXPECT_EQ(profile->speaker, SpeakerOutput::Log);
    EXPECT_EQ(profile->speaker_log, "/machines/beeps.log");
    ASSERT_TRUE(profile->drives[0]);
    EXPECT_EQ(profile->drives[0]->identify, "/machines/drives/c.txt");
    EXPECT_EQ(profile->drives[0]->busy_reads, 7u);
    EXPECT_EQ(profile->drives[0]->type, DeviceType::Ata);
    ASSERT_TRUE(profile->drives[1]);
    EXPECT_EQ(profile->drives[1]->identify, "/abs/cd.bin");
    EXPECT_EQ(profile->drives[1]->type, DeviceType::Atapi);
    EXPECT_EQ(profile->cmos.image, "/cmos.bin");
}

TEST(MachineProfile, AnEmptyProfileIsPlainDosWithNothingAttached)
{
    auto profile = parse_machine_profile("", kFile);
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile->environment, Environment::Dos);
    EXPECT_EQ(profile->speaker, SpeakerOutput::None);
    EXPECT_FALSE(profile->drives[0]);
    EXPECT_FALSE(profile->drives[1]);
    EXPECT_FALSE(profile->cmos.image);
}

struct BadProfile {
    const char* name;
    const char* text;
    const char* message;   // the whole message, file and line included
};

void PrintTo(const BadProfile& value, std::ostream* out) { *out << value.name; }


class MachineProfileErrors : public testing::TestWithParam<BadProfile> { };

TEST_P(MachineProfileErrors, NameTheFileTheLineAndTheCause)
{
    auto profile = parse_machine_profile(GetParam().text, kFile);
    ASSERT_FALSE(profile);
    EXPECT_EQ(profile.error().message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Table, MachineProfileErrors,
    testing::Values(
        BadProfile { "UnknownTopLevelKey", "environment = \"dos\"\nenviroment = \"dos\"\n",
            "/machines/test.toml:2: unknown key 'enviroment'" },
        BadProfile { "UnknownDriveKey", "[drive.C]\nidenitfy = \"c.txt\"\n",
            "/machines/test.toml:2: drive.C: unknown key 'idenitfy'" },
        BadProfile { "BadEnvironment", "\n\nenvironment = \"os2\"\n",
            "/machines/test.toml:3: environment \"os2\" is not one of dos, windows, desqview, windows+desqview" },
        BadProfile { "EnvironmentNotText", "environment = 3\n",
            "/machines/test.toml:1: environment must be a text in quotes" },
        BadProfile { "DriveE", "[drive.E]\nidentify = \"e.txt\"\n",
            "/machines/test.toml:1: drive.E: only drives C and D exist" },
        BadProfile { "DriveWithoutSource", "[drive.D]\nbusy-reads = 3\n",
            "/machines/test.toml:1: drive.D: needs identify = FILE or device = PATH" },
        BadProfile { "DriveWithTwoSources", "[drive.C]\nidentify = \"c.txt\"\ndevice = \"/dev/sda\"\n",
            "/machines/test.toml:1: drive.C: give either identify or device, not both" },
        BadProfile { "NegativeBusyReads", "[drive.C]\nidentify = \"c.txt\"\nbusy-reads = -1\n",
            "/machines/test.toml:3: drive.C.busy-reads must be a whole number from 0 to 1000000" },
        BadProfile { "BadDeviceType", "[drive.C]\nidentify = \"c.txt\"\ntype = \"scsi\"\n",
            "/machines/test.toml:3: drive.C.type \"scsi\" is not one of ata, atapi" },
        BadProfile { "LogWithoutFile", "[speaker]\noutput = \"log\"\n",
            "/machines/test.toml:1: speaker: output \"log\" needs log = FILE" },
        BadProfile { "BadSpeaker", "[speaker]\noutput = \"pcspkr\"\n",
            "/machines/test.toml:2: speaker.output \"pcspkr\" is not one of console, bell, log, none" },
        BadProfile { "UnknownCmosKey", "[cmos]\nimage = \"c.bin\"\nsize = 128\n",
            "/machines/test.toml:3: cmos: unknown key 'size'" },
        BadProfile { "BadController", "[ata]\ncontroller = \"ahci\"\n",
            "/machines/test.toml:2: ata.controller \"ahci\" is not one of piix, none" },
        BadProfile { "EmptyPath", "[cmos]\nimage = \"\"\n",
            "/machines/test.toml:2: cmos.image must not be empty" },
        BadProfile { "TomlSyntax", "[drive.C\nidentify = 1\n",
            "/machines/test.toml:1: Error while parsing table header: expected ']', saw '\\n'" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MachineProfile, TextsAndCommentsMayHoldAnyCharacterButKeysAreAscii)
{
    auto profile = parse_machine_profile("# Laufwerke \xE2\x89\xA4 alt\n[drive.C]\nidentify = \"d\xC3\xBCmp.txt\" # \xC3\xBC\n"
                                         "[cmos]\nimage = '''c\xC3\xBC\n'''\n", kFile);
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile->drives[0]->identify, "/machines/d\xC3\xBCmp.txt");

    // A non-ASCII character in a key is refused before the TOML parser sees it (this byte
    // sequence once led the parser into undefined behaviour).
    std::string key_text = "# A PC\ni\xEF\xB3\xBF" "dentify = 1\n";
    auto bad = parse_machine_profile(key_text, kFile);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message,
        "/machines/test.toml:2: only quoted texts and comments may hold characters other than ASCII");

    auto after_text = parse_machine_profile("environment = \"dos\\\"\" \xC3\xBC\n", kFile);
    ASSERT_FALSE(after_text);
    EXPECT_EQ(after_text.error().message,
        "/machines/test.toml:1: only quoted texts and comments may hold characters other than ASCII");
}

TEST(MachineProfile, NonAsciiOnlyInTextsThatAreValues)
{
    // Quotes that open no value, and the corners of multi-line texts where the TOML parser asks
    // whether a character is whitespace: refused before it sees them. The first was found by
    // the profile fuzz target (undefined behaviour inside the parser).
    const char* refused[] = {
        "##158001Prive.D]\nidentify =1\"d\xC8\x8Dive@\n",
        "\"d\xC3\xBCmp\" = 1\n",
        "[\"\xC3\xBC\"]\n",
        "identify = [\"\xC3\xBC\"]\n",
        "identify = \"a\"\"\xC3\xBC\"\n",
        "identify = \"\"\"a\\\xC3\xBC\"\"\"\n",
        "identify = \"\"\"a\\  \n  \xC3\xBC\"\"\"\n",
    };
    for (const char* text : refused) {
        auto profile = parse_machine_profile(text, kFile);
        ASSERT_FALSE(profile) << text;
        EXPECT_NE(profile.error().message.find("characters other than ASCII"), std::string::npos)
            << text << ": " << profile.error().message;
    }
    // A multi-line value text keeps its characters, line-ending backslash or not.
    auto multi = parse_machine_profile("[drive.C]\nidentify = \"\"\"d\xC3\xBC\\\n   mp.txt\"\"\"\n", kFile);
    ASSERT_TRUE(multi) << multi.error().message;
    EXPECT_EQ(multi->drives[0]->identify, "/machines/d\xC3\xBCmp.txt");
}

TEST(MachineProfile, AMissingFileNamesTheFileAndTheCause)
{
    auto profile = load_machine_profile("/nonexistent/quorbel.toml");
    ASSERT_FALSE(profile);
    EXPECT_EQ(profile.error().message, "machine profile /nonexistent/quorbel.toml: No such file or directory");
}

}
}
