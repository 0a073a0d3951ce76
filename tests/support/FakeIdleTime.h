#pragma once

#include "platform/Clock.h"
#include "platform/IdleTime.h"

// Idle time that follows a clock: input() is a key press now, and the idle
// time grows as the clock moves (a FakeClock the test advances, or the
// system clock for a test on the real timers).
class FakeIdleTime final : public IdleTime {
public:
    explicit FakeIdleTime(const Clock& clock) : m_clock(clock), m_lastInput(clock.bootMs()) {}

    std::optional<std::int64_t> idleMs() const override
    {
        if (!available)
            return std::nullopt;
        return m_clock.bootMs() - m_lastInput;
    }

    void input() { m_lastInput = m_clock.bootMs(); }

    bool available = true;

private:
    const Clock& m_clock;
    std::int64_t m_lastInput;
};
