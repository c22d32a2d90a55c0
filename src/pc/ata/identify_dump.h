#pragma once
// Identify dumps: 256 words in the hdparm --Istdout text layout, or a raw 512-byte block.

#include "hw/identify_block.h"
#include "base/error.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace quorbel::pc {

/// Parse a dump's bytes. `name` names the source in errors ("c.txt:4: bad hex word 'zz12'").
Result<IdentifyBlock> parse_identify_dump(std::span<const std::byte> bytes, const std::string& name);

/// Read and parse a dump file; one larger than kMaxIdentifyDumpBytes is refused.
Result<IdentifyBlock> read_identify_dump(const std::filesystem::path& file);

/// A dump is a few KB; anything beyond this is refused before the rest is read.
constexpr std::size_t kMaxIdentifyDumpBytes = 1024 * 1024;   // "1 MiB" in the message

}
