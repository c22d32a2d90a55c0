#pragma once
// One fixed sequence of accesses to the primary ATA task file, written down as text: every write
// and what every read returned. The guest runs it on QEMU's PIIX IDE through real ports, the host
// runs it on quorbel's emulated channel, and the two listings must be equal line for line.
//
// The sequence selects each unit, then: IDENTIFY DRIVE, a data read after the block (no DRQ),
// RECALIBRATE, IDENTIFY PACKET, an IDENTIFY that is interrupted by a second IDENTIFY ten words
// into its data phase (which a unit ignores while DRQ is up), and an opcode nobody implements.
// Registers whose contents the commands do not define (leftovers of the BIOS's own disk reads)
// are not read, except the signature registers after an aborted IDENTIFY.

#include <cstdint>
#include <cstdio>
#include <string>

namespace quorbel::qemu_test {

template <class Bus>
class AtaTrace {
public:
    explicit AtaTrace(Bus& bus) : m_bus(bus) { }

    const std::string& run()
    {
        for (std::uint8_t device : { std::uint8_t { 0xA0 }, std::uint8_t { 0xB0 } }) {
            note(device == 0xA0 ? "unit 0 (master)" : "unit 1 (slave)");
            write(0x1F6, device);
            read(0x1F6);
            read(0x1F7);
            read(0x1F1);

            command(0xEC, "IDENTIFY DRIVE");
            std::uint8_t status = read(0x1F7);
            read(0x1F1);
            if (status & 0x01) {   // aborted: the signature registers
                read(0x1F2);
                read(0x1F3);
                read(0x1F4);
                read(0x1F5);
            }
            read_data(256);
            read(0x1F7);
            read_data(1);   // after the block: no DRQ

            command(0x10, "RECALIBRATE");
            read(0x1F7);
            read(0x1F1);

            command(0xA1, "IDENTIFY PACKET");
            read(0x1F7);
            read(0x1F1);
            read_data(256);
            read(0x1F7);

            command(0xEC, "IDENTIFY DRIVE, interrupted");
            read(0x1F7);
            read_data(10);
            command(0xEC, "IDENTIFY DRIVE while DRQ is up");
            read(0x1F7);
            read(0x1F1);
            read_data(256);
            read(0x1F7);

            command(0x01, "an unknown opcode");
            read(0x1F7);
            read(0x1F1);
        }
        return m_text;
    }

private:
    void note(const char* text) { m_text += std::string("# ") + text + "\n"; }

    void command(std::uint8_t opcode, const char* name)
    {
        m_text += std::string("# ") + name + "\n";
        write(0x1F7, opcode);
    }

    void write(std::uint16_t port, std::uint8_t value)
    {
        m_bus.out8(port, value);
        append("out %03x %02x\n", port, value);
    }

    std::uint8_t read(std::uint16_t port)
    {
        std::uint8_t value = m_bus.in8(port);
        append("in  %03x = %02x\n", port, value);
        return value;
    }

    // `count` data words, listed 8 to a line; a run of equal words is written as "word*count".
    void read_data(int count)
    {
        std::uint16_t words[256];
        for (int index = 0; index < count; ++index)
            words[index] = m_bus.in16(0x1F0);
        int listed = 0;
        for (int index = 0; index < count;) {
            int run = 1;
            while (index + run < count && words[index + run] == words[index])
                ++run;
            if (listed % 8 == 0)
                m_text += listed == 0 ? "in16 1f0 =" : "\n         ";
            if (run > 1)
                append(" %04x*%u", words[index], run);
            else
                append(" %04x", words[index]);
            ++listed;
            index += run;
        }
        m_text += "\n";
    }

    template <class... Values>
    void append(const char* format, Values... values)
    {
        char line[64];
        std::snprintf(line, sizeof line, format, static_cast<unsigned>(values)...);
        m_text += line;
    }

    Bus& m_bus;
    std::string m_text;
};

}
