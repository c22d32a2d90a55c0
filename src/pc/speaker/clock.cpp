#include "pc/speaker/clock.h"

#include <chrono>

namespace quorbel::pc {

namespace {

class SteadyClock final : public Clock {
public:
    std::uint64_t now_ms() override
    {
        auto since_start = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
    }

    void busy_wait_ms(unsigned ms) override
    {
        // A busy wait, as on the PC: nothing else of the program runs meanwhile.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) { }
    }
};

}

Clock& steady_clock()
{
    static SteadyClock clock;
    return clock;
}

}
