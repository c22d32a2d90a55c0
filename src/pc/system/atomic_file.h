#pragma once
// Replacing a file so that a reader sees the old contents or the new ones, never a mixture:
// a temporary file in the same folder, written, flushed to the disk, then renamed over it.

#include "base/error.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>

namespace quorbel::pc {

/// How far a replacement got before it failed.
enum class AtomicWriteStage {
    Create,   // the file may not be replaced (read-only, not a regular file) or no temporary
              // file could be made beside it
    Write,    // writing, flushing, closing or renaming the temporary file failed
};

struct AtomicWriteError {
    AtomicWriteStage stage;
    Error error;   // names the file and the cause
};

/// Put `bytes` into `file` atomically. An existing file keeps its permission bits (and, where
/// allowed, its owner); a new one gets 0644 less the umask. An existing file without any write
/// permission bit is refused, also for root, as a read-only file is. On any failure the old
/// file is exactly as it was and no temporary file is left behind.
std::expected<void, AtomicWriteError> write_file_atomically(const std::filesystem::path& file,
    std::span<const std::byte> bytes);

}
