#pragma once
// A clock that moves only when the code under test waits on it.

#include "pc/speaker/clock.h"

namespace quorbel::test {

class TestClock final : public pc::Clock {
public:
    std::uint64_t now_ms() override { return m_now_ms; }
    void busy_wait_ms(unsigned ms) override { m_now_ms += ms; }

private:
    std::uint64_t m_now_ms { 1000 };
};

}
