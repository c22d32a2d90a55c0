// WriteCMOS against a 128-byte CMOS model on a bus that records every port access.

#include "hw/cmos_map.h"
#include "drive/cmos_writer.h"
#include "hw/port_bus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace quorbel::drive {
namespace {

// The three accesses WriteCMOS may make: select a register, read it, or write it.
enum class Kind { IndexWrite, DataRead, DataWrite };

struct Access {
    Kind kind;
    std::uint8_t value;   // the index written, the byte read or the byte written
    bool operator==(const Access&) const = default;
};

// Formats an access as its port operation and value, such as "out 70 12", for failure messages.
std::string describe(const Access& access)
{
    char text[32];
    const char* kind = access.kind == Kind::IndexWrite ? "out 70" : access.kind == Kind::DataRead ? "in 71" : "out 71";
    std::snprintf(text, sizeof text, "%s %02X", kind, access.value);
    return text;
}

/// Ports 0x70/0x71 over 128 bytes; any other port or an access out of order fails the test.
class RecordingCmosBus final : public PortBus {
public:
    explicit RecordingCmosBus(const CmosImage& image) : m_image(image) { }

    // A read of any port but the data port fails the test. The byte comes from the last selected
    // register.
    std::uint8_t in8(std::uint16_t port) override
    {
        EXPECT_EQ(port, kCmosDataPort) << "read of port " << port;
        std::uint8_t value = m_image[m_index];
        m_accesses.push_back({ Kind::DataRead, value });
        return value;
    }
    void out8(std::uint16_t port, std::uint8_t value) override
    {
        if (port == kCmosIndexPort) {
            // Only the low seven bits select a register, but the raw value is recorded, so a set
            // bit 7 would show in the access list.
            m_index = value & 0x7F;
            m_accesses.push_back({ Kind::IndexWrite, value });
            return;
        }
        EXPECT_EQ(port, kCmosDataPort) << "write to port " << port;
        m_image[m_index] = value;
        m_accesses.push_back({ Kind::DataWrite, value });
    }
    // A 16-bit read fails the test and returns 0xFFFF.
    std::uint16_t in16(std::uint16_t port) override
    {
        ADD_FAILURE() << "16-bit read of port " << port;
        return 0xFFFF;
    }

