// The emulated CMOS/RTC on ports 0x70/0x71: index masking, per-register rules, store errors.

#include "hw/cmos_map.h"
#include "pc/cmos/cmos_rtc.h"
#include "pc/bus/emulated_at.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace quorbel::pc {
namespace {

/// 128 bytes in memory whose registers can be made to fail.
class MemoryStore final : public CmosStore {
public:
    // Holds a reference, so the image must outlive the store. Rtc declares image before rtc, so
    // the image is built first and destroyed last.
    explicit MemoryStore(CmosImage& image) : m_image(image) { }
    Result<std::uint8_t> read(std::uint8_t index) override
    {
        // Indexes in unreadable fail with EIO and those in unwritable with ENOSPC, leaving the
        // image as it was.
        if (unreadable.contains(index))
            return system_error("cmos.bin", EIO);
        return m_image[index];
    }
    Result<void> write(std::uint8_t index, std::uint8_t value) override
    {
        if (unwritable.contains(index))
            return system_error("cmos.bin: write", ENOSPC);
        m_image[index] = value;
        return {};
    }
    std::set<std::uint8_t> unreadable;
    std::set<std::uint8_t> unwritable;

private:
    CmosImage& m_image;
};

struct Rtc {
    CmosImage image {};
    MemoryStore* store { nullptr };
    std::unique_ptr<CmosRtc> rtc;
    Rtc()
    {
        auto memory = std::make_unique<MemoryStore>(image);
        store = memory.get();
        rtc = std::make_unique<CmosRtc>(std::move(memory));
    }
    // Selects the register through the index port, then reads the data port.
    std::uint8_t read(std::uint8_t index)
    {
        rtc->out8(0x70, index);
        return rtc->in8(0x71);
    }
    void write(std::uint8_t index, std::uint8_t value)
    {
        rtc->out8(0x70, index);
        rtc->out8(0x71, value);
    }
};

TEST(CmosRtc, DecodesOnlyTheIndexAndDataPorts)
{
    Rtc rtc;
    EXPECT_TRUE(rtc.rtc->decodes(0x70));
    EXPECT_TRUE(rtc.rtc->decodes(0x71));
    for (std::uint16_t port : { 0x6F, 0x72, 0x1F0, 0x1F7, 0x170 })
        EXPECT_FALSE(rtc.rtc->decodes(port)) << port;
}

TEST(CmosRtc, TheIndexKeepsSevenBitsAndBitSevenMasksTheNmi)
{
    Rtc rtc;
    rtc.image[0x12] = 0x5A;
    // 0x92 is 0x12 with bit 7 set: register 0x12 is selected and the NMI is masked.
    rtc.rtc->out8(0x70, 0x92);
    EXPECT_TRUE(rtc.rtc->nmi_masked());
    EXPECT_EQ(rtc.rtc->selected(), 0x12);
    EXPECT_EQ(rtc.rtc->in8(0x71), 0x5A);
    rtc.rtc->out8(0x71, 0x33);
    EXPECT_EQ(rtc.image[0x12], 0x33);
    rtc.rtc->out8(0x70, 0x12);
    EXPECT_FALSE(rtc.rtc->nmi_masked());
}

TEST(CmosRtc, TheIndexPortReadsAsAFloatingBus)
{
    Rtc rtc;
    rtc.rtc->out8(0x70, 0x12);
    // Reading the index port gives 0xFF and leaves the selection unchanged.
    EXPECT_EQ(rtc.rtc->in8(0x70), 0xFF);
    EXPECT_EQ(rtc.rtc->selected(), 0x12);
}

TEST(CmosRtc, StatusRegistersFollowTheClockChip)
{
    Rtc rtc;
    rtc.image[0x0C] = 0x70;
    rtc.image[0x0D] = 0x00;
    // C and D are read-only: C has no interrupt pending, D says the battery is good.
    rtc.write(0x0C, 0xFF);
    rtc.write(0x0D, 0x00);
    EXPECT_EQ(rtc.image[0x0C], 0x70);
    EXPECT_EQ(rtc.image[0x0D], 0x00);
    // C reads 0 and D reads 0x80 whatever the image holds, and writes to them never reach the
    // image.
    EXPECT_EQ(rtc.read(0x0C), 0x00);
    EXPECT_EQ(rtc.read(0x0D), 0x80);
    // A's update-in-progress bit belongs to the chip.
    rtc.write(0x0A, 0xA6);
    // 0xA6 is stored as 0x26: bit 7 is dropped on writes, and on reads when the image has it set.
    EXPECT_EQ(rtc.image[0x0A], 0x26);
    rtc.image[0x0A] = 0xA6;
    EXPECT_EQ(rtc.read(0x0A), 0x26);
    // Everything else is plain memory, the checksum bytes and the top register included.
    for (std::uint8_t index : { 0x00, 0x0B, 0x0E, 0x10, 0x2E, 0x2F, 0x7F }) {
        // index ^ 0x5A gives each register its own value.
        rtc.write(index, static_cast<std::uint8_t>(index ^ 0x5A));
        EXPECT_EQ(rtc.image[index], index ^ 0x5A) << int(index);
        EXPECT_EQ(rtc.read(index), index ^ 0x5A) << int(index);
    }
}

TEST(CmosRtc, AnUnreadableRegisterFloatsAndItsErrorIsKept)
{
    Rtc rtc;
    rtc.image[0x10] = 0x40;
    rtc.store->unreadable = { 0x11, 0x12 };
    EXPECT_EQ(rtc.read(0x10), 0x40);
    EXPECT_FALSE(rtc.rtc->take_fault());
    // A failed read returns 0xFF, and its error is kept for take_fault.
    EXPECT_EQ(rtc.read(0x11), 0xFF);
    EXPECT_EQ(rtc.read(0x12), 0xFF);
    auto fault = rtc.rtc->take_fault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->errno_value, EIO);
    // The message is the store's text followed by the system error text.
    EXPECT_EQ(fault->message, "cmos.bin: Input/output error");
    EXPECT_FALSE(rtc.rtc->take_fault()) << "a fault is taken once";
}

TEST(CmosRtc, AWriteThatFailsKeepsTheRegisterAndTheFirstError)
{
    Rtc rtc;
    rtc.image[0x12] = 0x30;
    rtc.store->unwritable = { 0x12 };
    rtc.store->unreadable = { 0x13 };
    rtc.write(0x12, 0xF0);
    rtc.read(0x13);
    EXPECT_EQ(rtc.image[0x12], 0x30);
    // The write's ENOSPC is reported, not the later EIO, because only the first fault is kept.
    auto fault = rtc.rtc->take_fault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->errno_value, ENOSPC);
}

TEST(CmosRtc, AnswersOnTheEmulatedBus)
{
    CmosImage image {};
    image[0x2E] = 0x12;
    EmulatedAt at;
    at.attach(std::make_unique<CmosRtc>(std::make_unique<MemoryStore>(image)));
    at.out8(0x70, 0x2E);
    EXPECT_EQ(at.in8(0x71), 0x12);
    at.out8(0x71, 0x34);
    EXPECT_EQ(image[0x2E], 0x34);
}

}
}
