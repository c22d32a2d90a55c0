// The ATA trace on the real ports of the machine it runs on (the QEMU guest, before any IDE
// driver is loaded). Built statically: the guest has no libraries for it.

#include "ata_trace.h"

#include <sys/io.h>

#include <cerrno>
#include <cstring>

namespace {

struct RealPorts {
    std::uint8_t in8(std::uint16_t port) { return inb(port); }
    void out8(std::uint16_t port, std::uint8_t value) { outb(value, port); }
    std::uint16_t in16(std::uint16_t port) { return inw(port); }
};

}

int main()
{
    if (ioperm(0x1F0, 8, 1) != 0) {
        std::fprintf(stderr, "ata_trace: ioperm 0x1F0-0x1F7: %s\n", std::strerror(errno));
        return 1;
    }
    RealPorts ports;
    std::fputs(quorbel::qemu_test::AtaTrace(ports).run().c_str(), stdout);
    return 0;
}
