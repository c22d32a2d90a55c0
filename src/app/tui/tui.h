#pragma once
// The full-screen program.

#include "pc/machine/machine.h"

namespace quorbel {

/// The full-screen program on `machine`; returns the exit code.
int run_tui(pc::Machine& machine);

}
