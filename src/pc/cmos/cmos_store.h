#pragma once
// Where the 128 bytes of an emulated CMOS live: an image file or the kernel's nvram device.

#include "base/error.h"

#include <cstdint>

namespace quorbel::pc {

class CmosStore {
public:
    virtual ~CmosStore() = default;
    /// The byte of register `index` (0-127). An error names the file or device and the cause.
    virtual Result<std::uint8_t> read(std::uint8_t index) = 0;
    /// Store `value` in register `index` (0-127) so that it lasts; on an error the register
    /// keeps its old value.
    virtual Result<void> write(std::uint8_t index, std::uint8_t value) = 0;

    /// One update made of many writes: begin_update() locks other writers out (an error with
    /// EWOULDBLOCK when one holds the store too long) and holds the terminating signals;
    /// finish_update() stores what was written as a whole where the store can (unless `commit`
    /// is false: a write failed on the way), then releases.
    virtual Result<void> begin_update() { return {}; }
    virtual Result<void> finish_update(bool commit) { (void)commit; return {}; }
};

}
