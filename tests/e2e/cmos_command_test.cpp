// The headless --cmos command, run as the real binary on a machine profile in a scratch folder.

#include "hw/cmos_map.h"
#include "support/identify_words.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sys/wait.h>

namespace quorbel {
namespace {

using test::read_file;
using test::ScratchFolder;
using test::write_file;

// What run returns: the binary's exit status and the text it wrote to standard output and standard
// error, read back from files.
struct Outcome {
    int exit_code;
    std::string out;
    std::string err;
};

std::string bytes_of(const CmosImage& image) { return { reinterpret_cast<const char*>(image.data()), image.size() }; }

// A size mismatch records a failure but still returns, copying what fits and leaving the rest
// zero, so a short file compares unequal instead of reading past its end.
CmosImage image_of(const std::string& bytes)
{
    CmosImage image {};
    EXPECT_EQ(bytes.size(), image.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    return image;
}

/// A drive that answers IDENTIFY with 1024 cylinders, 16 heads and 63 sectors, as a raw block.
std::string identify_block()
{
    IdentifyBlock words {};
    words[0] = 0x0040;   // fixed drive
    words[1] = 1024;
    words[3] = 16;
    words[6] = 63;
    return test::raw_block(words);
}

/// A set-up AT with drive C as type 2 and no drive D, checksum valid.
CmosImage setup_image()
{
    CmosImage image {};
    // Register 0x12 = 0x20 puts type 2 in C's high nibble and 0 in D's low nibble.
    image[0x0D] = 0x80;
    image[0x10] = 0x40;
    image[0x12] = 0x20;
    image[0x14] = 0x01;
    image[0x15] = 0x80;
    image[0x16] = 0x02;
    image[0x18] = 0x0C;
    image[0x24] = 0x77;
    set_cmos_checksum(image);
    image[0x32] = 0x19;
    return image;
}

class CmosCommand : public testing::Test {
protected:
    // The default profile names cmos.bin but never creates it; tests that need an image write one,
    // and AMissingImageIsMadeValidAndThenWritten relies on its absence.
    void SetUp() override
    {
        write_file(folder / "c.bin", identify_block());
        write_profile("[drive.C]\nidentify = \"c.bin\"\n[cmos]\nimage = \"cmos.bin\"\n");
    }

    void write_profile(const std::string& text) { write_file(folder / "machine.toml", text); }

    Outcome run(const std::string& arguments)
    {
        // Standard input comes from /dev/null so the binary never waits on the test's terminal.
        std::string command = std::string(QUORBEL_BINARY) + " --machine " + (folder / "machine.toml").string()
            + " " + arguments + " > " + (folder / "out.txt").string() + " 2> " + (folder / "err.txt").string()
            + " < /dev/null";
        int status = std::system(command.c_str());
        // A run ended by a signal fails this expectation, yet an outcome is still returned.
        EXPECT_TRUE(WIFEXITED(status)) << command;
        return { WEXITSTATUS(status), read_file(folder / "out.txt"), read_file(folder / "err.txt") };
    }

    ScratchFolder folder;
};

/// One drive stored as type 47: its nibble of register 0x12, its extended type register and its
/// nine-byte parameter block.
struct DriveWrite {
    const char* name;
    const char* arguments;
    std::uint8_t drive_types;          // register 0x12 afterwards
    std::uint8_t extended_register;    // 0x19 for C, 0x1A for D
    std::uint8_t block_register;       // 0x1B for C, 0x24 for D
    std::array<std::uint8_t, 9> block;
};

// Lets gtest print a case by its name in failure messages instead of its bytes.
void PrintTo(const DriveWrite& write, std::ostream* out) { *out << write.name; }

// Cylinders 1024 = 0x0400 go low byte first (0x00, 0x04), then 16 heads as 0x10, and 63 sectors =
// 0x3F end the block; an absent value is 0xFFFF. For D, 0x2F keeps C's type 2 in the high nibble
// and puts F in the low one.
const DriveWrite kDriveWrites[] = {
    // Type 47 in the high nibble; cylinders 1024, 16 heads, no precompensation or landing zone.
    { "DriveC", "--cmos C", 0xF0, 0x19, 0x1B, { 0x00, 0x04, 0x10, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x3F } },
    // The low nibble; precompensation 300 (0x012C) and landing zone 1023 (0x03FF).
    { "DriveDWithPrecompensationAndLandingZone", "--cmos d --precomp 300 --landing 1023", 0x2F, 0x1A, 0x24,
        { 0x00, 0x04, 0x10, 0x2C, 0x01, 0x00, 0xFF, 0x03, 0x3F } },
};

class CmosCommandWrite : public CmosCommand, public testing::WithParamInterface<DriveWrite> { };

TEST_P(CmosCommandWrite, WritesTypeFortySevenIntoTheImage)
{
    const DriveWrite& write = GetParam();
    // Both drives share one identify file, so either can be written.
    write_profile("[drive.C]\nidentify = \"c.bin\"\n[drive.D]\nidentify = \"c.bin\"\n[cmos]\nimage = \"cmos.bin\"\n");
    CmosImage before = setup_image();
    write_file(folder / "cmos.bin", bytes_of(before));

    Outcome result = run(write.arguments);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "CMOS has been written.\n");
    EXPECT_EQ(result.err, "");

    // Only register 0x12, the extended register, the block and the checksum change, so any other
    // byte the binary alters fails the comparison.
    CmosImage expected = before;
    expected[0x12] = write.drive_types;
    // 0x2F is 47, the type.
    expected[write.extended_register] = 0x2F;
    std::copy(write.block.begin(), write.block.end(), expected.begin() + write.block_register);
    set_cmos_checksum(expected);
    EXPECT_EQ(image_of(read_file(folder / "cmos.bin")), expected);
}

INSTANTIATE_TEST_SUITE_P(CmosCommand, CmosCommandWrite, testing::ValuesIn(kDriveWrites),
    [](const testing::TestParamInfo<DriveWrite>& info) { return std::string(info.param.name); });

TEST_F(CmosCommand, AMissingImageIsMadeValidAndThenWritten)
{
    // No cmos.bin exists here.
    Outcome result = run("--cmos C");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    CmosImage image = image_of(read_file(folder / "cmos.bin"));
    EXPECT_EQ(stored_cmos_checksum(image), cmos_checksum(image));
    EXPECT_EQ(image[0x12] & 0xF0, 0xF0);
    // 0x1C is C's block start 0x1B plus one: the high byte 0x04 of 1024 cylinders.
    EXPECT_EQ(image[0x1C], 0x04);
}

TEST_F(CmosCommand, AWrongChecksumWritesNothing)
{
    CmosImage before = setup_image();
    // One flipped bit in register 0x2F is enough for the binary to reject the image.
    before[0x2F] ^= 0x01;
    write_file(folder / "cmos.bin", bytes_of(before));

    Outcome result = run("--cmos C");
    EXPECT_EQ(result.exit_code, 4);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "CMOS checksum is invalid!\n");
    // The file must come back byte for byte.
    EXPECT_EQ(read_file(folder / "cmos.bin"), bytes_of(before));
}

TEST_F(CmosCommand, AnAbsentDriveWritesNothing)
{
    write_file(folder / "cmos.bin", bytes_of(setup_image()));
    // The profile has no drive D, so D gives no response and exit code 3.
    Outcome result = run("--cmos D");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, "No response from Drive [D] !\n");
    // setup_image builds the same bytes each call, so a fresh one stands for what was written.
    EXPECT_EQ(read_file(folder / "cmos.bin"), bytes_of(setup_image()));
}

