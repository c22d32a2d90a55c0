#pragma once
// One fixed sequence of accesses to the CMOS ports 0x70/0x71, written down as text: every write
// and what every read returned. The guest runs it on QEMU's MC146818 through real ports, the
// host on quorbel's emulated CMOS/RTC seeded with the registers the guest read first; the two
// listings must be equal line for line. The clock registers 0x00-0x0C are left out: they tick
// (and reading 0x0C clears its flags) on a running chip. Register 0x40 is written and restored.

#include <cstdint>
#include <cstdio>
#include <string>

namespace quorbel::qemu_test {

template <class Bus>
class CmosTrace {
public:
    explicit CmosTrace(Bus& bus) : m_bus(bus) { }

    const std::string& run()
    {
        note("registers 0x0E-0x7F");
        for (int index = 0x0E; index < 0x80; ++index) {
            write(0x70, static_cast<std::uint8_t>(index));
            read(0x71);
        }
        note("the index port is write-only");
        read(0x70);
        note("bit 7 of the index masks NMI; the low seven bits pick the register");
        write(0x70, 0x80 | 0x12);
        read(0x71);
        write(0x70, 0x80 | 0x2E);
        read(0x71);
        note("register D: RAM and time valid; a write is lost");
        write(0x70, 0x0D);
        read(0x71);
        write(0x70, 0x0D);
        write(0x71, 0x00);
        write(0x70, 0x0D);
        read(0x71);
        note("a write to register 0x40 sticks, also through an index with bit 7 set");
        write(0x70, 0x40);
        std::uint8_t saved = read(0x71);
        write(0x70, 0x40);
        write(0x71, 0x5A);
        write(0x70, 0x40);
        read(0x71);
        write(0x70, 0xC0);
        write(0x71, 0xA5);
        write(0x70, 0x40);
        read(0x71);
        write(0x70, 0x40);
        write(0x71, saved);
        write(0x70, 0x40);
        read(0x71);
        return m_text;
    }

private:
    void note(const char* text) { m_text += std::string("# ") + text + "\n"; }

    void write(std::uint16_t port, std::uint8_t value)
    {
        m_bus.out8(port, value);
        char line[32];
        std::snprintf(line, sizeof line, "out %02x %02x\n", port, value);
        m_text += line;
    }

    std::uint8_t read(std::uint16_t port)
    {
        std::uint8_t value = m_bus.in8(port);
        char line[32];
        std::snprintf(line, sizeof line, "in  %02x = %02x\n", port, value);
        m_text += line;
        return value;
    }

    Bus& m_bus;
    std::string m_text;
};

}