    const CmosImage& image() const { return m_image; }
    const std::vector<Access>& accesses() const { return m_accesses; }
    void forget_accesses() { m_accesses.clear(); }

private:
    CmosImage m_image;
    std::uint8_t m_index { 0 };
    std::vector<Access> m_accesses;
};

// Sizes are compared first, then elements, so a failure names the first access that differs.
void expect_same_accesses(const std::vector<Access>& actual, const std::vector<Access>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "access " << i << ": " << describe(actual[i]) << ", expected " << describe(expected[i]);
}

void add_read(std::vector<Access>& accesses, std::uint8_t index, std::uint8_t value)
{
    accesses.push_back({ Kind::IndexWrite, index });
    accesses.push_back({ Kind::DataRead, value });
}

void add_write(std::vector<Access>& accesses, std::uint8_t index, std::uint8_t value)
{
    accesses.push_back({ Kind::IndexWrite, index });
    accesses.push_back({ Kind::DataWrite, value });
}

/// The port accesses of a successful call that turns `before` into `after`, written out from
/// the register sequence: verify, type nibble, extended type, block, sum again, checksum.
std::vector<Access> successful_call(const CmosImage& before, const CmosImage& after, bool first_disk)
{
    std::vector<Access> accesses;
    // Checksum verification reads every register from 0x10 to 0x2F once, with its value before the
    // call.
    for (int index = 0x10; index <= 0x2F; ++index)
        add_read(accesses, static_cast<std::uint8_t>(index), before[static_cast<std::size_t>(index)]);
    // The type byte is read, then written back with the drive's nibble set.
    add_read(accesses, 0x12, before[0x12]);
    add_write(accesses, 0x12, after[0x12]);
    // The extended type 0x2F goes to 0x19 for drive C and to 0x1A otherwise.
    add_write(accesses, first_disk ? 0x19 : 0x1A, 0x2F);
    // Nine block bytes are written from 0x1B for drive C or from 0x24 otherwise, including any
    // whose value does not change.
    std::uint8_t base = first_disk ? 0x1B : 0x24;
    for (int offset = 0; offset < 9; ++offset)
        add_write(accesses, static_cast<std::uint8_t>(base + offset), after[static_cast<std::size_t>(base + offset)]);
    // The sum is taken again over 0x10..0x2D with the new values, then stored high byte at 0x2E
    // and low byte at 0x2F.
    for (int index = 0x10; index <= 0x2D; ++index)
        add_read(accesses, static_cast<std::uint8_t>(index), after[static_cast<std::size_t>(index)]);
    add_write(accesses, 0x2E, after[0x2E]);
    add_write(accesses, 0x2F, after[0x2F]);
    return accesses;
}

using Registers = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

// Builds an all-zero image holding the given registers and a valid checksum.
CmosImage image_with(const Registers& registers)
{
    CmosImage image {};
    for (auto [index, value] : registers)
        image[index] = value;
    set_cmos_checksum(image);
    return image;
}

struct WriteCase {
    const char* name;
    Registers before;         // set on an all-zero CMOS whose checksum is then made valid
    char drive;
    std::uint16_t cylinders, heads, precomp, landing, sectors;
    Registers changed;        // every register that must differ afterwards, checksum aside
    int checksum;             // the expected checksum, or -1 for "the sum of the new contents"
};

// gtest prints a parameter with PrintTo, so failures name the case instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

// A set-up machine with bytes inside the checksum range and outside it (0x00, 0x30, 0x31, 0x7F),
// so the full-image comparison shows WriteCMOS leaves the outside bytes alone. 0x24 lies in drive
// D's block.
const Registers kOtherSetup = { { 0x10, 0x40 }, { 0x14, 0x01 }, { 0x15, 0x80 }, { 0x16, 0x02 }, { 0x18, 0x0C },
    { 0x24, 0x33 }, { 0x2D, 0x99 }, { 0x00, 0x59 }, { 0x30, 0x00 }, { 0x31, 0x0C }, { 0x7F, 0xA5 } };

// Takes its argument by value, so kOtherSetup stays unchanged. A later entry for the same index
// wins in image_with.
Registers with(Registers registers, std::uint8_t index, std::uint8_t value)
{
    registers.emplace_back(index, value);
    return registers;
}

// In AllZeroDriveC, 1024 cylinders (0x0400) give 00 04 from 0x1B, and 16 heads give 0x10. Precomp
// and landing 0xFFFF give FF FF each, and 63 sectors give 0x3F. The checksum is 0xF0 + 0x2F + 0x04
// + 0x10 + 4 × 0xFF + 0x3F = 1390 = 0x056E. From a type byte of 0x30, drive C gives 0xF0 and drive
// D gives 0x3F. In the last case, 615 is 0x0267, while heads 0x0110 and sectors 0x0211 keep only
// 0x10 and 0x11.
const WriteCase kWriteCases[] = {
    { "AllZeroDriveC", {}, 'C', 1024, 16, 0xFFFF, 0xFFFF, 63,
        { { 0x12, 0xF0 }, { 0x19, 0x2F }, { 0x1C, 0x04 }, { 0x1D, 0x10 }, { 0x1E, 0xFF }, { 0x1F, 0xFF }, { 0x21, 0xFF },
            { 0x22, 0xFF }, { 0x23, 0x3F } },
        0x056E },
    { "TypesThirtyDriveC", with(kOtherSetup, 0x12, 0x30), 'C', 1024, 16, 0xFFFF, 0xFFFF, 63,
        { { 0x12, 0xF0 }, { 0x19, 0x2F }, { 0x1C, 0x04 }, { 0x1D, 0x10 }, { 0x1E, 0xFF }, { 0x1F, 0xFF }, { 0x21, 0xFF },
            { 0x22, 0xFF }, { 0x23, 0x3F } },
        -1 },
    { "TypesThirtyDriveD", with(kOtherSetup, 0x12, 0x30), 'D', 0x1234, 7, 300, 0x5678, 17,
        { { 0x12, 0x3F }, { 0x1A, 0x2F }, { 0x24, 0x34 }, { 0x25, 0x12 }, { 0x26, 0x07 }, { 0x27, 0x2C }, { 0x28, 0x01 },
            { 0x2A, 0x78 }, { 0x2B, 0x56 }, { 0x2C, 0x11 } },
        -1 },
    { "TypesF0DriveCWritesItBackUnchanged", with(with(kOtherSetup, 0x12, 0xF0), 0x19, 0x2F), 'C', 1024, 16, 0xFFFF, 0xFFFF, 63,
        { { 0x1C, 0x04 }, { 0x1D, 0x10 }, { 0x1E, 0xFF }, { 0x1F, 0xFF }, { 0x21, 0xFF }, { 0x22, 0xFF }, { 0x23, 0x3F } },
        -1 },
    { "LowerCaseCActsAsD", with(kOtherSetup, 0x12, 0x30), 'c', 1024, 16, 0xFFFF, 0xFFFF, 63,
        { { 0x12, 0x3F }, { 0x1A, 0x2F }, { 0x24, 0x00 }, { 0x25, 0x04 }, { 0x26, 0x10 }, { 0x27, 0xFF }, { 0x28, 0xFF },
            { 0x2A, 0xFF }, { 0x2B, 0xFF }, { 0x2C, 0x3F } },
        -1 },
    { "LetterEActsAsD", {}, 'E', 1024, 16, 0xFFFF, 0xFFFF, 63,
        { { 0x12, 0x0F }, { 0x1A, 0x2F }, { 0x25, 0x04 }, { 0x26, 0x10 }, { 0x27, 0xFF }, { 0x28, 0xFF }, { 0x2A, 0xFF },
            { 0x2B, 0xFF }, { 0x2C, 0x3F } },
        -1 },
    { "HeadsAndSectorsKeepTheirLowByte", {}, 'C', 615, 0x0110, 0, 0, 0x0211,
        { { 0x12, 0xF0 }, { 0x19, 0x2F }, { 0x1B, 0x67 }, { 0x1C, 0x02 }, { 0x1D, 0x10 }, { 0x23, 0x11 } },
        -1 },
};

class WriteCmosCase : public testing::TestWithParam<WriteCase> { };

TEST_P(WriteCmosCase, WritesExactlyTheSequenceAndTheRegisters)
{
    const WriteCase& c = GetParam();
    CmosImage before = image_with(c.before);
    RecordingCmosBus bus(before);
    ScopedPortBus installed(bus);

    EXPECT_EQ(WriteCMOS(c.drive, c.cylinders, c.heads, c.precomp, c.landing, c.sectors), 1);

    CmosImage expected = before;
    for (auto [index, value] : c.changed) {
        // Each listed register must really change, so a table entry that only repeats the old
        // value cannot pass.
        EXPECT_NE(before[index], value) << "the table lists register " << int(index) << " as changed";
        expected[index] = value;
    }
    // With checksum -1 the expected sum is just the sum of the expected image; a given checksum is
    // checked as well.
    std::uint16_t sum = cmos_checksum(expected);
    if (c.checksum >= 0) {
        EXPECT_EQ(sum, c.checksum);
    }
    expected[0x2E] = static_cast<std::uint8_t>(sum >> 8);
    expected[0x2F] = static_cast<std::uint8_t>(sum & 0xFF);
    for (int index = 0; index < kCmosSize; ++index)
        EXPECT_EQ(bus.image()[static_cast<std::size_t>(index)], expected[static_cast<std::size_t>(index)]) << "register " << index;

    // Only drive == 'C' picks drive C's registers for the expected sequence, so 'c' and 'E' are
    // checked against drive D's.
    expect_same_accesses(bus.accesses(), successful_call(before, expected, c.drive == 'C'));
}

// Each test is named after the case's name field, which gtest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(WriteCmos, WriteCmosCase, testing::ValuesIn(kWriteCases),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(WriteCmos, AllZeroDriveCGivesTheKnownBlockAndChecksum)
{
    // An all-zero image has a stored and a computed sum of 0, so it passes the checksum check.
    RecordingCmosBus bus(CmosImage {});
    ScopedPortBus installed(bus);
    ASSERT_EQ(WriteCMOS('C', 1024, 16, 0xFFFF, 0xFFFF, 63), 1);

    // The sixth byte, 0x20, stays 0x00: precomp fills 0x1E..0x1F and landing fills 0x21..0x22.
    const std::uint8_t block[9] = { 0x00, 0x04, 0x10, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x3F };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bus.image()[0x1B + i], block[i]) << "register " << 0x1B + i;
    EXPECT_EQ(bus.image()[0x12], 0xF0);
    EXPECT_EQ(bus.image()[0x19], 0x2F);
    // Drive D's extended type and block are left untouched.
    EXPECT_EQ(bus.image()[0x1A], 0x00);
    for (int index = 0x24; index <= 0x2C; ++index)
        EXPECT_EQ(bus.image()[index], 0x00) << "register " << index;
    // 0x056E is stored high byte first.
    EXPECT_EQ(bus.image()[0x2E], 0x05);
    EXPECT_EQ(bus.image()[0x2F], 0x6E);
    // The last register selected is 0x2F.
    ASSERT_FALSE(bus.accesses().empty());
    EXPECT_EQ(bus.accesses()[bus.accesses().size() - 2], (Access { Kind::IndexWrite, 0x2F }));
}

