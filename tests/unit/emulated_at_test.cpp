// The emulated bus: which device answers on which port, with the ATA channel's direct path.

#include "pc/ata/ata_channel.h"
#include "pc/bus/emulated_at.h"

#include "support/identify_words.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorbel::pc {
namespace {

using namespace ata;

/// Answers `value` on the ports it decodes and remembers the writes it took.
class FixedDevice final : public IoDevice {
public:
    FixedDevice(std::uint16_t first, std::uint16_t last, std::uint8_t value)
        : m_first(first), m_last(last), m_value(value) { }
    bool decodes(std::uint16_t port) const override { return port >= m_first && port <= m_last; }
    std::uint8_t in8(std::uint16_t) override { return m_value; }
    void out8(std::uint16_t port, std::uint8_t value) override { writes.push_back({ port, value }); }
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;

private:
    std::uint16_t m_first;
    std::uint16_t m_last;
    std::uint8_t m_value;
};

std::unique_ptr<AtaChannel> channel_with_disk()
{
    return std::make_unique<AtaChannel>(
        AtaDeviceSetup { AtaDeviceKind::Disk, std::make_unique<FixedIdentify>(test::disk_words(615, 4, 17)), 0 },
        AtaDeviceSetup {});
}

TEST(EmulatedAt, ChannelAnswersItsTaskFileAndNothingElse)
{
    EmulatedAt at;
    at.attach(channel_with_disk());
    at.out8(kPortDevice, 0xA0);
    EXPECT_EQ(at.in8(kPortDevice), 0xA0);
    EXPECT_EQ(at.in8(kPortStatusCommand), 0x50);
    at.out8(kPortStatusCommand, kCommandIdentify);
    EXPECT_EQ(at.in8(kPortStatusCommand), 0x58);
    EXPECT_EQ(at.in16(kPortData), test::disk_words(615, 4, 17)[0]);
    // Next to the task file and far above it nothing decodes: the bus floats high.
    EXPECT_EQ(at.in8(kPortData - 1), 0xFF);
    EXPECT_EQ(at.in8(kPortStatusCommand + 1), 0xFF);
    EXPECT_EQ(at.in16(0x3F6), 0xFFFF);
    EXPECT_EQ(at.in8(0xC000), 0xFF);
}

TEST(EmulatedAt, FirstDeviceThatDecodesAPortKeepsIt)
{
    // A device plugged in before the channel that decodes its status port keeps that port;
    // the channel still answers the others.
    EmulatedAt at;
    auto early = std::make_unique<FixedDevice>(kPortStatusCommand, kPortStatusCommand, 0x12);
    auto* early_device = early.get();
    at.attach(std::move(early));
    at.attach(channel_with_disk());
    at.out8(kPortDevice, 0xA0);
    EXPECT_EQ(at.in8(kPortDevice), 0xA0);
    EXPECT_EQ(at.in8(kPortStatusCommand), 0x12);
    at.out8(kPortStatusCommand, kCommandIdentify);
    ASSERT_EQ(early_device->writes.size(), 1u);
    EXPECT_EQ(early_device->writes[0].second, kCommandIdentify);
    // The channel never saw IDENTIFY: no data phase.
    EXPECT_EQ(at.in16(kPortData), 0);

    // Plugged in after the channel, the same device gets nothing of the task file.
    EmulatedAt later;
    later.attach(channel_with_disk());
    auto late = std::make_unique<FixedDevice>(kPortStatusCommand, kPortStatusCommand + 1, 0x34);
    auto* late_device = late.get();
    later.attach(std::move(late));
    later.out8(kPortDevice, 0xA0);
    EXPECT_EQ(later.in8(kPortStatusCommand), 0x50);
    later.out8(kPortStatusCommand, kCommandIdentify);
    EXPECT_TRUE(late_device->writes.empty());
    EXPECT_EQ(later.in8(kPortStatusCommand + 1), 0x34);
}

TEST(EmulatedAt, PortsAboveTheIsaRangeReachTheirDevice)
{
    EmulatedAt at;
    at.attach(std::make_unique<FixedDevice>(0xC000, 0xC001, 0x5A));
    at.attach(channel_with_disk());
    EXPECT_EQ(at.in8(0xC000), 0x5A);
    EXPECT_EQ(at.in16(0xC000), 0x5A5A);
    EXPECT_EQ(at.in8(0xC002), 0xFF);
    at.out8(kPortDevice, 0xB0);
    EXPECT_EQ(at.in8(kPortStatusCommand), 0x00);  // the empty slave position
}

}
}
