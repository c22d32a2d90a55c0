// Any bytes as a machine profile: the loader must answer with a profile or an error, never crash.

#include "pc/machine/machine_profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto profile = quorbel::pc::parse_machine_profile(text, "/fuzz/machine.toml");
    if (!profile && profile.error().message.rfind("/fuzz/machine.toml:", 0) != 0)
        std::abort();  // every error names the file
    return 0;
}
