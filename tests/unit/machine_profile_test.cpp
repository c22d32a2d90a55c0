/*
 * Checks parse_machine_profile and load_machine_profile: every key of a profile is read, relative
 * paths are resolved against the profile's folder, an empty text gives the defaults, and each kind
 * of bad input yields a single-line message that starts with the file and line. The errors are
 * checked through a parameter table; separate tests cover UTF-8 in texts, bytes that are not
 * UTF-8, control characters shown as escapes, the nesting limit checked before parsing, and a
 * missing file.
 */
#include "pc/machine/machine_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel::pc {
namespace {

// Never read from disk: the parse tests pass the text directly, and this path serves only to
// resolve relative paths against /machines and to prefix messages.
const std::filesystem::path kFile = "/machines/test.toml";

TEST(MachineProfile, ReadsEveryKeyWithPathsFromTheProfilesFolder)
{
    // Relative paths join the profile's folder, absolute ones stay as given, and ".." is folded
    // away: "../cmos.bin" from /machines becomes /cmos.bin.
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
    // Drive C names no type, so it falls back to ata.
    EXPECT_EQ(profile->drives[0]->type, DeviceType::Ata);
    ASSERT_TRUE(profile->drives[1]);
    EXPECT_EQ(profile->drives[1]->identify, "/abs/cd.bin");
    EXPECT_EQ(profile->drives[1]->type, DeviceType::Atapi);
    EXPECT_EQ(profile->cmos.image, "/cmos.bin");
}

TEST(MachineProfile, AnEmptyProfileIsPlainDosWithNothingAttached)
{
    // An empty text is not an error: environment dos, speaker none, no drives and no CMOS image.
    auto profile = parse_machine_profile("", kFile);
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile->environment, Environment::Dos);
    EXPECT_EQ(profile->speaker, SpeakerOutput::None);
    EXPECT_FALSE(profile->drives[0]);
    EXPECT_FALSE(profile->drives[1]);
    EXPECT_FALSE(profile->cmos.image);
}

// One row of the error table: name becomes the test's suffix and is what PrintTo shows, text is
// the profile, and message is the exact expected error.
struct BadProfile {
    const char* name;
    const char* text;
    const char* message;   // the whole message, file and line included
};

// Lets gtest show a failing parameter by its name instead of its raw bytes.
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
            "/machines/test.toml:1: an invalid key appeared." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MachineProfile, TextsAndCommentsMayHoldUtf8)
{
    auto profile = parse_machine_profile("# Laufwerke \xE2\x89\xA4 alt\n[drive.C]\nidentify = \"d\xC3\xBCmp.txt\" # \xC3\xBC\n"
                                         "[cmos]\nimage = '''c\xC3\xBC\n'''\n", kFile);
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile->drives[0]->identify, "/machines/d\xC3\xBCmp.txt");

    // A multi-line value text keeps its characters, line-ending backslash or not.
    auto multi = parse_machine_profile("[drive.C]\nidentify = \"\"\"d\xC3\xBC\\\n   mp.txt\"\"\"\n", kFile);
    ASSERT_TRUE(multi) << multi.error().message;
    EXPECT_EQ(multi->drives[0]->identify, "/machines/d\xC3\xBCmp.txt");
}

TEST(MachineProfile, AByteOrderMarkIsSkipped)
{
    auto profile = parse_machine_profile("\xEF\xBB\xBF" "environment = \"windows\"\n", kFile);
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile->environment, Environment::Windows);
}