TEST(WriteCmos, ASecondIdenticalCallChangesNothing)
{
    RecordingCmosBus bus(image_with(kOtherSetup));
    ScopedPortBus installed(bus);
    ASSERT_EQ(WriteCMOS('D', 989, 5, 0xFFFF, 0xFFFF, 17), 1);
    CmosImage after_first = bus.image();
    // Earlier accesses are dropped so only the second call's are compared.
    bus.forget_accesses();

    EXPECT_EQ(WriteCMOS('D', 989, 5, 0xFFFF, 0xFFFF, 17), 1);
    EXPECT_EQ(bus.image(), after_first);
    // The repeat still makes every read and write, with the same values.
    expect_same_accesses(bus.accesses(), successful_call(after_first, after_first, false));
}

TEST(WriteCmos, AWrongChecksumChangesNothingAndOnlyReads)
{
    // ±1 changes the low byte of the stored sum and 0x100 the high byte, so both bytes are
    // checked.
    for (int delta : { 1, -1, 0x100 }) {
        CmosImage before = image_with(kOtherSetup);
        std::uint16_t wrong = static_cast<std::uint16_t>(cmos_checksum(before) + delta);
        before[0x2E] = static_cast<std::uint8_t>(wrong >> 8);
        before[0x2F] = static_cast<std::uint8_t>(wrong & 0xFF);
        RecordingCmosBus bus(before);
        ScopedPortBus installed(bus);

        // A mismatch returns 0 after only the 32 verifying reads, with no writes.
        EXPECT_EQ(WriteCMOS('C', 1024, 16, 0xFFFF, 0xFFFF, 63), 0) << "delta " << delta;
        for (int index = 0; index < kCmosSize; ++index)
            EXPECT_EQ(bus.image()[static_cast<std::size_t>(index)], before[static_cast<std::size_t>(index)]) << "register " << index;

        std::vector<Access> expected;
        for (int index = 0x10; index <= 0x2F; ++index)
            add_read(expected, static_cast<std::uint8_t>(index), before[static_cast<std::size_t>(index)]);
        expect_same_accesses(bus.accesses(), expected);
    }
}

TEST(CmosChecksum, SumsRegisters10To2DOnly)
{
    CmosImage image {};
    image.fill(0xFF);
    // 0x10..0x2D is 30 registers, so the sum is 30 × 255 = 7650 when all are 0xFF.
    EXPECT_EQ(cmos_checksum(image), 30 * 255);
    image[0x0F] = 0;
    image[0x2E] = 0;
    image[0x2F] = 0;
    // Zeroing 0x0F, 0x2E and 0x2F leaves the sum unchanged because they lie outside the range.
    EXPECT_EQ(cmos_checksum(image), 30 * 255);
    image[0x10] = 0;
    image[0x2D] = 1;
    // Setting 0x10 to 0 removes 255, and setting 0x2D to 1 replaces 255 with 1: 28 × 255 + 1 =
    // 7141.
    EXPECT_EQ(cmos_checksum(image), 28 * 255 + 1);
    set_cmos_checksum(image);
    EXPECT_EQ(stored_cmos_checksum(image), 28 * 255 + 1);
    // 7141 is 0x1BE5, so 0x2E holds 0x1B.
    EXPECT_EQ(image[0x2E], (28 * 255 + 1) >> 8);
}

}
}
