#pragma once
// One CMOS write as the program's commands carry it out: WriteCMOS as one update of the bus,
// then what the bus reported, so that a store that failed is never taken for a success.

#include "base/error.h"
#include "hw/port_bus.h"

#include <cstdint>
#include <optional>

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
    Failed,            // the CMOS could not be reached or is busy, or a write was not stored
};

struct CmosWriteResult {
    CmosWriteOutcome outcome;
    std::uint16_t result;         // what WriteCMOS returned
    std::optional<Error> cause;   // the store's error, when there was one
};

/// Call WriteCMOS with `values` through the installed port bus, framed as one update of `bus`
/// (the installed one), and judge its result together with the fault the bus reports.
CmosWriteResult write_cmos_checked(PortBus& bus, const CmosWriteValues& values);

}
