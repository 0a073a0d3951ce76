#pragma once

#include "platform/Clock.h"

// Wall clock from Qt, boot time from CLOCK_BOOTTIME (which, unlike
// CLOCK_MONOTONIC, keeps counting while the machine sleeps).
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    // From the kernel's clock and the local offset from UTC; the offset is
    // looked up again once a second, which follows a change of the time
    // zone or of daylight saving time within a second without the time
    // zone file being checked on every call.
    QTime timeOfDay() const override;
    std::int64_t bootMs() const override;

    // The time zone may be another one now: every clock looks the offset
    // up again at its next call, not only at the next second.
    static void zoneMayHaveChanged();

private:
    mutable std::int64_t m_offsetSecond = -1; // the UTC second the offset is for
    mutable int m_offsetSeconds = 0;
    mutable int m_offsetZone = 0; // the zone change the offset is for
};
