#pragma once

#include "platform/Clock.h"

// A clock that stands still until a test moves it. advance() moves the wall
// clock and the boot clock together, as real time does; the two can also be
// set apart, as when the user changes the clock.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime& now = QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0)),
                       std::int64_t bootMs = 3600 * 1000)
        : m_now(now), m_bootMs(bootMs)
    {
    }

    QDateTime now() const override { return m_now; }
    std::int64_t bootMs() const override { return m_bootMs; }

    void setNow(const QDateTime& now) { m_now = now; }
    void setBootMs(std::int64_t ms) { m_bootMs = ms; }
    void advance(std::int64_t ms)
    {
        m_now = m_now.addMSecs(ms);
        m_bootMs += ms;
    }

private:
    QDateTime m_now;
    std::int64_t m_bootMs;
};
