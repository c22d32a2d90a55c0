// Any bytes as a machine profile: the loader must answer with a profile or an error, never crash.

#include "pc/machine/machine_profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

/// The TOML parser allocates for every token it tries; with AddressSanitizer's defaults (a
/// stack trace per allocation, a 256 MB quarantine of fresh pages) that was the cost of a run.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto profile = quorbel::pc::parse_machine_profile(text, "/fuzz/machine.toml");
    if (!profile && profile.error().message.rfind("/fuzz/machine.toml:", 0) != 0)
        std::abort();  // every error names the file
    return 0;
}
