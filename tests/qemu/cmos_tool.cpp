// The QEMU guest's CMOS helper: dumps the 128 CMOS registers through ports 0x70/0x71, makes the
// checksum valid, restores registers from a dump, and works out what a type-47 write must leave
// behind. It is built statically and knows nothing of the program it checks.
//
//   cmos_tool dump                              the 128 registers, 8 rows of 16 hex bytes
//   cmos_tool fix-checksum                      store the sum of 0x10-0x2D at 0x2E (high), 0x2F (low)
//   cmos_tool restore DUMP FIRST LAST           write registers FIRST..LAST (hex) from DUMP
//   cmos_tool expect DUMP C|D CYL HEADS SPT PRECOMP LANDING
//                                               DUMP after a type-47 write of that geometry
//   cmos_tool compare A B                       registers 0x0E-0x7F equal? (0x00-0x0D tick)
//   cmos_tool checksum DUMP                     exit 0 when the stored checksum is valid
//   cmos_tool bytes DUMP REG=VALUE...           exit 0 when DUMP holds these values (hex)
//   cmos_tool trace                             the port sequence of cmos_trace.h, listed

#include "cmos_trace.h"

#include <sys/io.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using Cmos = std::array<std::uint8_t, 128>;

constexpr std::uint16_t kIndexPort = 0x70;
constexpr std::uint16_t kDataPort = 0x71;
// The clock, its alarm and its status registers change on their own.
constexpr int kFirstSteadyRegister = 0x0E;

