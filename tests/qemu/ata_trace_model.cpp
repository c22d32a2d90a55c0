// The ATA trace on quorbel's emulated channel, set up as a QEMU setup was: the units' kinds come
// from the command line, their identify words from the guest's own trace of that setup.
//
//   ata_trace_model GUEST_TRACE MASTER SLAVE     MASTER, SLAVE: disk | atapi | absent
//   ata_trace_model GUEST_TRACE --no-channel     nothing decodes 0x1F0-0x1F7

#include "ata_trace.h"

#include "pc/ata/ata_channel.h"
#include "pc/bus/emulated_at.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace {

using namespace quorbel;

struct Blocks {
    // Per unit: the block that answered IDENTIFY DRIVE and the one that answered IDENTIFY PACKET.
    IdentifyBlock identify[2] {};
    IdentifyBlock identify_packet[2] {};
};

// The first 256 words read after "# IDENTIFY DRIVE" and after "# IDENTIFY PACKET" of each unit.
bool read_blocks(const char* path, Blocks& blocks)
{
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "ata_trace_model: %s: cannot open\n", path);
        return false;
    }
    std::string line;
    int unit = -1;
    IdentifyBlock* block = nullptr;
    std::size_t filled = 0;
    while (std::getline(file, line)) {
        if (line.starts_with("# unit ")) {
            unit = line[7] - '0';
            block = nullptr;
        } else if (line == "# IDENTIFY DRIVE" && unit >= 0) {
            block = &blocks.identify[unit];
            filled = 0;
        } else if (line == "# IDENTIFY PACKET" && unit >= 0) {
            block = &blocks.identify_packet[unit];
            filled = 0;
        } else if (line.starts_with("#")) {
            block = nullptr;
        } else if (block && (line.starts_with("in16 1f0 =") || line.starts_with("         "))) {
            // Words, or runs written as "word*count".
            std::istringstream words(line.substr(10));
            std::string token;
            while (words >> token) {
                unsigned word = 0;
                unsigned run = 1;
                std::sscanf(token.c_str(), "%x*%u", &word, &run);
                for (unsigned copy = 0; copy < run && filled < block->size(); ++copy)
                    (*block)[filled++] = static_cast<std::uint16_t>(word);
            }
        }
    }
    return true;
}

bool unit_setup(std::string_view kind, int unit, const Blocks& blocks, pc::AtaDeviceSetup& setup)
{
    if (kind == "disk") {
        setup.kind = pc::AtaDeviceKind::Disk;
        setup.source = std::make_unique<pc::FixedIdentify>(blocks.identify[unit]);
    } else if (kind == "atapi") {
        setup.kind = pc::AtaDeviceKind::Atapi;
        setup.source = std::make_unique<pc::FixedIdentify>(blocks.identify_packet[unit]);
    } else if (kind != "absent") {
        std::fprintf(stderr, "ata_trace_model: a unit is disk, atapi or absent, not '%s'\n",
            std::string(kind).c_str());
        return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    pc::EmulatedAt at;
    if (argc == 3 && std::string_view(argv[2]) == "--no-channel") {
        // Nothing plugged in: the bus floats.
    } else if (argc == 4) {
        Blocks blocks;
        pc::AtaDeviceSetup master;
        pc::AtaDeviceSetup slave;
        if (!read_blocks(argv[1], blocks) || !unit_setup(argv[2], 0, blocks, master)
            || !unit_setup(argv[3], 1, blocks, slave))
            return 2;
        at.attach(std::make_unique<pc::AtaChannel>(std::move(master), std::move(slave)));
    } else {
        std::fputs("usage: ata_trace_model GUEST_TRACE disk|atapi|absent disk|atapi|absent\n"
                   "       ata_trace_model GUEST_TRACE --no-channel\n",
            stderr);
        return 2;
    }
    std::fputs(qemu_test::AtaTrace(at).run().c_str(), stdout);
    return 0;
}