// Non-ASCII characters where the grammar has no room for them, and the inputs that once led
// the TOML parser into undefined behaviour (a check whether a character is whitespace that
// reached an "unreachable" branch for U+00A1 to U+0499): each is one line naming the file and
// the line of the fault (the fuzz target runs them under UBSan).
TEST(MachineProfile, NonAsciiOutsideTextsIsAnErrorWithTheLine)
{
    struct Case {
        const char* text;
        const char* start;   // the start of the message
    };
    // Only the start of each message is fixed, because the cause comes from the parser; a quoted
    // non-ASCII key parses but is then refused as unknown, with the key shown as it is.
    const Case cases[] = {
        { "a=1=\"\xCE\xBA\"\n", "/machines/test.toml:1: " },
        { "[t]\na=1=\"\xCE\xBA\"\n", "/machines/test.toml:2: " },
        { "a={b=1,c=1=\"\xCE\xBA\"}\n", "/machines/test.toml:1: " },
        { "##158001Prive.D]\nidentify =1\"d\xC8\x8Dive@\n", "/machines/test.toml:2: " },
        { "# A PC\ni\xEF\xB3\xBF" "dentify = 1\n", "/machines/test.toml:2: " },
        { "environment = \"dos\\\"\" \xC3\xBC\n", "/machines/test.toml:1: " },
        { "[\"\xC3\xBC\"]\n", "/machines/test.toml:1: unknown key '\xC3\xBC'" },
        { "\"d\xC3\xBCmp\" = 1\n", "/machines/test.toml:1: unknown key 'd\xC3\xBCmp'" },
        { "identify = [\"\xC3\xBC\"]\n", "/machines/test.toml:1: unknown key 'identify'" },
        { "identify = \"a\"\"\xC3\xBC\"\n", "/machines/test.toml:1: " },
        { "identify = \"\"\"a\\\xC3\xBC\"\"\"\n", "/machines/test.toml:1: " },
        { "identify = \"\"\"a\\  \n  \xC2\xA0\"\"\"\n", "/machines/test.toml:1: unknown key 'identify'" },
    };
    // Besides its prefix, no message may hold a newline, so each error stays one line.
    for (auto& bad : cases) {
        auto profile = parse_machine_profile(bad.text, kFile);
        ASSERT_FALSE(profile) << bad.text;
        EXPECT_EQ(profile.error().message.rfind(bad.start, 0), 0u) << bad.text << ": " << profile.error().message;
        EXPECT_EQ(profile.error().message.find('\n'), std::string::npos) << profile.error().message;
    }
}

TEST(MachineProfile, BytesThatAreNotUtf8AreRefusedWithTheLine)
{
    // The second was found by the profile fuzz target: the parser's own message for a text
    // that is not UTF-8 read outside the text.
    const char* texts[] = {
        "# ok\nenvironment = 'dos\x92'\n",
        "# ok\na={a={b=',c=\x92\"={b=',c=\x92" "a={a={b=',c=\x92\"=\xCE\xB1\"\xCE\xBA\"\n}``\n",
        "# ok\nenvironment = \"\xED\xA0\x80\"\n",   // a surrogate
        "# ok\n# \xC0\xAF\n",                         // an overlong '/'
    };
    for (const char* text : texts) {
        auto profile = parse_machine_profile(text, kFile);
        ASSERT_FALSE(profile) << text;
        EXPECT_EQ(profile.error().message, "/machines/test.toml:2: not UTF-8 text") << text;
    }
}

TEST(MachineProfile, ControlCharactersInMessagesAreShownAsEscapes)
{
    // A key or a value the terminal would take as a command ("ESC ] 2 ; title BEL", CSI).
    auto key = parse_machine_profile("\"\\u001B]2;PWNED\\u0007\" = 1\n", kFile);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().message, "/machines/test.toml:1: unknown key '\\x1B]2;PWNED\\x07'");
    auto value = parse_machine_profile("environment = \"\\u009B2J\"\n", kFile);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().message,
        "/machines/test.toml:1: environment \"\\u009B2J\" is not one of dos, windows, desqview, windows+desqview");
}

TEST(MachineProfile, DeepNestingIsRefusedBeforeParsing)
{
    // The text is kMaxProfileBytes - 3 bytes long, just under the size limit, so only the depth
    // check can refuse it before the TOML parser recurses.
    std::string deep = "a = " + std::string(kMaxProfileBytes - 8, '[') + "\n";
    auto profile = parse_machine_profile(deep, kFile);
    ASSERT_FALSE(profile);
    EXPECT_EQ(profile.error().message, "/machines/test.toml:1: brackets nested more than 64 deep");
    // Three levels are within the limit, so the text parses and the key is then refused as
    // unknown.
    auto shallow = parse_machine_profile("a = [[[1]]]\n", kFile);
    ASSERT_FALSE(shallow);
    EXPECT_EQ(shallow.error().message, "/machines/test.toml:1: unknown key 'a'");
}

TEST(MachineProfile, AMissingFileNamesTheFileAndTheCause)
{
    // A file that cannot be read gives its path and the system's error text, with no line number.
    auto profile = load_machine_profile("/nonexistent/quorbel.toml");
    ASSERT_FALSE(profile);
    EXPECT_EQ(profile.error().message, "machine profile /nonexistent/quorbel.toml: No such file or directory");
}

}
}
