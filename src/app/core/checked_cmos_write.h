#pragma once
// One CMOS write as the program's commands carry it out: WriteCMOS, then what the CMOS device
// itself reported, so that a store that failed is never taken for a success.

#include "base/error.h"

#include <cstdint>
#include <optional>

namespace quorbel::pc {
class CmosRtc;
}

namespace quorbel {

struct CmosWriteValues {
    char drive;
    std::uint16_t cylinders;
    std::uint16_t heads;
    std::uint16_t writePrecomp;
    std::uint16_t landingZone;
    std::uint16_t sectorsPerHead;
};

enum class CmosWriteOutcome {
    Written,           // WriteCMOS returned 1 and every register was stored
    ChecksumInvalid,   // WriteCMOS returned 0: the stored checksum was wrong, nothing written
                       // (also when the kernel refused the CMOS for that reason: EIO)
    Failed,            // the CMOS could not be reached or a write was not stored
};

struct CmosWriteResult {
    CmosWriteOutcome outcome;
    std::uint16_t result;         // what WriteCMOS returned
    std::optional<Error> cause;   // the store's error, when there was one
};

/// Call WriteCMOS with `values` through the installed port bus and judge its result together
/// with the error that `cmos` (the machine's emulated CMOS; null for real ports or none) kept.
CmosWriteResult write_cmos_checked(pc::CmosRtc* cmos, const CmosWriteValues& values);

}
