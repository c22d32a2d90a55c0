#pragma once
// Real x86 port I/O for vintage PCs and virtual machines: ioperm, then in/out instructions.

#include "base/error.h"
#include "hw/port_bus.h"

#include <memory>

namespace quorbel::pc {

/// Ask the kernel for the ATA task file (0x1F0-0x1F7) and the CMOS ports (0x70-0x71).
/// Needs root (CAP_SYS_RAWIO) on x86; the error names the port range and the cause.
Result<std::unique_ptr<PortBus>> make_x86_ports();

}
