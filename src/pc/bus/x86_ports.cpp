#include "pc/bus/x86_ports.h"

#if defined(__x86_64__) || defined(__i386__)
#    include <sys/io.h>
#endif

namespace quorbel::pc {

#if defined(__x86_64__) || defined(__i386__)

namespace {

struct PortRange {
    unsigned long first;
    unsigned long count;
    const char* name;
};

// The task file of the primary ATA channel and the RTC's index/data pair.
constexpr PortRange kRanges[] = {
    { 0x1F0, 8, "ATA ports 0x1F0-0x1F7" },
    { 0x70, 2, "CMOS ports 0x70-0x71" },
};

class X86Ports final : public PortBus {
public:
    ~X86Ports() override
    {
        for (auto& range : kRanges)
            ioperm(range.first, range.count, 0);
    }

    std::uint8_t in8(std::uint16_t port) override { return inb(port); }
    void out8(std::uint16_t port, std::uint8_t value) override { outb(value, port); }
    std::uint16_t in16(std::uint16_t port) override { return inw(port); }
};

}

Result<std::unique_ptr<PortBus>> make_x86_ports()
{
    for (auto& range : kRanges) {
        if (ioperm(range.first, range.count, 1) != 0)
            return system_error(std::string("ioperm ") + range.name + " (needs root on x86)");
    }
    return std::make_unique<X86Ports>();
}

#else

Result<std::unique_ptr<PortBus>> make_x86_ports()
{
    return plain_error("--ports: direct port I/O exists only on x86 PCs");
}

#endif

}
