// How long the drive work takes: decode alone, emulated probe + decode, a failing probe.

#include "drive/drive_probe.h"
#include "drive/identify_decode.h"
#include "pc/ata/ata_channel.h"
#include "pc/bus/emulated_at.h"
#include "pc/ata/identify_dump.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace quorbel;

IdentifyBlock demo_words()
{
    auto words = pc::read_identify_dump(QUORBEL_SOURCE_DIR "/examples/demo/drives/wdc-ac22100h.txt");
    if (!words)
        std::abort();
    return *words;
}

void DecodeAlone(benchmark::State& state)
{
    IdentifyBlock words = demo_words();
    exchange_text_areas(words);
    DiskParamsRecord record {};
    for (auto _ : state) {
        drive::decode_identify(words, record);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(DecodeAlone);

/// The demo PC: drive C from a dump, an empty slave position, behind the emulated bus.
std::unique_ptr<pc::EmulatedAt> demo_pc()
{
    auto at = std::make_unique<pc::EmulatedAt>();
    at->attach(std::make_unique<pc::AtaChannel>(
        pc::AtaDeviceSetup { pc::AtaDeviceKind::Disk, std::make_unique<pc::FixedIdentify>(demo_words()), 0 },
        pc::AtaDeviceSetup {}));
    return at;
}

void ProbeAndDecode(benchmark::State& state)
{
    auto at = demo_pc();
    ScopedPortBus installed(*at);
    IdentifyBlock drive_info {};
    for (auto _ : state) {
        drive::GetDriveData('C', drive_info);
        benchmark::DoNotOptimize(DiskParams);
    }
    if (!DiskParams.dataValid)
        state.SkipWithError("drive C did not answer");
}
BENCHMARK(ProbeAndDecode);

/// Drive D is absent: its status reads 0x00 and the poll runs all 65,535 reads.
void FailingProbe(benchmark::State& state)
{
    auto at = demo_pc();
    ScopedPortBus installed(*at);
    IdentifyBlock drive_info {};
    for (auto _ : state) {
        drive::GetDriveData('D', drive_info);
        benchmark::DoNotOptimize(DiskParams);
    }
    if (DiskParams.dataValid)
        state.SkipWithError("drive D answered");
}
BENCHMARK(FailingProbe)->Unit(benchmark::kMicrosecond);

}