TEST_F(CmosCommand, AMachineWithoutCmosSaysSo)
{
    // Without a [cmos] table, exit code 4 comes with the checksum line followed by a line naming
    // the missing table.
    write_profile("[drive.C]\nidentify = \"c.bin\"\n");
    Outcome result = run("--cmos C");
    EXPECT_EQ(result.exit_code, 4);
    EXPECT_EQ(result.err, "CMOS checksum is invalid!\n"
                          "quorbel: this machine has no CMOS (its profile has no [cmos] table)\n");
}

TEST_F(CmosCommand, AnImageOfTheWrongSizeStopsBeforeAnything)
{
    // 100 bytes instead of 128: exit code 2 and the file is left unchanged.
    write_file(folder / "cmos.bin", std::string(100, '\0'));
    Outcome result = run("--cmos C");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "quorbel: " + (folder / "cmos.bin").string() + ": a CMOS image is 128 bytes, this file has 100\n");
    EXPECT_EQ(read_file(folder / "cmos.bin"), std::string(100, '\0'));
}

TEST_F(CmosCommand, TheKernelsCmosIsWrittenOnlyWithYes)
{
    // A regular file plays the kernel's nvram device: register r at offset r - 14.
    CmosImage cmos = setup_image();
    // Dropping registers 0-13 puts register 14 at offset 0.
    std::string nvram = bytes_of(cmos).substr(14);
    write_file(folder / "nvram", nvram);
    write_profile("[drive.C]\nidentify = \"c.bin\"\n[cmos]\ndevice = \"" + (folder / "nvram").string() + "\"\n");

    // Without --yes the run exits 2, names --yes in its error and leaves the device file alone.
    Outcome refused = run("--cmos C");
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
    EXPECT_EQ(read_file(folder / "nvram"), nvram);

    Outcome confirmed = run("--cmos C --yes");
    EXPECT_EQ(confirmed.exit_code, 0) << confirmed.err;
    EXPECT_EQ(confirmed.out, "CMOS has been written.\n");
    std::string after = read_file(folder / "nvram");
    ASSERT_EQ(after.size(), nvram.size());
    // Register 0x12 is at offset 0x12 - 14 = 4.
    EXPECT_EQ(static_cast<std::uint8_t>(after[0x12 - 14]), 0xF0);
    EXPECT_EQ(static_cast<std::uint8_t>(after[0x1C - 14]), 0x04);
    // Putting 14 zero bytes back in front rebuilds a 128-byte image so register numbers index it
    // directly.
    CmosImage image = image_of(std::string(14, '\0') + after);
    EXPECT_EQ(stored_cmos_checksum(image), cmos_checksum(image));
}

}
}
