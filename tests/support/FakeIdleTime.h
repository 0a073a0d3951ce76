#pragma once

#include "FakeClock.h"
#include "platform/IdleTime.h"

// Idle time that follows a FakeClock: input() is a key press now, and the
// idle time grows as the test advances the clock.
class FakeIdleTime final : public IdleTime {
public:
    explicit FakeIdleTime(const FakeClock& clock) : m_clock(clock), m_lastInput(clock.bootMs()) {}

    std::optional<std::int64_t> idleMs() const override
    {
        if (!available)
            return std::nullopt;
        return m_clock.bootMs() - m_lastInput;
    }

    void input() { m_lastInput = m_clock.bootMs(); }

    bool available = true;

private:
    const FakeClock& m_clock;
    std::int64_t m_lastInput;
};