bool open_ports()
{
    if (ioperm(kIndexPort, 2, 1) != 0) {
        std::fprintf(stderr, "cmos_tool: ioperm 0x70-0x71: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// Bit 7 of the index port masks NMI on a PC/AT; it stays clear.
std::uint8_t read_register(int index)
{
    outb(static_cast<std::uint8_t>(index & 0x7F), kIndexPort);
    return inb(kDataPort);
}

void write_register(int index, std::uint8_t value)
{
    outb(static_cast<std::uint8_t>(index & 0x7F), kIndexPort);
    outb(value, kDataPort);
}

Cmos read_all()
{
    Cmos cmos {};
    for (int index = 0; index < 128; ++index)
        cmos[index] = read_register(index);
    return cmos;
}

void print(const Cmos& cmos)
{
    for (int row = 0; row < 128; row += 16) {
        std::printf("%02x:", row);
        for (int column = 0; column < 16; ++column)
            std::printf(" %02x", cmos[row + column]);
        std::printf("\n");
    }
}

bool load(const char* path, Cmos& cmos)
{
    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        std::fprintf(stderr, "cmos_tool: %s: %s\n", path, std::strerror(errno));
        return false;
    }
    int filled = 0;
    unsigned row;
    while (filled < 128 && std::fscanf(file, " %x:", &row) == 1) {
        unsigned value;
        for (int column = 0; column < 16 && std::fscanf(file, " %x", &value) == 1; ++column)
            cmos[filled++] = static_cast<std::uint8_t>(value);
    }
    std::fclose(file);
    if (filled != 128) {
        std::fprintf(stderr, "cmos_tool: %s: %d of 128 registers\n", path, filled);
        return false;
    }
    return true;
}

unsigned checksum_range_sum(const Cmos& cmos)
{
    unsigned sum = 0;
    for (int index = 0x10; index <= 0x2D; ++index)
        sum += cmos[index];
    return sum;
}

unsigned stored_checksum(const Cmos& cmos)
{
    return cmos[0x2E] * 256u + cmos[0x2F];
}

unsigned number(const char* text)
{
    return static_cast<unsigned>(std::strtoul(text, nullptr, 0));
}

// Type 47 for drive C or D: the type nibble, the extended type, the nine-byte parameter
// block (control byte 0) and the renewed checksum; nothing else changes.
Cmos expect_type47(Cmos cmos, char drive, unsigned cylinders, unsigned heads, unsigned sectors,
    unsigned precomp, unsigned landing)
{
    bool drive_c = drive == 'C';
    cmos[0x12] |= drive_c ? 0xF0 : 0x0F;
    cmos[drive_c ? 0x19 : 0x1A] = 47;
    int base = drive_c ? 0x1B : 0x24;
    const std::uint8_t block[9] = {
        static_cast<std::uint8_t>(cylinders), static_cast<std::uint8_t>(cylinders >> 8),
        static_cast<std::uint8_t>(heads),
        static_cast<std::uint8_t>(precomp), static_cast<std::uint8_t>(precomp >> 8),
        0,
        static_cast<std::uint8_t>(landing), static_cast<std::uint8_t>(landing >> 8),
        static_cast<std::uint8_t>(sectors),
    };
    for (int offset = 0; offset < 9; ++offset)
        cmos[base + offset] = block[offset];
    unsigned sum = checksum_range_sum(cmos);
    cmos[0x2E] = static_cast<std::uint8_t>(sum >> 8);
    cmos[0x2F] = static_cast<std::uint8_t>(sum);
    return cmos;
}

struct RealPorts {
    std::uint8_t in8(std::uint16_t port) { return inb(port); }
    void out8(std::uint16_t port, std::uint8_t value) { outb(value, port); }
};

int usage()
{
    std::fputs("usage: cmos_tool dump | fix-checksum | restore DUMP FIRST LAST |\n"
               "       expect DUMP C|D CYL HEADS SPT PRECOMP LANDING | compare A B | checksum DUMP |\n"
               "       bytes DUMP REG=VALUE... | trace\n",
        stderr);
    return 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];

    if (command == "dump" && argc == 2) {
        if (!open_ports())
            return 1;
        print(read_all());
        return 0;
    }
    if (command == "trace" && argc == 2) {
        if (!open_ports())
            return 1;
        RealPorts ports;
        std::fputs(quorbel::qemu_test::CmosTrace(ports).run().c_str(), stdout);
        return 0;
    }
    if (command == "fix-checksum" && argc == 2) {
        if (!open_ports())
            return 1;
        unsigned sum = checksum_range_sum(read_all());
        write_register(0x2E, static_cast<std::uint8_t>(sum >> 8));
        write_register(0x2F, static_cast<std::uint8_t>(sum));
        std::printf("checksum 0x%04x stored\n", sum);
        return 0;
    }
    if (command == "restore" && argc == 5) {
        Cmos saved {};
        if (!load(argv[2], saved) || !open_ports())
            return 1;
        unsigned first = number(argv[3]);
        unsigned last = number(argv[4]);
        if (first > last || last > 0x7F)
            return usage();
        for (unsigned index = first; index <= last; ++index)
            write_register(static_cast<int>(index), saved[index]);
        return 0;
    }
    if (command == "expect" && argc == 9) {
        Cmos before {};
        if (!load(argv[2], before))
            return 1;
        print(expect_type47(before, argv[3][0], number(argv[4]), number(argv[5]), number(argv[6]),
            number(argv[7]), number(argv[8])));
        return 0;
    }
    if (command == "compare" && argc == 4) {
        Cmos first {};
        Cmos second {};
        if (!load(argv[2], first) || !load(argv[3], second))
            return 1;
        int differences = 0;
        for (int index = kFirstSteadyRegister; index < 128; ++index) {
            if (first[index] != second[index]) {
                std::printf("register 0x%02x: 0x%02x in %s, 0x%02x in %s\n", index, first[index],
                    argv[2], second[index], argv[3]);
                ++differences;
            }
        }
        return differences == 0 ? 0 : 1;
    }
    if (command == "checksum" && argc == 3) {
        Cmos cmos {};
        if (!load(argv[2], cmos))
            return 1;
        unsigned sum = checksum_range_sum(cmos);
        unsigned stored = stored_checksum(cmos);
        std::printf("sum of 0x10-0x2D 0x%04x, stored 0x%04x: %s\n", sum, stored,
            sum == stored ? "valid" : "invalid");
        return sum == stored ? 0 : 1;
    }
    if (command == "bytes" && argc >= 4) {
        Cmos cmos {};
        if (!load(argv[2], cmos))
            return 1;
        int wrong = 0;
        for (int argument = 3; argument < argc; ++argument) {
            unsigned index;
            unsigned value;
            if (std::sscanf(argv[argument], "%x=%x", &index, &value) != 2 || index > 0x7F)
                return usage();
            if (cmos[index] != value) {
                std::printf("register 0x%02x: 0x%02x, expected 0x%02x\n", index, cmos[index], value);
                ++wrong;
            }
        }
        return wrong == 0 ? 0 : 1;
    }
    return usage();
}
