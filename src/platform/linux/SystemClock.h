#pragma once

#include "platform/Clock.h"

// Wall clock from Qt, boot time from CLOCK_BOOTTIME (which, unlike
// CLOCK_MONOTONIC, keeps counting while the machine sleeps).
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::int64_t bootMs() const override;
};
