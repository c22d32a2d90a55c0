// The CMOS trace on quorbel's emulated CMOS/RTC, its 128 bytes seeded with the registers 0x0E-0x7F
// that the guest's own trace read first (its first 114 "out 70 NN" / "in  71 = VV" pairs).
//
//   cmos_trace_model GUEST_TRACE

#include "cmos_trace.h"

#include "pc/cmos/cmos_rtc.h"
#include "pc/bus/emulated_at.h"

#include <array>
#include <fstream>

namespace {

using namespace quorbel;

/// 128 bytes in memory: the registers as the guest found them.
class MemoryStore final : public pc::CmosStore {
public:
    explicit MemoryStore(const std::array<std::uint8_t, 128>& bytes) : m_bytes(bytes) { }
    Result<std::uint8_t> read(std::uint8_t index) override { return m_bytes[index & 0x7F]; }
    Result<void> write(std::uint8_t index, std::uint8_t value) override
    {
        m_bytes[index & 0x7F] = value;
        return {};
    }

private:
    std::array<std::uint8_t, 128> m_bytes;
};

bool read_seed(const char* path, std::array<std::uint8_t, 128>& bytes)
{
    std::ifstream file(path);
    std::string line;
    int selected = -1;
    int seeded = 0;
    while (seeded < 0x80 - 0x0E && std::getline(file, line)) {
        unsigned value;
        if (std::sscanf(line.c_str(), "out 70 %x", &value) == 1) {
            selected = static_cast<int>(value & 0x7F);
        } else if (std::sscanf(line.c_str(), "in  71 = %x", &value) == 1 && selected >= 0) {
            bytes[selected] = static_cast<std::uint8_t>(value);
            ++seeded;
        }
    }
    if (seeded != 0x80 - 0x0E) {
        std::fprintf(stderr, "cmos_trace_model: %s: %d of 114 registers\n", path, seeded);
        return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: cmos_trace_model GUEST_TRACE\n", stderr);
        return 2;
    }
    std::array<std::uint8_t, 128> bytes {};
    if (!read_seed(argv[1], bytes))
        return 2;
    pc::EmulatedAt at;
    at.attach(std::make_unique<pc::CmosRtc>(std::make_unique<MemoryStore>(bytes)));
    std::fputs(qemu_test::CmosTrace(at).run().c_str(), stdout);
    return 0;
}
