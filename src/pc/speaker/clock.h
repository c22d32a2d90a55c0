#pragma once
// Millisecond time for the speaker's busy waits; tests install a clock that only moves when told.

#include <cstdint>

namespace quorbel::pc {

class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds since an arbitrary start, never going back.
    virtual std::uint64_t now_ms() = 0;
    /// Return after `ms` milliseconds without handing the processor to anything of ours.
    virtual void busy_wait_ms(unsigned ms) = 0;
};

/// The monotonic clock of the host; busy_wait_ms spins on it.
Clock& steady_clock();

}
