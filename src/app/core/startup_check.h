#pragma once
// The start-up check: the three environment probes and what they decide.

#include "pc/machine/dos_services.h"

#include <cstdio>

namespace quorbel {

enum class StartupVerdict { Run, Windows, DesqView };

struct StartupProbes {
    std::uint16_t multiplex_4680_ax;
    std::uint8_t multiplex_1600_al;
    bool system_services_11de_carry;
};

/// Make the three probes, in this order, before any result is looked at.
StartupProbes make_startup_probes(pc::DosServices& dos);

/// Windows when the first probe gives AX = 0 or the second a nonzero AL; otherwise DesqView
/// when the third leaves the carry clear; otherwise the program runs.
StartupVerdict decide_startup(const StartupProbes& probes);

/// Print the two refusal lines on `out` and wait for one whole key on `in` (an arrow key
/// too; end of input counts).
void refuse_startup(StartupVerdict verdict, std::FILE* out, int in_fd);

}
